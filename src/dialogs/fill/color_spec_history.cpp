/*
 * Stores recently used fills in a compound file and keeps them in order of use. The name list
 * under ColorSpec gives the order, newest first, and each name leads to two streams: the fill
 * itself and its preview. Add and Delete change a temporary storage and then save it over the
 * file, while Load, GetPreview and GetCount open the file for reading and close it again. An index
 * is a position in the name list, so it holds only until the next Add, Delete or Clear.
 */
#include "dialogs/fill/color_spec_history.h"

#include "base/compound_storage.h"
#include "graphics/formats/png_image.h"
#include "platform/classes/component_res.h"
#include "platform/rtl/file_utils.h"

namespace {

const char* const kNameList = "ColorSpec\\NameList";

AnsiString EntryPath(const AnsiString& Name) { return "ColorSpec\\" + Name; }
AnsiString PreviewPath(const AnsiString& Name) { return "Preview\\" + Name; }

std::string Bytes(TMemoryStream& S) { return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size())); }

// Reads from the start wherever the stream stands, and leaves it at the end. An empty stream gives
// an empty string.
std::string ReadAll(TStream& S) {
  const int64_t n = S.Size();
  std::string out(size_t(std::max<int64_t>(n, 0)), '\0');
  S.SetPosition(0);
  if (n > 0) S.ReadBuffer(out.data(), int32_t(n));
  return out;
}

void WriteStream(TDocStorage& Root, const AnsiString& Path, const std::string& Data) {
  TDocStream s(&Root, fmCreate, Path);
  if (!Data.empty()) s.WriteBuffer(Data.data(), int32_t(Data.size()));
}

// FNV-1a over every byte: a name that any difference in the fill can change.
int64_t Hash64(const std::string& Data) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : Data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // The cast can turn the value negative, so an entry name may begin with a minus sign.
  return int64_t(h);
}

}  // namespace

VN_PUBLISHED(TColorSpecWrapper) { p.Object("ColorSpec", &TColorSpecWrapper::ColorSpec); }

TColorSpecWrapper::TColorSpecWrapper(TComponent* Owner)
    : TComponent(Owner), FColorSpec(std::make_unique<TColorSpec>()) {}
TColorSpecWrapper::~TColorSpecWrapper() = default;

void WriteColorSpecEntry(TStream& Stream, const TColorSpec& Spec) {
  TColorSpecWrapper wrapper;
  wrapper.SetColorSpec(&Spec);
  WriteComponentRes(Stream, "TCOLORSPECWRAPPER", &wrapper);
}

// Spec is assigned after the whole component has been read, so an exception while reading leaves
// it as it was.
void ReadColorSpecEntry(TStream& Stream, TColorSpec& Spec) {
  TColorSpecWrapper wrapper;
  ReadComponentRes(Stream, &wrapper);
  Spec.Assign(&wrapper.ColorSpec());
}

void MakeHistoryPreview(const TColorSpec& Spec, TPictureEx& Picture) {
  auto png = std::make_unique<TPNGImage>();
  png->SetPixelFormat(pf24bit);
  png->SetSize(48, 48);
  const_cast<TColorSpec&>(Spec).PaintPreview(png->Canvas(), Rect(0, 0, 48, 48));
  Picture.SetGraphicOwned(std::move(png));
}

namespace {

std::string EntryBytes(const TColorSpec& Spec) {
  TMemoryStream s;
  WriteColorSpecEntry(s, Spec);
  return Bytes(s);
}

std::string PreviewBytes(const TPictureEx& Preview) {
  TMemoryStream s;
  Preview.SaveToStream(s);
  return Bytes(s);
}

// The fill's own picture is taken out of a copy and counts only through the preview. Two fills
// whose pictures look alike at 48 x 48 can therefore share a name, which Add sorts out by
// comparing the stored bytes.
std::string NameSource(const TColorSpec& Spec, const TPictureEx& Preview) {
  TColorSpec bare;
  bare.Assign(&Spec);
  TImageData none;
  bare.SetImageData(&none);
  return EntryBytes(bare) + PreviewBytes(Preview) + std::string(4, '\0');
}

}  // namespace

// This is the first name Add tries; after a clash the entry is stored under a later number.
AnsiString HistoryEntryName(const TColorSpec& Spec) {
  TPictureEx preview;
  MakeHistoryPreview(Spec, preview);
  return std::to_string(Hash64(NameSource(Spec, preview)));
}

VN_PUBLISHED(TColorSpecHistory) {
  p.String("Filename", &TColorSpecHistory::Filename, &TColorSpecHistory::SetFilename);
  p.Integer("Limit", &TColorSpecHistory::Limit, &TColorSpecHistory::SetLimit).Default(10);
}

TColorSpecHistory::TColorSpecHistory(TComponent* Owner) : TComponent(Owner) {}
TColorSpecHistory::~TColorSpecHistory() = default;

bool TColorSpecHistory::FileExists() const { return ::FileExists(FFilename); }

void TColorSpecHistory::Add(const TColorSpec* Spec) {
  if (!Spec) return;
  TPictureEx preview;
  MakeHistoryPreview(*Spec, preview);
  const std::string entry = EntryBytes(*Spec);
  int64_t key = Hash64(NameSource(*Spec, preview));

  // All changes happen in this working copy, so an exception before SaveToFile leaves the history
  // file untouched.
  TTemporaryStorage work;
  if (::FileExists(FFilename)) work.LoadFromFile(FFilename);
  {
    // The list lives in this inner block and is gone before work is saved.
    TDocNameList names(&work, kNameList);
    // A name already listed is the same fill only when its stored bytes
    // are; another fill under that name moves on to the next free one.
    AnsiString name;
    int at = -1;
    // Suppose key is 100 and 100 is listed with other bytes: 101 is tried next, and so on. The
    // search ends at an unlisted name (at is -1) or at the equal entry. A listed name whose stream
    // is missing is passed over too.
    for (;; ++key) {
      name = std::to_string(key);
      at = names.IndexOf(name);
      if (at < 0) break;
      if (work.StreamExists(EntryPath(name))) {
        TDocStream stored(&work, fmOpenRead, EntryPath(name));
        if (ReadAll(stored) == entry) break;
      }
    }
    if (at >= 0) {
      names.Move(at, 0);
    } else {
      // The streams come first, so a listed name always has its streams.
      WriteStream(work, EntryPath(name), entry);
      WriteStream(work, PreviewPath(name), PreviewBytes(preview));
      names.Insert(0, name);
    }
    // Trims from the oldest end: with a limit of 10, an eleventh name goes together with its two
    // streams. A negative limit keeps everything, and 0 drops even the fill just added.
    while (FLimit >= 0 && names.Count() > FLimit) {
      const AnsiString last = names[names.Count() - 1];
      work.DeleteElement(PreviewPath(last));
      work.DeleteElement(EntryPath(last));
      names.Delete(names.Count() - 1);
    }
  }
  // The folder may not exist yet when the first fill is stored.
  ForceDirectories(ExtractFilePath(FFilename));
  work.SaveToFile(FFilename);
}

// Unlike GetPreview, this lets errors through: a bad index or an unreadable file throws, and the
// caller must be ready for it.
void TColorSpecHistory::Load(int Index, TColorSpec* Spec) {
  TFileStorage file(FFilename, fmOpenRead | fmShareDenyWrite);
  TDocNameList names(&file, kNameList);
  if (Index < 0 || Index >= names.Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  TDocStream s(&file, fmOpenRead | fmShareExclusive, EntryPath(names[Index]));
  ReadColorSpecEntry(s, *Spec);
}

void TColorSpecHistory::GetPreview(int Index, TPictureEx* Picture) {
  Picture->SetGraphic(nullptr);
  try {
    TFileStorage file(FFilename, fmOpenRead | fmShareDenyWrite);
    TDocNameList names(&file, kNameList);
    if (Index < 0 || Index >= names.Count()) return;
    TDocStream s(&file, fmOpenRead, PreviewPath(names[Index]));
    // Read into a local picture first, so a stream that fails halfway never reaches the caller's
    // picture.
    TPictureEx read;
    read.LoadFromStream(s);
    Picture->Assign(&read);
  } catch (const std::exception&) {
    Picture->SetGraphic(nullptr);
  }
}

int TColorSpecHistory::GetCount() {
  try {
    if (!::FileExists(FFilename)) return 0;
    TFileStorage file(FFilename, fmOpenRead | fmShareDenyWrite);
    TDocNameList names(&file, kNameList);
    return names.Count();
  } catch (const std::exception&) {
    return 0;
  }
}

// Entries behind Index move up by one. A bad index throws before anything is saved.
void TColorSpecHistory::Delete(int Index) {
  TTemporaryStorage work;
  work.LoadFromFile(FFilename);
  {
    TDocNameList names(&work, kNameList);
    if (Index < 0 || Index >= names.Count())
      throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    const AnsiString name = names[Index];
    work.DeleteElement(PreviewPath(name));
    work.DeleteElement(EntryPath(name));
    names.Delete(Index);
  }
  work.SaveToFile(FFilename);
}

// A missing file counts as cleared already; a file that cannot be deleted throws.
void TColorSpecHistory::Clear() {
  if (::FileExists(FFilename) && !DeleteFile(FFilename)) throw EInOutError("Cannot delete " + FFilename);
}
