#pragma once
// The document: label sheets in a working compound file, each tied to a
// paper, with the designs of their labels in streams of their own, one
// profile record and a few document-wide values. Only the settings of the
// current sheet are held in memory; switching sheets writes them back.
#include <memory>

#include "base/compound_storage.h"
#include "layout/site/draw_objects.h"
#include "layout/site/grid_guides.h"
#include "layout/profiles/profile_info.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "platform/classes/component.h"
#include "platform/rtl/date_time.h"

class TPicture;

// Major * 100 + minor of the program's version (600 for 6.0).
int GetExeVersionNumber();

// The carrier of the document-level values in "DataInfo", with the profile
// in its older form as its only child "ProfileInfo".
class TDataInfo : public TComponent {
  VN_CLASS(TDataInfo, TComponent)
 public:
  explicit TDataInfo(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  int32_t SheetCount() const { return FSheetCount; }
  void SetSheetCount(int32_t Value) { FSheetCount = Value; }
  AnsiString DataName;
  int32_t CurrentSheetNo = 0;
  TDateTime LastPrint = 0;
  TDateTime LastSave = 0;
  bool SheetMode = false;
  int32_t DataVersion = 0;
  TProfileInfo* ProfileInfo() const { return FProfileInfo; }
  void SetProfileInfo(TProfileInfo* Value) { FProfileInfo = Value; }

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  int32_t FSheetCount = 0;
  TProfileInfo* FProfileInfo = nullptr;
};

class TLabelData : public TComponent {
  VN_CLASS(TLabelData, TComponent)
 public:
  // A new document with the sheets "表面" and "裏面" and no paper.
  explicit TLabelData(TComponent* AOwner = nullptr);
  ~TLabelData() override;

  // --- document-wide values ---
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  const AnsiString& DataName() const { return FDataName; }
  void SetDataName(const AnsiString& Value) { FDataName = Value; }
  TDateTime LastPrint() const { return FLastPrint; }
  void SetLastPrint(TDateTime Value) { FLastPrint = Value; }
  TDateTime LastSave() const { return FLastSave; }
  void SetLastSave(TDateTime Value) { FLastSave = Value; }
  TDateTime OpenTime() const { return FOpenTime; }
  bool SheetMode() const { return FSheetMode; }
  void SetSheetMode(bool Value) { FSheetMode = Value; }
  int32_t DataVersion() const { return FDataVersion; }
  const AnsiString& DataIDType() const { return FDataIDType; }
  void SetDataIDType(const AnsiString& Value) { FDataIDType = Value; }
  int32_t DataIDVer() const { return FDataIDVer; }
  void SetDataIDVer(int32_t Value) { FDataIDVer = Value; }
  TProfileInfo2& Profile() const { return *FProfile; }
  // Copies GUID, values and pictures; Modified stays.
  void SetProfileInfo(const TProfileInfo2& Value);
  TDocStorage& Storage() const { return *FStorage; }

  // --- settings of the current sheet ---
  bool SeparatelyDesign() const { return FSeparatelyDesign; }
  void SetSeparatelyDesign(bool Value);
  int32_t CurrentLabelNo() const { return FCurrentLabelNo; }
  void SetCurrentLabelNo(int32_t Value) { FCurrentLabelNo = Value; }
  const AnsiString& SheetName() const { return FSheetName; }
  void SetSheetName(const AnsiString& Value);
  TGrid& Grid() const { return *FGrid; }
  void SetGrid(const TGrid& Value) { FGrid->Assign(&Value); }
  TGuide& Guide() const { return *FGuide; }
  void SetGuide(const TGuide& Value) { FGuide->Assign(&Value); }
  TPaperInfo* GetPaperInfo() const { return FPaper.get(); }
  // The current sheet gets a copy; label streams past its faces go, and so
  // do the previews of its positions.
  void SetPaperInfo(const TPaperInfo* Value);
  TExPaperInfo* GetExPaperInfo() const { return FExPaperInfo.get(); }
  TImagePaperInfo* GetImagePaperInfo() const { return FImagePaperInfo.get(); }
  TExVardelInfo* GetExVardelInfo() const { return FExVardelInfo.get(); }
  // Null clears.
  void SetExPaperInfo(const TExPaperInfo* Value);
  void SetImagePaperInfo(const TImagePaperInfo* Value);
  void SetExVardelInfo(const TExVardelInfo* Value);

  // --- sheets ---
  int GetSheetCount() const;
  int CurrentSheetNo() const { return FCurrentSheetNo; }
  void SetCurrentSheetNo(int Value);
  void GetSheetNames(TStrings& Strings);
  void NewSheet();
  // The copy keeps the paper, the extra paper data and the one-design setting.
  void DuplicateSheet();
  // The caller keeps at least one sheet.
  void DeleteSheet(int Index);
  void MoveSheet(int NewIndex);
  void ReadSheetSettings();
  void WriteSheetSettings();
  AnsiString GetSheetPath() const;

  // --- root streams ---
  // Written from the document's own TDataInfo; the one read becomes it.
  void WriteDataInfo();
  void ReadDataInfo();
  void WriteProfile();
  // True when the stored record had the older short form.
  bool ReadProfile();

  // --- labels of the current sheet ---
  // Position mapping: without SeparatelyDesign every position is 0.
  int MapLabelNo(int LabelNo) const { return FSeparatelyDesign ? LabelNo : 0; }
  std::unique_ptr<TStream> OpenLabelStream(int LabelNo, bool ForWrite, bool Unpack);
  bool HasLabelData(int LabelNo);
  // Appends the objects (bottom-most first; new, unowned, unnamed).
  void ReadLabelObjects(int LabelNo, TDOList& List);
  // List runs from the topmost object to the bottom-most.
  void WriteLabelObjects(int LabelNo, const TDOList& List);
  void DeleteLabelData(int LabelNo);
  void CompressLabelData(int LabelNo);

  // --- previews of the current sheet ---
  std::unique_ptr<TStream> OpenPreviewStream(int LabelNo, bool ForWrite);
  bool HasPreview(int LabelNo);
  void DeletePreview(int LabelNo);
  void MakePreview(int LabelNo);
  bool ReadPreview(int LabelNo, TPicture& Picture);
  static bool ReadPreviewFromFile(TPicture& Picture, const AnsiString& FileName, int SheetNo, int LabelNo);
  bool IsSheetLandscape(int SheetNo);

  // --- whole documents ---
  // Replaces this document only when the whole file was read.
  void LoadFromFile(const AnsiString& FileName);
  // A new file renamed over the old one; a failure leaves the old file.
  void SaveToFile(const AnsiString& FileName);
  static bool IsVersion1FileName(const AnsiString& FileName);

 private:
  void SetPaperInternal(const TPaperInfo* Value);
  void AddSheet(const AnsiString& Pattern);
  void SwapContents(TLabelData& Other);
  std::unique_ptr<TDocStreamList> LabelList();
  std::unique_ptr<TDocStreamList> PreviewList();
  // Loading into this (fresh) document.
  void LoadInto(const AnsiString& FileName, int Depth);
  void UpgradeOldDocument(bool ShortProfile, bool Current, bool Converted);
  // For every sheet and position: read, Change, reverse, write back.
  template <class F>
  void ForEachLabel(bool AllSheets, F&& Change);

  std::unique_ptr<TTemporaryStorage> FStorage;
  std::unique_ptr<TDocStorageList> FSheetList;
  AnsiString FDataIDType;
  int32_t FDataIDVer = 0;
  std::unique_ptr<TProfileInfo2> FProfile;
  std::unique_ptr<TPaperInfo> FPaper;
  bool FSeparatelyDesign = true;
  int32_t FCurrentLabelNo = 0;
  bool FModified = false;
  int FCurrentSheetNo = -1;
  AnsiString FSheetName;
  bool FSheetMode = false;
  std::unique_ptr<TGrid> FGrid;
  std::unique_ptr<TGuide> FGuide;
  AnsiString FDataName;
  TDateTime FLastPrint = 0, FLastSave = 0, FOpenTime = 0;
  std::unique_ptr<TImagePaperInfo> FImagePaperInfo;
  std::unique_ptr<TExPaperInfo> FExPaperInfo;
  std::unique_ptr<TExVardelInfo> FExVardelInfo;
  int32_t FDataVersion = 0;
  bool FLegacyProfileRead = false;
  // The carrier of "DataInfo" for the document's whole life, so that the
  // older profile it writes keeps its GUID from save to save.
  std::unique_ptr<TDataInfo> FDataInfo;
};

namespace vn::label {
// Registers the document's streamable classes. Idempotent.
void RegisterDocumentClasses();
}  // namespace vn::label
