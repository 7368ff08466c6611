// Loading and saving whole documents, with the conversion and upgrade of
// documents of older versions.
#include <cstring>

#include "base/zlib_container.h"
#include "layout/site/designers.h"
#include "layout/objects/object_list_utils.h"
#include "layout/profiles/profile_db.h"
#include "label/document.h"
#include "label/document_streams.h"
#include "label/label_adjust.h"
#include "label/v1_converter.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"

using namespace vn::label;

namespace {

// Compared with DataVersion, which is major * 100 + minor, so documents from version 3.0 on skip
// the object upgrade.
constexpr int kCurrentFormatVersion = 300;

// The compound-file signature: such a file is never a first-version document.
bool IsCompoundFile(const AnsiString& FileName) {
  static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  try {
    TFileStream f(FileName, fmOpenRead | fmShareDenyNone);
    uint8_t b[8];
    return f.Read(b, 8) == 8 && std::memcmp(b, sig, 8) == 0;
  } catch (const Exception&) {
    // A file that cannot be opened or read counts as not compound.
    return false;
  }
}

void ConvertVersion1(const AnsiString& FileName, TLabelData& Document) {
  TVer1Converter converter;
  converter.LoadFromFile(FileName);
  converter.Convert(Document);
  Document.SetModified(false);
}

}  // namespace

bool TLabelData::IsVersion1FileName(const AnsiString& FileName) {
  // Goes by the extension alone and ignores case; the content is not looked at.
  const AnsiString ext = ExtractFileExt(FileName);
  return AnsiSameText(ext, ".knb") || AnsiSameText(ext, ".knp");
}

// Exchanges the contents while both components keep their identity and owner. A new data member
// has to be added here, or LoadFromFile would leave its old value in place. The storage and the
// sheet list must travel together, as the list works on its storage.
void TLabelData::SwapContents(TLabelData& Other) {
  std::swap(FStorage, Other.FStorage);
  std::swap(FSheetList, Other.FSheetList);
  std::swap(FDataIDType, Other.FDataIDType);
  std::swap(FDataIDVer, Other.FDataIDVer);
  std::swap(FProfile, Other.FProfile);
  std::swap(FPaper, Other.FPaper);
  std::swap(FSeparatelyDesign, Other.FSeparatelyDesign);
  std::swap(FCurrentLabelNo, Other.FCurrentLabelNo);
  std::swap(FModified, Other.FModified);
  std::swap(FCurrentSheetNo, Other.FCurrentSheetNo);
  std::swap(FSheetName, Other.FSheetName);
  std::swap(FSheetMode, Other.FSheetMode);
  std::swap(FGrid, Other.FGrid);
  std::swap(FGuide, Other.FGuide);
  std::swap(FDataName, Other.FDataName);
  std::swap(FLastPrint, Other.FLastPrint);
  std::swap(FLastSave, Other.FLastSave);
  std::swap(FOpenTime, Other.FOpenTime);
  std::swap(FImagePaperInfo, Other.FImagePaperInfo);
  std::swap(FExPaperInfo, Other.FExPaperInfo);
  std::swap(FExVardelInfo, Other.FExVardelInfo);
  std::swap(FDataVersion, Other.FDataVersion);
  std::swap(FLegacyProfileRead, Other.FLegacyProfileRead);
  std::swap(FDataInfo, Other.FDataInfo);
}

void TLabelData::LoadFromFile(const AnsiString& FileName) {
  // A fresh document takes the file; this one changes only when all of it was read.
  TLabelData fresh;
  fresh.LoadInto(FileName, 0);
  // The old contents are now in the local document and are freed with it on return.
  SwapContents(fresh);
}

void TLabelData::LoadInto(const AnsiString& FileName, int Depth) {
  if (IsZLIBCompressedFile(FileName)) {
    // One level of packing; a container inside a container is damage.
    if (Depth > 0) throw EZLibError("Invalid packed document");
    // The temporary file does not carry the original extension, so a packed first-version document
    // is recognised by the fallback below, not by its name.
    const AnsiString temp = GetTempFileName(GetTempPath(), "tmp");
    try {
      ZLIBDecompressFile(FileName, temp);
      LoadInto(temp, Depth + 1);
    } catch (...) {
      DeleteFile(temp);
      throw;
    }
    DeleteFile(temp);
    // The nested call has already done the upgrade.
    return;
  }
  bool current = false, shortProfile = false, converted = false;
  if (IsVersion1FileName(FileName)) {
    ConvertVersion1(FileName, *this);
    converted = true;
  } else {
    try {
      // The list holds a stream of the storage, so it is released before the contents are replaced
      // and reopened afterwards.
      FSheetList.reset();
      FStorage->LoadFromFile(FileName);
      FSheetList = std::make_unique<TDocStorageList>(FStorage.get(), kSheetList);
      CheckElementNames(*FSheetList);
      if (GetSheetCount() == 0) throw EReadError("The document has no sheets");
      FCurrentSheetNo = -1;
      // Supplies the version, the current sheet and the older profile, on which the next three
      // steps depend.
      ReadDataInfo();
      current = FDataVersion >= kCurrentFormatVersion;
      ReadSheetSettings();
      shortProfile = ReadProfile();
    } catch (const Exception&) {
      // A compound file is a current document: its own error is the one to show.
      if (IsCompoundFile(FileName)) throw;
      // Converted into another new document, because this one may be half loaded and without its
      // sheet list.
      TLabelData other;
      ConvertVersion1(FileName, other);
      SwapContents(other);
      converted = true;
    }
  }
  UpgradeOldDocument(shortProfile, current, converted);
}

template <class F>
void TLabelData::ForEachLabel(bool AllSheets, F&& Change) {
  const int current = FCurrentSheetNo;
  auto visit = [&] {
    const int faces = FPaper ? FPaper->GetFaceCount() : 0;
    // With one design for all positions only position 0 is visited; without a paper, none.
    const int positions = FSeparatelyDesign ? faces : std::min(faces, 1);
    for (int p = 0; p < positions; ++p) {
      TOwnedDOList list;
      ReadLabelObjects(p, list.List());
      Change(list.List());
      // Objects are read bottom-most first but written topmost first. Without the reversal each
      // pass would turn the stacking order upside down.
      ReverseObjectList(list.List());
      WriteLabelObjects(p, list.List());
    }
  };
  if (!AllSheets) return visit();
  try {
    for (int i = 0; i < GetSheetCount(); ++i) {
      // Leaving a sheet also saves its settings.
      SetCurrentSheetNo(i);
      visit();
    }
  } catch (...) {
    SetCurrentSheetNo(current);
    throw;
  }
  SetCurrentSheetNo(current);
}

void TLabelData::UpgradeOldDocument(bool ShortProfile, bool Current, bool Converted) {
  bool upgraded = false;
  if (!Current) {
    if (GetSheetCount() > 1 && FPaper) {
      // ReadSheetSettings keeps FPaper when a sheet stores none, so going to sheet 1 carries the
      // first sheet's paper along, and going back writes it there.
      SetCurrentSheetNo(1);
      SetCurrentSheetNo(0);
    }
    // The call stands to the right of |=, so every list is upgraded, even after one has reported a
    // change.
    ForEachLabel(true, [&](TDOList& list) { upgraded |= UpgradeObjects(list); });
  }
  // The short record's two new value lines concern every sheet.
  if (ShortProfile && !upgraded) ForEachLabel(true, [](TDOList& list) { RenumberShortProfileFields(list); });
  if (upgraded) {
    TProfileDB2& db = GlobalProfileDB();
    if (!db.FileName().empty()) {
      // A record the database lacks is appended at its end; for a known one the database's version
      // replaces the document's.
      const int index = db.IndexOf(*FProfile);
      if (index < 0)
        db.Write(db.GetCount(), *FProfile);
      else
        db.Read(index, *FProfile);
    }
    // Read after the database step, which may have replaced the profile. The objects of all sheets
    // are then tied to this GUID.
    const GUID guid = FProfile->Guid();
    ForEachLabel(true, [&](TDOList& list) { SetProfileGuids(list, guid); });
    // Older documents had one design per sheet, on every sheet.
    const int current = FCurrentSheetNo;
    for (int i = 0; i < GetSheetCount(); ++i) {
      SetCurrentSheetNo(i);
      // Only the field is set; it reaches the storage when the sheet is left or by the final write
      // below.
      FSeparatelyDesign = false;
    }
    SetCurrentSheetNo(current);
  }
  if (GetSheetCount() < 2) {
    NewSheet();
    SetSheetName("裏面"_sj);
    WriteSheetSettings();
  }
  // A loaded document opens on its first sheet, whatever number was stored.
  SetCurrentSheetNo(0);
  // A stored name stays; converted and upgraded documents name their front.
  if (Converted || !Current || FSheetName.empty()) SetSheetName("表面"_sj);
  WriteSheetSettings();
  FModified = false;
}

void TLabelData::SaveToFile(const AnsiString& FileName) {
  WriteSheetSettings();
  // Written before the loop below, so the stored sheet number is the user's and not that of a
  // sheet visited for saving.
  WriteDataInfo();
  WriteProfile();
  const int current = FCurrentSheetNo;
  try {
    for (int i = 0; i < GetSheetCount(); ++i) {
      SetCurrentSheetNo(i);
      const int faces = FPaper ? FPaper->GetFaceCount() : 0;
      // With one design, data at positions 1 and up is surplus and is removed; previews are still
      // made for every face.
      if (!FSeparatelyDesign)
        for (int p = 1; p < faces; ++p) {
          DeleteLabelData(p);
          DeletePreview(p);
        }
      // All previews of a sheet are made before any of its label streams is compressed.
      for (int p = 0; p < faces; ++p) MakePreview(p);
      for (int p = 0; p < faces; ++p)
        if (HasLabelData(p)) CompressLabelData(p);
    }
  } catch (...) {
    SetCurrentSheetNo(current);
    throw;
  }
  SetCurrentSheetNo(current);
  FStorage->SaveToFile(FileName);
  // Reached only if the file was written, so a failed save leaves the document marked as modified
  // if it was.
  FModified = false;
}
