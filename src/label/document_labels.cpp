// Label streams and previews of the current sheet.
#include <algorithm>
#include <cstring>

#include "base/zlib_container.h"
#include "layout/site/designers.h"
#include "graphics/picture_ex.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/png_image.h"
#include "label/document.h"
#include "label/document_streams.h"
#include "label/label_adjust.h"
#include "platform/classes/component_res.h"

using namespace vn::label;

// ---- helpers ----

namespace vn::label {

// The element is recreated from nothing, so whatever Name held before is replaced rather than
// appended to. Instance is only read here and stays with the caller.
void WriteResource(TDocStorage& Storage, const AnsiString& Name, TComponent* Instance) {
  // Written whole in memory first: a failing writer leaves the old element.
  TMemoryStream data;
  WriteComponentRes(data, Name, Instance);
  TDocStream s(&Storage, fmCreate, Name);
  // The writer leaves the position behind the last byte, so the buffer is rewound. A count of 0
  // asks for the whole source, not for no bytes.
  data.SetPosition(0);
  s.CopyFrom(data, 0);
}

// Takes any streamed class; ReadResource does the type check on top of this. The resource header
// has to be consumed first, since the component data starts behind it. The null root makes the
// reader create the instance, which the caller then owns.
std::unique_ptr<TComponent> ReadResourceAny(TDocStorage& Storage, const AnsiString& Name) {
  TDocStream s(&Storage, fmOpenRead, Name);
  ReadResHeader(s);
  return std::unique_ptr<TComponent>(ReadComponentFromStream(s, nullptr));
}

void WriteFlag(TDocStorage& Storage, const AnsiString& Name, bool Value) {
  TDocStream s(&Storage, fmCreate, Name);
  const uint8_t b = Value ? 1 : 0;
  s.WriteBuffer(&b, 1);
}

// Any byte other than zero reads as true, although WriteFlag stores just 0 or 1.
bool ReadFlag(TDocStorage& Storage, const AnsiString& Name) {
  TDocStream s(&Storage, fmOpenRead, Name);
  uint8_t b = 0;
  s.ReadBuffer(&b, 1);
  return b != 0;
}

// A backslash separates path levels in the storage, so a name containing one would address another
// element. Compound files limit element names to 31 characters: a name of 31 bytes passes, one of
// 32 is refused.
void CheckElementNames(const TStrings& Names) {
  for (int i = 0; i < Names.Count(); ++i) {
    const AnsiString& n = Names[i];
    if (n.empty() || n.find('\\') != AnsiString::npos || n.size() > 31)
      throw EReadError("Invalid element name in a name list");
  }
}

}  // namespace vn::label

VN_PUBLISHED(TLDObjects) {}

// A list of three hands out entries 2, 1, 0. The root used for reading has no list, and then there
// are no children to hand out.
void TLDObjects::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (!FList) return;
  for (int i = FList->Count() - 1; i >= 0; --i) Proc(FList->Items(i));
}

// ---- label streams ----

std::unique_ptr<TDocStreamList> TLabelData::LabelList() {
  // Built anew on each call from the current sheet's path, so the result must not be kept across a
  // change of sheet. The names are checked here, before any of them is used as an element path.
  auto list = std::make_unique<TDocStreamList>(FStorage.get(), GetSheetPath() + "\\" + kLabelList);
  CheckElementNames(*list);
  return list;
}

std::unique_ptr<TDocStreamList> TLabelData::PreviewList() {
  auto list = std::make_unique<TDocStreamList>(FStorage.get(), GetSheetPath() + "\\" + kPreviewList);
  CheckElementNames(*list);
  return list;
}

namespace {

// Opens entry No of a name list. Writing grows the list up to No, so with 2 names and No 4 three
// names are added before the stream is created. Reading never adds names.
std::unique_ptr<TStream> OpenListed(TDocStreamList& List, int No, bool ForWrite) {
  if (ForWrite) {
    while (List.Count() <= No) List.AddNewName();
    return List.OpenStream(No, fmCreate);
  }
  // A listed name may have no element behind it, for example after DeletePreview, so a valid index
  // alone is not enough. Null means nothing is stored there.
  if (No < 0 || No >= List.Count() || !List.StreamExists(No)) return nullptr;
  return List.OpenStream(No, fmOpenRead);
}

}  // namespace

// Reading gives null when nothing is stored. Unpack matters for reading alone: a packed label then
// comes back as a memory stream at position 0, while a plain one is returned as the element
// itself. Writers always get the raw element.
std::unique_ptr<TStream> TLabelData::OpenLabelStream(int LabelNo, bool ForWrite, bool Unpack) {
  std::unique_ptr<TDocStreamList> list = LabelList();
  std::unique_ptr<TStream> s = OpenListed(*list, MapLabelNo(LabelNo), ForWrite);
  if (!s || ForWrite || !Unpack) return s;
  int32_t size = 0;
  // ReadLabelObjects reads straight on from the returned stream, so the plain path relies on the
  // failed header test leaving the position at the start.
  s->SetPosition(0);
  if (!ReadZLIBHeader(*s, size)) return s;
  auto unpacked = std::make_unique<TMemoryStream>();
  ZLIBDecompressStream(*s, *unpacked, size);
  unpacked->SetPosition(0);
  return unpacked;
}

// The raw size is enough for this test, so nothing is unpacked. An element of size 0 is a blank
// label.
bool TLabelData::HasLabelData(int LabelNo) {
  std::unique_ptr<TStream> s = OpenLabelStream(LabelNo, false, false);
  return s && s->Size() > 0;
}

void TLabelData::WriteLabelObjects(int LabelNo, const TDOList& List) {
  {
    // Opening for writing has already emptied the element. A blank label therefore ends as a
    // stream of size 0, which counts as no data when it is read. The block closes the stream
    // before the preview is removed.
    std::unique_ptr<TStream> s = OpenLabelStream(LabelNo, true, false);
    if (!IsBlankLabel(List)) {
      TLDObjects root(List);
      WriteComponentRes(*s, kLabelData, &root);
    }
  }
  FModified = true;
  // MakePreview keeps an existing preview, so the old picture would survive the change if it were
  // not deleted here.
  DeletePreview(LabelNo);
}

// A label without data leaves List untouched. Otherwise the objects are read under a temporary
// root, detached from it, adjusted to the paper and handed over together at the end.
void TLabelData::ReadLabelObjects(int LabelNo, TDOList& List) {
  std::unique_ptr<TStream> s = OpenLabelStream(LabelNo, false, true);
  if (!s || s->Size() == 0) return;
  TLDObjects root;
  ReadResHeader(*s);
  ReadComponentFromStream(*s, &root);
  s.reset();
  // Taken out of the reading root, they are owned by this list until the
  // caller's list takes them, so a failing adjustment frees them.
  TOwnedDOList read;
  // Removing a component moves the next one to index 0, so the loop ends when the root is empty.
  while (root.ComponentCount() > 0) {
    TComponent* c = root.Components(0);
    root.RemoveComponent(c);
    std::unique_ptr<TComponent> taken(c);
    // Component names have to be unique within one owner, and objects of several labels may meet
    // there later.
    c->SetName("");
    if (auto* obj = dynamic_cast<TDrawObject*>(c)) {
      // Ownership passes from one pointer to the other; keeping both would free the object twice.
      // Components that are not draw objects stay with taken and are freed at the end of the pass.
      taken.release();
      read.Add(std::unique_ptr<TDrawObject>(obj));
    }
  }
  // Without a paper, or for a position it does not have, the rectangle stays empty and
  // KeepLabelObjectsInside moves nothing.
  TRect bleed{0, 0, 0, 0};
  if (FPaper && LabelNo >= 0 && LabelNo < FPaper->GetFaceCount()) FPaper->GetFaceBleedRect(LabelNo, bleed);
  TDocumentTimes times{FOpenTime, FLastPrint, FLastSave};
  AdjustReadObjects(read.List(), FPaper.get(), LabelNo, times);
  KeepLabelObjectsInside(read.List(), bleed);
  read.MoveTo(List);
}

void TLabelData::DeleteLabelData(int LabelNo) {
  {
    std::unique_ptr<TDocStreamList> list = LabelList();
    if (LabelNo >= 0 && LabelNo < list->Count()) list->Folder()->DeleteElement(list->Strings(LabelNo));
  }
  DeletePreview(LabelNo);
  FModified = true;
}

// Packs a stored label in place. Empty labels and labels that already carry the ZLIB header are
// left alone, so repeated calls do no harm.
void TLabelData::CompressLabelData(int LabelNo) {
  std::unique_ptr<TStream> s = OpenLabelStream(LabelNo, false, false);
  if (!s || s->Size() == 0) return;
  int32_t size = 0;
  s->SetPosition(0);
  if (ReadZLIBHeader(*s, size)) return;
  TMemoryStream plain, packed;
  s->SetPosition(0);
  plain.CopyFrom(*s, 0);
  // The element is about to be recreated under the same name, so the reading stream is closed
  // first. The content is in memory by now.
  s.reset();
  plain.SetPosition(0);
  ZLIBCompressStream(plain, packed, 3);
  std::unique_ptr<TStream> out = OpenLabelStream(LabelNo, true, false);
  packed.SetPosition(0);
  out->CopyFrom(packed, 0);
}

// ---- previews ----

std::unique_ptr<TStream> TLabelData::OpenPreviewStream(int LabelNo, bool ForWrite) {
  std::unique_ptr<TDocStreamList> list = PreviewList();
  return OpenListed(*list, MapLabelNo(LabelNo), ForWrite);
}

bool TLabelData::HasPreview(int LabelNo) {
  std::unique_ptr<TStream> s = OpenPreviewStream(LabelNo, false);
  return s && s->Size() > 0;
}

void TLabelData::DeletePreview(int LabelNo) {
  std::unique_ptr<TDocStreamList> list = PreviewList();
  const int no = MapLabelNo(LabelNo);
  // The element goes but its name stays in the list, so the higher positions keep their numbers.
  if (no >= 0 && no < list->Count()) list->Folder()->DeleteElement(list->Strings(no));
}

// Does nothing when the label is empty or a preview exists; to renew one, delete it first.
void TLabelData::MakePreview(int LabelNo) {
  if (!HasLabelData(LabelNo) || HasPreview(LabelNo)) return;
  TOwnedDOList objects;
  ReadLabelObjects(LabelNo, objects.List());
  if (objects.Count() == 0) return;
  TFaceInfo face;
  if (FPaper && LabelNo >= 0 && LabelNo < FPaper->GetFaceCount()) FPaper->GetFaceInfo(LabelNo, face);
  TPictureEx picture;
  auto png = std::make_unique<TPNGImage>();
  RenderPreview(face, objects.List(), *png, 200);
  picture.SetGraphicOwned(std::move(png));
  TMemoryStream data;
  picture.SaveToStream(data);
  // The preview element is created after rendering and saving have succeeded, so a failure there
  // leaves no half-written preview.
  std::unique_ptr<TStream> s = OpenPreviewStream(LabelNo, true);
  data.SetPosition(0);
  s->CopyFrom(data, 0);
}

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The position is put back to Pos whatever the result, so probing does not disturb the caller.
// Fewer than 8 bytes count as no match.
bool PngAt(TStream& S, int64_t Pos) {
  uint8_t b[8];
  S.SetPosition(Pos);
  const bool yes = S.Read(b, 8) == 8 && std::memcmp(b, kPngSignature, 8) == 0;
  S.SetPosition(Pos);
  return yes;
}


// "BM": a plain bitmap; otherwise a picture stream. Its PNG data may stand
// with or without a 4-byte size in front.
void ReadPreviewData(TStream& S, TPicture& Picture) {
  const int64_t start = S.Position();
  // Zeroed so that a stream shorter than two bytes cannot look like a bitmap.
  char head[2] = {0, 0};
  S.Read(head, 2);
  S.SetPosition(start);
  if (head[0] == 'B' && head[1] == 'M') {
    auto bmp = std::make_unique<TBitmap>();
    bmp->LoadFromStream(S);
    Picture.SetGraphicOwned(std::move(bmp));
    return;
  }
  // The class name is stored as one length byte and its characters: with a name of 9 characters
  // the data starts 10 bytes after start.
  uint8_t len = 0;
  S.ReadBuffer(&len, 1);
  AnsiString name(len, '\0');
  if (len) S.ReadBuffer(name.data(), len);
  const int64_t data = S.Position();
  if (name == TPNGImage::StaticClass().ClassName()) {
    int64_t at = -1;
    if (PngAt(S, data))
      at = data;
    else if (PngAt(S, data + 4))
      at = data + 4;
    if (at >= 0) {
      S.SetPosition(at);
      auto png = std::make_unique<TPNGImage>();
      png->LoadFromStream(S);
      Picture.SetGraphicOwned(std::move(png));
      return;
    }
  }
  // ReadPictureData expects the class name too, so it gets the stream from the beginning. PNG
  // streams without a signature at either place also end up here.
  S.SetPosition(start);
  TPictureEx ex;
  ReadPictureData(ex, S);
  Picture.Assign(&ex);
}

// A preview that cannot be read is no preview: the picture is left as it was.
bool ReadPreviewSafely(TStream& S, TPicture& Picture) {
  TPicture read;
  // Graphic, stream and ZLIB errors mean an unreadable preview; any other exception goes on to the
  // caller.
  try {
    ReadPreviewData(S, read);
  } catch (const EInvalidGraphic&) {
    return false;
  } catch (const EStreamError&) {
    return false;
  } catch (const EZLibError&) {
    return false;
  }
  Picture.Assign(&read);
  return true;
}

}  // namespace

bool TLabelData::ReadPreview(int LabelNo, TPicture& Picture) {
  std::unique_ptr<TStream> s = OpenPreviewStream(LabelNo, false);
  if (!s || s->Size() == 0) return false;
  return ReadPreviewSafely(*s, Picture);
}

// Reads from a file of its own, independent of the loaded document. A sheet that does not exist
// raises an error, while a missing preview gives false. LabelNo indexes the preview list directly.
bool TLabelData::ReadPreviewFromFile(TPicture& Picture, const AnsiString& FileName, int SheetNo, int LabelNo) {
  TFileStorage file(FileName, fmOpenRead | fmShareDenyWrite);
  TDocStorageList sheets(&file, kSheetList);
  CheckElementNames(sheets);
  if (SheetNo < 0 || SheetNo >= sheets.Count())
    throw EListError("List index out of bounds (" + std::to_string(SheetNo) + ")");
  const AnsiString path = sheets.GetElementPath(SheetNo);
  if (!file.StreamExists(path + "\\" + kPreviewList)) return false;
  TDocStreamList previews(&file, path + "\\" + kPreviewList);
  CheckElementNames(previews);
  if (LabelNo < 0 || LabelNo >= previews.Count() || !previews.StreamExists(LabelNo)) return false;
  std::unique_ptr<TDocStream> s = previews.OpenStream(LabelNo, fmOpenRead);
  if (s->Size() == 0) return false;
  return ReadPreviewSafely(*s, Picture);
}

// Answers from the stored paper element, so a change made to the paper in memory does not show
// until it is stored. A sheet without that element counts as not landscape.
bool TLabelData::IsSheetLandscape(int SheetNo) {
  if (SheetNo < 0 || SheetNo >= GetSheetCount())
    throw EListError("List index out of bounds (" + std::to_string(SheetNo) + ")");
  const AnsiString path = FSheetList->GetElementPath(SheetNo) + "\\" + kPaperInfo;
  if (!FStorage->StreamExists(path)) return false;
  TDocStream s(FStorage.get(), fmOpenRead, path);
  ReadResHeader(s);
  std::unique_ptr<TComponent> read(ReadComponentFromStream(s, nullptr));
  auto* paper = dynamic_cast<TPaperInfo*>(read.get());
  if (!paper) throw EInvalidCast("Invalid class typecast");
  return paper->Landscape();
}
