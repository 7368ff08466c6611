/*
 * Keeps lists of labels found in document files, filters them by purpose and shape, and stores
 * them as comma-separated lines; it also reads the index of a template collection. AddFile is the
 * centre: it opens a document and adds an entry for each label that passes, and both LoadFolder
 * and Refresh go through it. In a stored list, names under the base folder are cut to their
 * relative part, so the base folder must be set before loading or saving.
 */
#include "dialogs/content/template_info.h"

#include <cstring>

#include "base/app_frame.h"
#include "base/compound_storage.h"
#include "base/csv_table.h"
#include "base/misc_utils.h"
#include "dialogs/content/catalogue.h"
#include "label/document_streams.h"
#include "layout/faces/face_info.h"
#include "paper/paper_info.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace {

bool HasExtension(const AnsiString& FileName, std::initializer_list<const char*> Extensions) {
  const AnsiString ext = ExtractFileExt(FileName);
  for (const char* e : Extensions)
    if (AnsiSameText(ext, e)) return true;
  return false;
}

bool IsBinderFileName(const AnsiString& FileName) { return HasExtension(FileName, {".knb", ".knp"}); }
bool IsSecondGenerationFileName(const AnsiString& FileName) { return HasExtension(FileName, {".kd2"}); }

enum TShapeClass { scSquare, scLandscape, scPortrait };

// Ratios strictly between 0.9 and 1.1 count as square: 100 x 95 gives about 1.05 and is square, 91
// x 55 gives about 1.65 and is landscape. A zero height skips the division.
TShapeClass ShapeOf(const TRect& R) {
  const double w = R.Width(), h = R.Height();
  if (h != 0) {
    const double ratio = w / h;
    if (ratio > 0.9 && ratio < 1.1) return scSquare;
  }
  return h < w ? scLandscape : scPortrait;
}

// The whole text must be a number: "12x" fails. Value is left alone on failure.
bool IsNumber(const AnsiString& S, int& Value) {
  if (S.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(S.c_str(), &end, 10);
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  Value = static_cast<int>(v);
  return true;
}

}  // namespace

bool IsDocumentFileName(const AnsiString& FileName) {
  return HasExtension(FileName, {".kd6", ".kdt", ".nnd", ".kd5", ".kd4", ".kd3", ".knb", ".knp", ".kd2"});
}

bool TTemplateInfo::Equals(const TTemplateInfo& Other) const {
  return AnsiSameText(FileName, Other.FileName) && SheetNo == Other.SheetNo && LabelNo == Other.LabelNo &&
         WholeFile == Other.WholeFile;
}

// Only the class of shape is compared, never the size, so a wanted 91 x 55 accepts 182 x 110. No
// face accepts every label, the purpose "*" skips the purpose test, and a wanted rectangle without
// width or height skips the shape test.
bool LabelFitsFace(const TPaperInfo& Paper, int LabelIndex, const TFaceInfo* FaceInfo) {
  if (!FaceInfo) return true;
  if (LabelIndex < 0 || LabelIndex >= Paper.GetFaceCount()) return false;
  if (FaceInfo->FacePurpose() != "*") {
    TFaceInfo face;
    Paper.GetFaceInfo(LabelIndex, face);
    if (face.FacePurpose() != FaceInfo->FacePurpose()) return false;
  }
  const TRect& wanted = FaceInfo->Rect();
  if (wanted.Width() == 0 || wanted.Height() == 0) return true;
  TRect bleed;
  Paper.GetFaceBleedRect(LabelIndex, bleed);
  return ShapeOf(wanted) == ShapeOf(bleed);
}

TTemplateInfo* TTemplateList::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)].get();
}

int TTemplateList::IndexOf(const TTemplateInfo& Info) const {
  for (int i = 0; i < GetCount(); ++i)
    if (FItems[size_t(i)]->Equals(Info)) return i;
  return -1;
}

bool TTemplateList::Add(const TTemplateInfo& Info) {
  if (IndexOf(Info) >= 0) return false;
  FItems.push_back(std::make_unique<TTemplateInfo>(Info));
  return true;
}

void TTemplateList::Remove(const TTemplateInfo& Info) {
  const int i = IndexOf(Info);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

// Appends without looking for duplicates, unlike Add. The filters work only as a pair: if either
// is negative, every label is considered.
void TTemplateList::AddFile(const AnsiString& FileName, const TFaceInfo* FaceInfo, int SheetFilter,
                            int LabelFilter) {
  using namespace vn::label;
  const bool binder = IsBinderFileName(FileName), second = IsSecondGenerationFileName(FileName);
  bool added = false;
  if (!binder) {
    // Entries added before an exception stay in the list, and they also rule out the whole-file
    // entry below.
    try {
      TFileStorage file(FileName, fmOpenRead | fmShareDenyWrite);
      TDocStorageList sheets(&file, kSheetList);
      CheckElementNames(sheets);
      // In a second-generation file only the first label of the first sheet is considered.
      for (int s = 0; s < sheets.Count() && !(second && s > 0); ++s) {
        const AnsiString path = sheets.GetElementPath(s);
        if (!file.StreamExists(path + "\\" + kLabelList)) continue;
        TDocStreamList labels(&file, path + "\\" + kLabelList);
        CheckElementNames(labels);
        for (int l = 0; l < labels.Count() && !(second && l > 0); ++l) {
          // A label whose stream is missing or empty offers nothing to show and is passed over.
          if (!labels.StreamExists(l) || labels.OpenStream(l, fmOpenRead)->Size() == 0) continue;
          if (SheetFilter >= 0 && LabelFilter >= 0 && (s != SheetFilter || l != LabelFilter)) continue;
          std::unique_ptr<TPaperInfo> paper = ReadResource<TPaperInfo>(file, path + "\\" + kPaperInfo);
          if (!LabelFitsFace(*paper, l, FaceInfo)) continue;
          TTemplateInfo info;
          info.FileName = FileName;
          info.SheetNo = second ? 0 : s;
          info.LabelNo = second ? 0 : l;
          FItems.push_back(std::make_unique<TTemplateInfo>(info));
          added = true;
        }
      }
    } catch (const std::exception&) {
      // An unreadable document stands at most as a whole file.
    }
  }
  // The fallback is for callers that accept any purpose. It also applies when labels were read but
  // none passed the filters.
  if (!added && (!FaceInfo || FaceInfo->FacePurpose() == "*")) {
    TTemplateInfo info;
    info.FileName = FileName;
    info.WholeFile = !binder;
    FItems.push_back(std::make_unique<TTemplateInfo>(info));
  }
}

void TTemplateList::LoadFolder(const AnsiString& Folder, const TFaceInfo* FaceInfo) {
  Clear();
  AnsiString dir = Folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  TStringList names;
  TSearchRec rec;
  if (FindFirst(dir + "*.*", faAnyFile & ~faDirectory, rec) == 0) {
    do {
      if (!(rec.Attr & faDirectory) && IsDocumentFileName(rec.Name)) names.Add(rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  // In name order, whatever order the file system keeps.
  names.Sort();
  for (int i = 0; i < names.Count(); ++i) AddFile(dir + names.Strings(i), FaceInfo, -1, -1);
}

// Works from copies, because Clear destroys the entries. Each is looked up again in its document,
// so one that is gone or no longer fits drops out of this list, though not out of any file.
void TTemplateList::Refresh(const TFaceInfo* FaceInfo) {
  TTemplateList old;
  for (const auto& item : FItems) old.Add(*item);
  Clear();
  for (const auto& item : old.FItems)
    if (FileExists(item->FileName)) AddFile(item->FileName, FaceInfo, item->SheetNo, item->LabelNo);
}

void TTemplateList::SaveToFile(const AnsiString& FileName) const {
  AnsiString text;
  for (const auto& item : FItems) {
    // Without the collection its entries cannot be told apart by path.
    const bool relative = FBaseFolder.empty()
                              ? item->Relative
                              : item->FileName.size() >= FBaseFolder.size() &&
                                    AnsiSameText(item->FileName.substr(0, FBaseFolder.size()), FBaseFolder);
    TCSVStringList row;
    row.Add(relative ? item->FileName.substr(FBaseFolder.size()) : item->FileName);
    row.Add(IntToStr(item->SheetNo));
    row.Add(IntToStr(item->LabelNo));
    row.Add(item->WholeFile ? "-1" : "0");
    row.Add(relative ? "-1" : "0");
    text += row.GetCommaText() + "\r\n";
  }
  if (const int err = vn::WriteFileReplacing(vn::SysPath(FileName), text))
    throw EFCreateError("Cannot write file \"" + FileName + "\". " + std::strerror(err));
}

// A missing file returns before Clear, so the list keeps what it held; a caller wanting it empty
// clears it first.
void TTemplateList::LoadFromFile(const AnsiString& FileName) {
  if (!FileExists(FileName)) return;
  TStringList lines;
  lines.LoadFromFile(FileName);
  Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    TCSVStringList row;
    row.ParseCSVLine(lines.Strings(i));
    if (row.Count() == 0 || row.Strings(0).empty()) continue;
    TTemplateInfo info;
    info.FileName = row.Strings(0);
    info.Relative = row.Count() > 4 && row.Strings(4) != "0";
    // Completed before Add, which finds duplicates by the full name.
    if (info.Relative) info.FileName = FBaseFolder + info.FileName;
    // A line with only a name gets -1 for both numbers, which Refresh passes on as no filter: the
    // entry then becomes one for each fitting label of the document.
    if (row.Count() < 2 || !IsNumber(row.Strings(1), info.SheetNo)) info.SheetNo = -1;
    if (row.Count() < 3 || !IsNumber(row.Strings(2), info.LabelNo)) info.LabelNo = -1;
    info.WholeFile = row.Count() > 3 && row.Strings(3) != "0";
    Add(info);
  }
}

TTemplateGroup::TTemplateGroup(const AnsiString& IniName) {
  // Without a display name: a missing collection asks for no CD.
  FFileName = LocateContent(IniName);
  // FIni stays null without an index file, and the section then reads as empty lists.
  FNotFound = FFileName.empty();
  if (!FNotFound) FIni = std::make_unique<TIniFile>(FFileName);
}

TTemplateGroup::~TTemplateGroup() = default;

void TTemplateGroup::SetSection(const AnsiString& Section) {
  FSection = Section;
  FDirs.Clear();
  FNames.Clear();
  if (FNotFound || !FIni) return;
  // The two lists run in parallel: position 2 of one belongs to position 2 of the other. Reading
  // the section again undoes earlier calls of Delete.
  FDirs.Assign(*SplitString(FIni->ReadString(Section, "Dir", ""), ','));
  FNames.Assign(*SplitString(FIni->ReadString(Section, "Name", ""), ','));
}

void TTemplateGroup::GetNames(TStrings& List) const {
  List.Clear();
  if (!FSection.empty()) List.Assign(FNames);
}

void TTemplateGroup::GetDir(int Index, AnsiString& Path) const {
  Path.clear();
  if (FFileName.empty() || Index < 0 || Index >= FDirs.Count()) return;
  // Folders may be written in the Windows form.
  Path = ExtractFilePath(FFileName) + ContentLocatorName(FDirs.Strings(Index));
}

void TTemplateGroup::Delete(int Index) {
  // Each list is checked against its own length, as the index file may give them different ones.
  if (Index >= 0 && Index < FDirs.Count()) FDirs.Delete(Index);
  if (Index >= 0 && Index < FNames.Count()) FNames.Delete(Index);
}
