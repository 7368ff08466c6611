/*
 * Stores extra records about papers under the paper's name and looks them up again. Small records
 * live one to a stream and are parsed into a sorted cache as lookups need them; image records live
 * one to a sub-storage, with a header stream and numbered streams for the image lists, and are
 * read afresh. Storing replaces the record of the same name, and an empty record just removes it.
 * Open must run before a store is used. The helpers at the end fill image records, mirror a paper
 * and gather the paper and records for one side of a card.
 */
#include "paper/extra_paper_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "paper/papers.h"
#include "platform/classes/filer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED(TExtraPaperInfo) {
  p.String("PaperName", &TExtraPaperInfo::PaperName, &TExtraPaperInfo::SetPaperName);
}

VN_PUBLISHED(TExPaperInfo) {
  p.String("Purpose", &TExPaperInfo::Purpose, &TExPaperInfo::SetPurpose);
  p.String("Company", &TExPaperInfo::Company, &TExPaperInfo::SetCompany);
  p.Integer("RoundSize", &TExPaperInfo::RoundSize, &TExPaperInfo::SetRoundSize);
}

// The image lists are not published, so streaming the record leaves them out; SaveImages and
// LoadImages carry them separately.
VN_PUBLISHED(TImagePaperInfo) {
  p.Bool("SeparatelyDesign", &TImagePaperInfo::SeparatelyDesign, &TImagePaperInfo::SetSeparatelyDesign);
  p.Integer("LabelCount", &TImagePaperInfo::LabelCount, &TImagePaperInfo::SetLabelCount);
}

VN_PUBLISHED(TExVardelInfo) {
  p.String("FrontPaper", &TExVardelInfo::FrontPaper, &TExVardelInfo::SetFrontPaper);
  p.String("BackPaper", &TExVardelInfo::BackPaper, &TExVardelInfo::SetBackPaper);
  p.String("PaperMemo", &TExVardelInfo::PaperMemo, &TExVardelInfo::SetPaperMemo);
  p.Bool("FullPaint", &TExVardelInfo::FullPaint, &TExVardelInfo::SetFullPaint).Default(false);
  p.Bool("RollPaper", &TExVardelInfo::RollPaper, &TExVardelInfo::SetRollPaper).Default(false);
}

namespace {

// Borrowed pointer, null until SetPaperDatabase runs. Nothing here deletes it, so the setter's
// caller must keep the database alive while it is in use.
TPapersV2* GPaperDatabase = nullptr;

// Header stream of an image record's sub-storage. LoadImages and SaveImages skip it by name,
// because they take the other streams there for image lists.
const char kImageInfo[] = "ImageInfo";

AnsiString StreamBytes(const TExtraPaperInfo& Info) {
  TStringStream s;
  WriteExtraPaperInfo(s, Info);
  return s.DataString();
}

void WriteAll(TStream& s, const AnsiString& data) {
  if (!data.empty()) s.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}

// Names that NameNumber cannot read count as 0, so a store without numbered names starts at 1.
uint32_t HighestNumber(const std::vector<AnsiString>& names) {
  uint32_t n = 0;
  for (const AnsiString& name : names) n = std::max(n, vn::paper::NameNumber(name));
  return n;
}

[[noreturn]] void UpdateError(const AnsiString& PaperName) {
  throw Exception(Format("用紙情報更新エラー(%s)"_sj, {PaperName}));
}

}  // namespace

namespace vn::paper {

void SetPaperDatabase(TPapersV2* Papers) { GPaperDatabase = Papers; }
TPapersV2* PaperDatabase() { return GPaperDatabase; }

// Zero padding makes text order equal number order, which LoadImages relies on when it sorts: 2
// gives $00000002, 16 gives $00000010.
AnsiString NumberedName(uint32_t Number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", Number);
  return buf;
}

// Reads from the current position to the end. Larger sizes are refused because ReadBuffer is given
// a 32-bit count.
AnsiString ReadAll(TStream& s) {
  const int64_t size = s.Size() - s.Position();
  if (size < 0 || size > INT32_MAX) throw EReadError("Stream too large");
  AnsiString data(static_cast<size_t>(size), '\0');
  if (size > 0) s.ReadBuffer(data.data(), static_cast<int32_t>(size));
  return data;
}

// Inverse of NumberedName: $0000001A gives 1 * 16 + 10 = 26. A name of another shape gives 0.
// Eight hex digits cannot overflow 32 bits.
uint32_t NameNumber(const AnsiString& Name) {
  if (Name.size() != 9 || Name[0] != '$') return 0;
  uint32_t n = 0;
  for (size_t i = 1; i < Name.size(); ++i) {
    const char c = Name[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (d < 0) return 0;
    n = n * 16 + static_cast<uint32_t>(d);
  }
  return n;
}

}  // namespace vn::paper

// ---- records ----

bool TExtraPaperInfo::SameAs(const TExtraPaperInfo* Other) const {
  // Compares the streamed forms, so a subclass with unpublished state has to compare that itself.
  return Other && StreamBytes(*this) == StreamBytes(*Other);
}

void TExtraPaperInfo::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TExtraPaperInfo*>(Source);
  if (!src) {
    TComponent::Assign(Source);
    return;
  }
  FPaperName = src->FPaperName;
}

// Creates an object of the runtime class, so a clone made through a base pointer keeps its
// subclass fields.
std::unique_ptr<TExtraPaperInfo> TExtraPaperInfo::Clone() const {
  std::unique_ptr<TPersistent> made(ClassType().Create(nullptr));
  auto* info = dynamic_cast<TExtraPaperInfo*>(made.get());
  if (!info) throw EConvertError("Cannot copy " + ClassName());
  // Ownership moves from made to copy; without the release both would delete the object.
  made.release();
  std::unique_ptr<TExtraPaperInfo> copy(info);
  copy->Assign(this);
  return copy;
}

// PaperName does not count: a record with nothing but a name is empty, and StoreInfo then writes
// no stream. A new field belongs here, in Assign and in Clear.
bool TExPaperInfo::IsEmpty() const { return FPurpose.empty() && FCompany.empty() && FRoundSize == 0; }

void TExPaperInfo::Assign(const TPersistent* Source) {
  TExtraPaperInfo::Assign(Source);
  // A record of another type passes on its PaperName and nothing more.
  if (auto* src = dynamic_cast<const TExPaperInfo*>(Source)) {
    FPurpose = src->FPurpose;
    FCompany = src->FCompany;
    FRoundSize = src->FRoundSize;
  }
}

void TExPaperInfo::Clear() {
  FPurpose.clear();
  FCompany.clear();
  FRoundSize = 0;
}

// The flags count too, so a record with just FullPaint set is still stored.
bool TExVardelInfo::IsEmpty() const {
  return FFrontPaper.empty() && FBackPaper.empty() && FPaperMemo.empty() && !FFullPaint && !FRollPaper;
}

void TExVardelInfo::Assign(const TPersistent* Source) {
  TExtraPaperInfo::Assign(Source);
  if (auto* src = dynamic_cast<const TExVardelInfo*>(Source)) {
    FFrontPaper = src->FFrontPaper;
    FBackPaper = src->FBackPaper;
    FPaperMemo = src->FPaperMemo;
    FFullPaint = src->FFullPaint;
    FRollPaper = src->FRollPaper;
  }
}

void TExVardelInfo::Clear() {
  FFrontPaper.clear();
  FBackPaper.clear();
  FPaperMemo.clear();
  FFullPaint = false;
  FRollPaper = false;
}

// ---- paper images ----

TPaperImageList::TPaperImageList() : FData(4, '\0') {}

TPaperImageList::TPaperImageList(AnsiString Data) : FData(std::move(Data)) {
  // ObjectCount copies four bytes without looking at the length, so the length is checked before
  // the call.
  if (FData.size() < 4) throw EReadError("Paper image list too short");
  // Example: 12 bytes leave 8 after the count, so counts 0 to 8 pass and 9 throws.
  const int32_t n = ObjectCount();
  // Every object takes at least one byte of the list.
  if (n < 0 || static_cast<uint64_t>(n) > FData.size() - 4) throw EReadError("Bad paper image count");
}

int32_t TPaperImageList::ObjectCount() const {
  int32_t n = 0;
  std::memcpy(&n, FData.data(), 4);
  return n;
}

// True for a record without lists as well as for lists without objects; SeparatelyDesign and
// LabelCount do not count.
bool TImagePaperInfo::IsEmpty() const {
  return std::all_of(FImages.begin(), FImages.end(),
                     [](const TPaperImageList& l) { return l.ObjectCount() == 0; });
}

bool TImagePaperInfo::SameAs(const TExtraPaperInfo* Other) const {
  auto* other = dynamic_cast<const TImagePaperInfo*>(Other);
  if (!other || !TExtraPaperInfo::SameAs(Other)) return false;
  const TPaperImageList none;
  for (size_t i = 0; i < FImages.size(); ++i) {
    const TPaperImageList& theirs = i < other->FImages.size() ? other->FImages[i] : none;
    if (FImages[i].Data() != theirs.Data()) return false;
  }
  return true;
}

TImagePaperInfo::~TImagePaperInfo() { DropObjects(); }

// Frees the parsed objects but keeps the bytes in FImages. Lists filled by GetImages point at
// these objects and must not use them afterwards.
void TImagePaperInfo::DropObjects() {
  for (TDOList& list : FObjects) list.FreeObjects();
  FObjects.clear();
}

void TImagePaperInfo::Assign(const TPersistent* Source) {
  TExtraPaperInfo::Assign(Source);
  if (auto* src = dynamic_cast<const TImagePaperInfo*>(Source)) {
    // Self-assignment stops here, or DropObjects would free objects this record has lent out.
    if (src == this) return;
    DropObjects();
    FSeparatelyDesign = src->FSeparatelyDesign;
    FLabelCount = src->FLabelCount;
    // Just the bytes are copied. The copy parses its own objects on demand, so no object gets two
    // owners.
    FImages = src->FImages;
  }
}

void TImagePaperInfo::Clear() {
  DropObjects();
  FImages.clear();
  FSeparatelyDesign = false;
  FLabelCount = 0;
}

// Without SeparatelyDesign one list serves all labels, so Index 7 gives list 0. With it, Index 7
// needs at least eight lists, else the result is null.
const TPaperImageList* TImagePaperInfo::GetImageData(int Index) const {
  const int i = FSeparatelyDesign ? Index : 0;
  if (i < 0 || i >= ImageListCount()) return nullptr;
  return &FImages[static_cast<size_t>(i)];
}

// Index is the list position itself, not mapped as in GetImageData. Gaps fill with empty lists:
// setting 3 in a record with one list makes four.
void TImagePaperInfo::SetImageData(int Index, TPaperImageList List) {
  if (Index < 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  if (Index >= ImageListCount()) FImages.resize(static_cast<size_t>(Index) + 1);
  // Objects parsed from the old bytes would not match the new ones.
  if (static_cast<size_t>(Index) < FObjects.size()) FObjects[static_cast<size_t>(Index)].FreeObjects();
  FImages[static_cast<size_t>(Index)] = std::move(List);
}

namespace {
void ReadObjects(const TPaperImageList& Data, TDOList& List) {
  TStringStream s(Data.Data());
  List.LoadFromStream(s);
}
}  // namespace

// Empties a caller's list and deletes the objects this record does not own. List may therefore
// hold objects of its own or ones lent by this same record, but none that belong elsewhere.
void TImagePaperInfo::ReleaseList(TDOList& List) const {
  // The record's own objects may be in List from an earlier GetImages.
  for (TDrawObject* o : List) {
    bool own = false;
    for (const TDOList& l : FObjects) own = own || l.IndexOf(o) >= 0;
    if (!own) delete o;
  }
  List.Clear();
}

// Lends the record's own objects: List gets pointers and must not delete them. They are parsed on
// first request and shared by later calls, so a change to one shows there too.
void TImagePaperInfo::GetImages(int Index, TDOList& List) const {
  ReleaseList(List);
  const TPaperImageList* data = GetImageData(Index);
  if (!data) return;
  // The pointer difference gives the position after GetImageData's mapping: with one shared list,
  // Index 7 uses FObjects[0].
  const size_t i = static_cast<size_t>(data - FImages.data());
  if (FObjects.size() < FImages.size()) FObjects.resize(FImages.size());
  TDOList& own = FObjects[i];
  if (own.Count() == 0 && data->ObjectCount() > 0) ReadObjects(*data, own);
  for (TDrawObject* o : own) List.Add(o);
}

// Unlike GetImages, parses a fresh set on each call, which the caller then owns.
void TImagePaperInfo::CopyImages(int Index, TDOList& List) const {
  ReleaseList(List);
  if (const TPaperImageList* data = GetImageData(Index)) ReadObjects(*data, List);
}

// Takes over the objects in List and leaves it empty. Serialising comes first, so a failure there
// changes nothing in the record.
void TImagePaperInfo::SetImages(int Index, TDOList& List) {
  if (Index < 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  TStringStream s;
  List.SaveToStream(s);
  TPaperImageList data(s.DataString());
  if (FObjects.size() <= static_cast<size_t>(Index)) FObjects.resize(static_cast<size_t>(Index) + 1);
  // Objects the record already owned and gets back again stay alive.
  TDOList& own = FObjects[static_cast<size_t>(Index)];
  for (TDrawObject* o : own)
    if (List.IndexOf(o) < 0) delete o;
  own = List;
  List.Clear();
  if (Index >= ImageListCount()) FImages.resize(static_cast<size_t>(Index) + 1);
  FImages[static_cast<size_t>(Index)] = std::move(data);
}

// The place in name order becomes the list index, so gaps close up: $00000001 and $00000003 load
// as lists 0 and 1.
void TImagePaperInfo::LoadImages(TDocStorage& Storage) {
  TStringList names;
  Storage.GetStreamNames(names);
  std::vector<AnsiString> sorted;
  for (int i = 0; i < names.Count(); ++i)
    if (!AnsiSameText(names[i], kImageInfo)) sorted.push_back(names[i]);
  std::sort(sorted.begin(), sorted.end());
  std::vector<TPaperImageList> images;
  for (const AnsiString& name : sorted) {
    TDocStream s(&Storage, fmOpenRead, name);
    images.emplace_back(vn::paper::ReadAll(s));
  }
  // The old content goes after the last stream has been read, so a failing read leaves the record
  // as it was.
  DropObjects();
  FImages = std::move(images);
}

// Old list streams go first; otherwise a shorter set would leave the tail of a longer one for
// LoadImages to pick up. List 0 is written as $00000001.
void TImagePaperInfo::SaveImages(TDocStorage& Storage) const {
  TStringList names;
  Storage.GetStreamNames(names);
  for (int i = 0; i < names.Count(); ++i)
    if (!AnsiSameText(names[i], kImageInfo)) Storage.DeleteElement(names[i]);
  for (size_t i = 0; i < FImages.size(); ++i) {
    TDocStream s(&Storage, fmCreate, vn::paper::NumberedName(static_cast<uint32_t>(i + 1)));
    WriteAll(s, FImages[i].Data());
  }
}

void WriteExtraPaperInfo(TStream& Stream, const TExtraPaperInfo& Info) {
  WriteComponentToStream(Stream, const_cast<TExtraPaperInfo*>(&Info));
}

std::unique_ptr<TExtraPaperInfo> ReadExtraPaperInfo(TStream& Stream) {
  return vn::paper::ReadTyped<TExtraPaperInfo>(Stream, "extra paper record");
}

// ---- stores ----

TDocStorage& TExtraInfoBase::Storage() const {
  if (!FStorage) throw EStreamError("Extra paper store " + FName + " is not open");
  return *FStorage;
}

void TExInfoBase::Open(std::unique_ptr<TDocStorage> Storage) {
  FStorage = std::move(Storage);
  FNames.clear();
  FCache.clear();
  TStringList names;
  FStorage->GetStreamNames(names);
  for (int i = 0; i < names.Count(); ++i) FNames.push_back(names[i]);
}

// Binary search by paper name. When Found is false, the result is the insertion point that keeps
// FCache sorted.
int TExInfoBase::CacheIndex(const AnsiString& PaperName, bool& Found) const {
  auto it = std::lower_bound(FCache.begin(), FCache.end(), PaperName,
                             [](const TCached& c, const AnsiString& n) { return c.PaperName < n; });
  Found = it != FCache.end() && it->PaperName == PaperName;
  return static_cast<int>(it - FCache.begin());
}

// Returns an index into FCache, not FNames. The first FCache.size() entries of FNames are the
// streams already parsed, so the loop resumes behind them: with two of five cached it opens
// FNames[2]. It stops at the match; an absent name parses the rest of the store and gives -1.
int TExInfoBase::Find(const AnsiString& PaperName) {
  bool found = false;
  int at = CacheIndex(PaperName, found);
  if (found) return at;
  while (FCache.size() < FNames.size()) {
    const AnsiString& streamName = FNames[FCache.size()];
    std::unique_ptr<TExtraPaperInfo> info;
    {
      TDocStream s(&Storage(), fmOpenRead, streamName);
      info = ReadExtraPaperInfo(s);
    }
    AnsiString name = info->PaperName();
    bool dup = false;
    at = CacheIndex(name, dup);
    // Paper names are the cache's key, so a second stream with the same name raises an error.
    if (dup) UpdateError(name);
    FCache.insert(FCache.begin() + at, TCached{name, streamName, std::move(info)});
    if (name == PaperName) return at;
  }
  return -1;
}

void TExInfoBase::DeleteInfo(const AnsiString& PaperName) {
  const int i = Find(PaperName);
  if (i < 0) return;
  const AnsiString streamName = FCache[static_cast<size_t>(i)].StreamName;
  Storage().DeleteElement(streamName);
  // Name and cached record go together, since the parsed front part of FNames must stay as long as
  // FCache.
  FNames.erase(std::find(FNames.begin(), FNames.end(), streamName));
  FCache.erase(FCache.begin() + i);
}

void TExInfoBase::StoreInfo(const TExtraPaperInfo* Info) {
  if (!Info) return;
  DeleteInfo(Info->PaperName());
  // One above the highest number left: beside $00000001 and $00000003 the new stream is $00000004.
  // Gaps are not refilled.
  const AnsiString streamName = vn::paper::NumberedName(HighestNumber(FNames) + 1);
  if (Info->IsEmpty()) return;
  {
    TDocStream s(&Storage(), fmCreate, streamName);
    WriteExtraPaperInfo(s, *Info);
  }
  // The new name goes right behind the parsed ones, as its record enters FCache below. With two of
  // five parsed it lands at position 2 and unread streams start at 3. Appended at the end, it
  // would make Find skip an unread stream and parse the new one again.
  FNames.insert(FNames.begin() + static_cast<std::ptrdiff_t>(FCache.size()), streamName);
  bool found = false;
  const int at = CacheIndex(Info->PaperName(), found);
  FCache.insert(FCache.begin() + at, TCached{Info->PaperName(), streamName, Info->Clone()});
}

// Hands out a clone, so the caller can change it without touching the cache.
std::unique_ptr<TExtraPaperInfo> TExInfoBase::FindInfo(const AnsiString& PaperName) {
  const int i = Find(PaperName);
  return i < 0 ? nullptr : FCache[static_cast<size_t>(i)].Info->Clone();
}

// Index follows the order of FNames, not the sorted cache, and the record is read from its stream.
std::unique_ptr<TExtraPaperInfo> TExInfoBase::GetInfo(int Index) {
  if (Index < 0 || Index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  TDocStream s(&Storage(), fmOpenRead, FNames[static_cast<size_t>(Index)]);
  return ReadExtraPaperInfo(s);
}

void TImageInfoBase::Open(std::unique_ptr<TDocStorage> Storage) {
  FStorage = std::move(Storage);
  FNames.clear();
  TStringList names;
  FStorage->GetStorageNames(names);
  for (int i = 0; i < names.Count(); ++i) FNames.push_back(names[i]);
}

// Does not check Index; callers pass one within FNames. The header stream is closed before
// LoadImages opens the others.
std::unique_ptr<TExtraPaperInfo> TImageInfoBase::Read(int Index, bool WithImages) {
  TDocStorage sub(&Storage(), false, FNames[static_cast<size_t>(Index)]);
  std::unique_ptr<TExtraPaperInfo> info;
  {
    TDocStream s(&sub, fmOpenRead, kImageInfo);
    info = ReadExtraPaperInfo(s);
  }
  if (WithImages)
    if (auto* images = dynamic_cast<TImagePaperInfo*>(info.get())) images->LoadImages(sub);
  return info;
}

// Nothing is cached: each step opens a sub-storage and reads its header, leaving out the image
// lists.
int TImageInfoBase::Find(const AnsiString& PaperName) {
  for (int i = 0; i < GetCount(); ++i)
    if (Read(i, false)->PaperName() == PaperName) return i;
  return -1;
}

void TImageInfoBase::DeleteInfo(const AnsiString& PaperName) {
  const int i = Find(PaperName);
  if (i < 0) return;
  Storage().DeleteElement(FNames[static_cast<size_t>(i)]);
  FNames.erase(FNames.begin() + i);
}

void TImageInfoBase::StoreInfo(const TExtraPaperInfo* Info) {
  if (!Info) return;
  DeleteInfo(Info->PaperName());
  // The highest number in use, not the last name: enumeration order need not be numeric.
  const AnsiString name = vn::paper::NumberedName(HighestNumber(FNames) + 1);
  if (Info->IsEmpty()) return;
  // A partly written sub-storage is deleted again. Unwinding has closed sub before the handler
  // runs, and FNames gets the name after success.
  try {
    TDocStorage sub(&Storage(), true, name);
    {
      TDocStream s(&sub, fmCreate, kImageInfo);
      WriteExtraPaperInfo(s, *Info);
    }
    if (auto* images = dynamic_cast<const TImagePaperInfo*>(Info)) images->SaveImages(sub);
  } catch (...) {
    Storage().DeleteElement(name);
    throw;
  }
  FNames.push_back(name);
}

std::unique_ptr<TExtraPaperInfo> TImageInfoBase::FindInfo(const AnsiString& PaperName) {
  const int i = Find(PaperName);
  return i < 0 ? nullptr : Read(i, true);
}

std::unique_ptr<TExtraPaperInfo> TImageInfoBase::GetInfo(int Index) {
  if (Index < 0 || Index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return Read(Index, true);
}

// ---- helpers ----

void MakePaperImages(TImagePaperInfo& Info, bool SeparatelyDesign, int LabelCount,
                     const std::function<void(int Position, TDOList& List)>& ReadLabelObjects) {
  Info.Clear();
  Info.SetSeparatelyDesign(SeparatelyDesign);
  Info.SetLabelCount(LabelCount);
  // Separate design with 12 labels asks for 12 lists, and with 0 labels still for one; a shared
  // design asks for one whatever the count.
  const int positions = SeparatelyDesign ? std::max(LabelCount, 1) : 1;
  for (int i = 0; i < positions; ++i) {
    TDOList list;
    try {
      ReadLabelObjects(i, list);
      for (TDrawObject* o : list) {
        o->SetLayerGroup(-50);
        o->SetCursor(crDefault);
        o->SetSelectable(false);
        o->SetEnabled(false);
      }
      // SetImages empties list on success, so the handler below frees objects that were not handed
      // over.
      Info.SetImages(i, list);
    } catch (...) {
      list.FreeObjects();
      throw;
    }
  }
}

namespace {
// Built on the first call, so a reader can be registered during static initialisation in whatever
// order that runs.
TPaperImagesFromDocument& DocumentReader() {
  static TPaperImagesFromDocument reader;
  return reader;
}
}  // namespace

void SetPaperImagesFromDocument(TPaperImagesFromDocument Reader) { DocumentReader() = std::move(Reader); }

void LoadPaperImagesFromDocument(const AnsiString& FileName, TImagePaperInfo* Info) {
  if (!Info) return;
  if (!DocumentReader()) throw Exception("No document reader for paper images");
  DocumentReader()(FileName, *Info);
}

// Companies is replaced, while Purposes is added to. A paper without a TExPaperInfo record is
// represented by one shared fallback company.
void GetCompaniesAndPurposes(TPapersV2& Papers, TStrings& Companies, TStrings& Purposes) {
  Companies.Assign(Papers.GetCompanyList());
  const AnsiString& other = "その他"_sj;
  for (int i = 0; i < Papers.GetCount(); ++i) {
    std::unique_ptr<TExtraPaperInfo> info =
        Papers.GetExtraPaperInfo("ExtraInfos", Papers.GetPaper(i)->PaperName());
    auto* ex = dynamic_cast<TExPaperInfo*>(info.get());
    if (ex) {
      if (Companies.IndexOf(ex->Company()) < 0) Companies.Add(ex->Company());
      if (Purposes.IndexOf(ex->Purpose()) < 0) Purposes.Add(ex->Purpose());
    } else if (Companies.IndexOf(other) < 0) {
      Companies.Add(other);
    }
  }
}

void MirrorPaper(TPaperInfo* Paper) {
  if (!Paper) return;
  if (auto* m = dynamic_cast<TMatrixPaperInfo*>(Paper)) {
    if (m->GetFaceCount() == 0) return;  // no face to measure from
    TRect bleed;
    m->GetFaceBleedRect(m->Landscape() ? m->GetFaceCount() - 1 : m->FaceCountX() - 1, bleed);
    // The space beyond the measured face becomes the new offset: width 2100, face margin 0 and a
    // bleed edge at 2000 give 100; a face margin of 20 gives 120.
    const int32_t offset = m->Width() + m->FaceMargin() - bleed.Right;
    if (m->Landscape())
      m->SetTopOffset(offset);
    else
      m->SetLeftOffset(offset);
  } else if (auto* f = dynamic_cast<TFreePaperInfo*>(Paper)) {
    // Reflects each face across the paper width: at width 2100, a face at 100 that is 500 wide
    // moves to 1500, and a second call brings it back. In landscape Top and Height run along that
    // width.
    for (int i = 0; i < f->Faces().Count(); ++i) {
      TFaceItem* item = f->Faces().GetItem(i);
      if (f->Landscape())
        item->SetTop(f->Width() - item->Top() - item->Height());
      else
        item->SetLeft(f->Width() - item->Left() - item->Width());
    }
  }
}

namespace {
// Takes ownership either way: a record of another type is destroyed and null returned.
template <class T>
std::unique_ptr<T> Typed(std::unique_ptr<TExtraPaperInfo> info) {
  auto* typed = dynamic_cast<T*>(info.get());
  if (!typed) return nullptr;
  info.release();
  return std::unique_ptr<T>(typed);
}
}  // namespace

// Without a source, a database or a paper of the resolved name, the four outputs keep what they
// held.
void GetSidePaper(std::unique_ptr<TPaperInfo>& Paper, std::unique_ptr<TExPaperInfo>& ExPaperInfo,
                  std::unique_ptr<TImagePaperInfo>& ImagePaperInfo, std::unique_ptr<TExVardelInfo>& ExVardelInfo,
                  const TPaperInfo* Source, bool IsBack) {
  TPapersV2* papers = vn::paper::PaperDatabase();
  if (!Source || !papers) return;
  AnsiString name;
  if (auto card = Typed<TExVardelInfo>(papers->GetExtraPaperInfo("ExtraVardelInfo", Source->PaperName())))
    name = IsBack ? card->BackPaper() : card->FrontPaper();
  // No card record, or one that names no paper for this side, falls back to the source paper
  // itself.
  if (name.empty()) name = Source->PaperName();
  const int index = papers->IndexOfPaper(name);
  if (index < 0) return;
  // Works on a clone, so mirroring does not alter the database's paper.
  Paper = vn::paper::ClonePaper(*papers->GetPaper(index));
  // Must precede MirrorPaper, which picks the axis by orientation.
  Paper->SetLandscape(Source->Landscape());
  MirrorPaper(Paper.get());
  // These look up the resolved name, not the source's. A missing record sets its output to null,
  // dropping what was there.
  ExPaperInfo = Typed<TExPaperInfo>(papers->GetExtraPaperInfo("ExtraInfos", name));
  ImagePaperInfo = Typed<TImagePaperInfo>(papers->GetExtraPaperInfo("PaperImages", name));
  ExVardelInfo = Typed<TExVardelInfo>(papers->GetExtraPaperInfo("ExtraVardelInfo", name));
}
