/*
 * Keeps a document in a working compound storage while the settings of just one sheet live in the
 * object's fields. WriteSheetSettings and ReadSheetSettings carry them between the fields and the
 * sheet's storage, and SetCurrentSheetNo writes, changes the index and reads, in that order. An
 * index of -1 means no current sheet and turns both into no-ops, which the sheet operations use
 * after adding, moving or deleting, so that fields never land in the wrong sheet. Document-wide
 * values and the profile have root streams of their own, and ReadDataInfo must run before
 * ReadProfile.
 */
#include "label/document.h"

#include "base/file_version.h"
#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"
#include "label/document_streams.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/component_res.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"

using namespace vn::label;

int GetExeVersionNumber() { return ProgramVersion.Major * 100 + ProgramVersion.Minor; }

// ---- TDataInfo ----

VN_PUBLISHED(TDataInfo) {
  p.Integer("SheetCount", &TDataInfo::SheetCount, &TDataInfo::SetSheetCount).Stored(false);
  p.String("DataName", &TDataInfo::DataName, &TDataInfo::DataName);
  p.Integer("CurrentSheetNo", &TDataInfo::CurrentSheetNo, &TDataInfo::CurrentSheetNo);
  p.Date("LastPrint", &TDataInfo::LastPrint, &TDataInfo::LastPrint);
  p.Date("LastSave", &TDataInfo::LastSave, &TDataInfo::LastSave);
  p.Bool("SheetMode", &TDataInfo::SheetMode, &TDataInfo::SheetMode);
  p.Integer("DataVersion", &TDataInfo::DataVersion, &TDataInfo::DataVersion);
}

void TDataInfo::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Hands the profile to the streaming code, so that it is written inside this component.
  if (FProfileInfo) Proc(FProfileInfo);
}

void TDataInfo::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Forgets a profile that is being destroyed, so GetChildren cannot pass on a dangling pointer.
  if (Operation == opRemove && AComponent == FProfileInfo) FProfileInfo = nullptr;
}

// ---- TLabelData ----

VN_PUBLISHED(TLabelData) {
  // WriteSheetSettings streams the whole component into each sheet's info stream, so these
  // properties, the sheet name among them, are stored per sheet.
  p.String("DataIDType", &TLabelData::DataIDType, &TLabelData::SetDataIDType);
  p.Integer("DataIDVer", &TLabelData::DataIDVer, &TLabelData::SetDataIDVer);
  p.Bool("SeparatelyDesign", &TLabelData::SeparatelyDesign, &TLabelData::SetSeparatelyDesign);
  p.Integer("CurrentLabelNo", &TLabelData::CurrentLabelNo, &TLabelData::SetCurrentLabelNo);
  p.String("SheetName", &TLabelData::SheetName, &TLabelData::SetSheetName);
  p.Object("Grid", &TLabelData::Grid);
  p.Object("Guide", &TLabelData::Guide);
}

namespace vn::label {

void RegisterDocumentClasses() {
  vn::paper::RegisterPaperClasses();
  RegisterClasses({&TLabelData::StaticClass(), &TDataInfo::StaticClass(), &TProfileInfo::StaticClass(),
                   &TLDObjects::StaticClass()});
}

}  // namespace vn::label

TLabelData::TLabelData(TComponent* AOwner)
    : TComponent(AOwner),
      FStorage(std::make_unique<TTemporaryStorage>()),
      FProfile(std::make_unique<TProfileInfo2>()),
      FGrid(std::make_unique<TGrid>()),
      FGuide(std::make_unique<TGuide>()),
      FImagePaperInfo(std::make_unique<TImagePaperInfo>()),
      FExPaperInfo(std::make_unique<TExPaperInfo>()),
      FExVardelInfo(std::make_unique<TExVardelInfo>()),
      FDataInfo(std::make_unique<TDataInfo>()) {
  // Reading a component needs its class registered, so this comes before any sheet is opened.
  RegisterDocumentClasses();
  // The list works on the storage, which therefore has to exist first.
  FSheetList = std::make_unique<TDocStorageList>(FStorage.get(), kSheetList);
  FDataVersion = GetExeVersionNumber();
  TProfileDB2& db = GlobalProfileDB();
  // A new document starts with the first record of the profile database; without one, with a blank
  // value for each profile field.
  if (!db.FileName().empty() && db.GetCount() > 0) {
    db.Read(0, *FProfile);
  } else {
    TStringList& values = FProfile->GetValues();
    values.Clear();
    for (int i = 0; i < kProfileFieldCount; ++i) values.Add("");
  }
  FImagePaperInfo->Clear();
  FSeparatelyDesign = true;
  FGrid->SetSize(50);
  FLastPrint = FLastSave = FOpenTime = Now();
  NewSheet();
  // Replaces the generated name in the field only; the write that follows puts it into the sheet.
  SetSheetName("表面"_sj);
  WriteSheetSettings();
  NewSheet();
  SetSheetName("裏面"_sj);
  WriteSheetSettings();
  SetCurrentSheetNo(0);
  // Creating and naming the sheets set the flag, but a new document counts as unchanged.
  FModified = false;
}

TLabelData::~TLabelData() {
  // The name list holds a stream of the working copy: it goes first.
  FSheetList.reset();
}

void TLabelData::SetProfileInfo(const TProfileInfo2& Value) { FProfile->Assign(&Value); }

void TLabelData::SetSeparatelyDesign(bool Value) {
  if (FSeparatelyDesign == Value) return;
  FSeparatelyDesign = Value;
  FModified = true;
}

void TLabelData::SetSheetName(const AnsiString& Value) {
  if (FSheetName == Value) return;
  FSheetName = Value;
  FModified = true;
}

void TLabelData::SetPaperInternal(const TPaperInfo* Value) {
  FPaper = Value ? vn::paper::ClonePaper(*Value) : nullptr;
  if (FPaper && FCurrentSheetNo >= 0) {
    // Streams go from the end, so the indices of the others hold: with 10 streams and 4 faces, 9
    // down to 4 are deleted.
    std::unique_ptr<TDocStreamList> labels = LabelList();
    const int faces = FPaper->GetFaceCount();
    while (labels->Count() > faces && labels->Count() > 0) labels->DeleteStream(labels->Count() - 1);
  }
  FModified = true;
}

void TLabelData::SetPaperInfo(const TPaperInfo* Value) {
  // Previews are dropped here and not in SetPaperInternal, because ReadSheetSettings uses that one
  // too and must leave the stored previews alone.
  SetPaperInternal(Value);
  if (FPaper)
    for (int i = 0; i < FPaper->GetFaceCount(); ++i) DeletePreview(i);
}

void TLabelData::SetExPaperInfo(const TExPaperInfo* Value) {
  // Null replaces the object, so a pointer taken earlier from GetExPaperInfo dangles afterwards.
  // SetImagePaperInfo, by contrast, clears its object in place.
  if (Value)
    FExPaperInfo->Assign(Value);
  else
    FExPaperInfo = std::make_unique<TExPaperInfo>();
  FModified = true;
}

void TLabelData::SetImagePaperInfo(const TImagePaperInfo* Value) {
  if (Value)
    FImagePaperInfo->Assign(Value);
  else
    FImagePaperInfo->Clear();
  FModified = true;
}

void TLabelData::SetExVardelInfo(const TExVardelInfo* Value) {
  if (Value)
    FExVardelInfo->Assign(Value);
  else
    FExVardelInfo = std::make_unique<TExVardelInfo>();
  FModified = true;
}

// ---- sheets ----

int TLabelData::GetSheetCount() const { return FSheetList->Count(); }

AnsiString TLabelData::GetSheetPath() const { return FSheetList->GetElementPath(FCurrentSheetNo); }

void TLabelData::SetCurrentSheetNo(int Value) {
  // Asking for the current sheet reloads nothing; callers that need a fresh read set the index to
  // -1 first.
  if (Value == FCurrentSheetNo) return;
  if (Value < 0 || Value >= GetSheetCount()) throw EListError(Format("List index out of bounds (%d)", {Value}));
  // Must come before the index changes, since the sheet's path is derived from the index.
  WriteSheetSettings();
  FCurrentSheetNo = Value;
  ReadSheetSettings();
}

void TLabelData::GetSheetNames(TStrings& Strings) {
  const int current = FCurrentSheetNo;
  try {
    // Names are stored only inside each sheet's settings, so every sheet is made current in turn.
    // The names are appended to Strings, and the sheet that was current is restored even after an
    // error.
    for (int i = 0; i < GetSheetCount(); ++i) {
      SetCurrentSheetNo(i);
      Strings.Add(FSheetName);
    }
  } catch (...) {
    if (current >= 0) SetCurrentSheetNo(current);
    throw;
  }
  if (current >= 0) SetCurrentSheetNo(current);
}

void TLabelData::AddSheet(const AnsiString& Pattern) {
  // Unsaved settings of the sheet being left are written back first.
  WriteSheetSettings();
  const int index = FSheetList->AddNewName();
  // The old sheet has just been saved; -1 keeps SetCurrentSheetNo from writing it again.
  FCurrentSheetNo = -1;
  SetCurrentSheetNo(index);
  TStringList names;
  GetSheetNames(names);
  AnsiString name;
  // Takes the first free number, ignoring case: with 新規シート1 and 新規シート2 present the result is
  // 新規シート3.
  for (int k = 1;; ++k) {
    name = Format(Pattern, {k});
    // Ends the search: number 1001 is used without checking whether it is taken.
    if (k > 1000) break;
    bool used = false;
    for (int i = 0; i < names.Count() && !used; ++i) used = AnsiSameText(names[i], name);
    if (!used) break;
  }
  SetSheetName(name);
}

void TLabelData::NewSheet() { AddSheet("新規シート%d"_sj); }

void TLabelData::DuplicateSheet() {
  WriteSheetSettings();
  // Taken now, because AddSheet makes the new sheet current.
  const AnsiString source = GetSheetPath();
  // The doubled percent sign survives this Format as %d for AddSheet to fill: 表面 becomes 表面のコピー%d
  // and then 表面のコピー1.
  AddSheet(Format("%sのコピー%%d"_sj, {FSheetName}));
  // Saved because the copied settings bring the source's name back with them.
  const AnsiString name = FSheetName;
  {
    TDocStorage from(FStorage.get(), false, source);
    TDocStorage to(FStorage.get(), true, GetSheetPath());
    from.CopyTo(&to);
  }
  // The copy's own settings (paper data, one-design switch), under the new name.
  ReadSheetSettings();
  FSheetName = name;
  WriteSheetSettings();
  FModified = true;
}

void TLabelData::DeleteSheet(int Index) {
  if (Index < 0 || Index >= GetSheetCount()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  // The settings of a sheet about to be deleted are not worth writing, so only the other case
  // saves them.
  const bool current = Index == FCurrentSheetNo;
  int keep = FCurrentSheetNo;
  if (!current) {
    // Another sheet goes: the current one stays current, with its settings.
    WriteSheetSettings();
    // Sheets after the deleted one move down: with sheet 3 current, deleting sheet 1 makes it
    // sheet 2.
    if (Index < keep) --keep;
  }
  FSheetList->DeleteStorage(Index);
  // Deleting the last sheet while it is current selects the one before it; with none left, keep
  // becomes -1 and no sheet is current.
  if (keep >= GetSheetCount()) keep = GetSheetCount() - 1;
  // Forces a read even if the number is unchanged, since another sheet may now stand there.
  FCurrentSheetNo = -1;
  if (keep >= 0) SetCurrentSheetNo(keep);
  FModified = true;
}

void TLabelData::MoveSheet(int NewIndex) {
  if (NewIndex == FCurrentSheetNo) return;
  if (NewIndex < 0 || NewIndex >= GetSheetCount())
    throw EListError(Format("List index out of bounds (%d)", {NewIndex}));
  // Written before the move, while the old index still leads to this sheet.
  WriteSheetSettings();
  FSheetList->Move(FCurrentSheetNo, NewIndex);
  FCurrentSheetNo = -1;
  SetCurrentSheetNo(NewIndex);
  FModified = true;
}

void TLabelData::WriteSheetSettings() {
  if (FCurrentSheetNo < 0) return;
  TDocStorage sheet(FStorage.get(), true, GetSheetPath());
  WriteResource(sheet, kInfo, this);
  // The copy in the root is the fallback for sheets that have no flag of their own.
  WriteFlag(*FStorage, kSeparateInfo, FSeparatelyDesign);
  WriteFlag(sheet, kSeparateInfo, FSeparatelyDesign);
  if (FPaper) WriteResource(sheet, kPaperInfo, FPaper.get());
  // Empty data deletes its element; otherwise an earlier version would return at the next read.
  if (FExPaperInfo->IsEmpty())
    sheet.DeleteElement(kPaperExtraInfo);
  else
    WriteResource(sheet, kPaperExtraInfo, FExPaperInfo.get());
  if (FExVardelInfo->IsEmpty())
    sheet.DeleteElement(kExtraVardelInfo);
  else
    WriteResource(sheet, kExtraVardelInfo, FExVardelInfo.get());
  if (FImagePaperInfo->IsEmpty()) {
    sheet.DeleteElement(kPaperImageInfo);
    sheet.DeleteElement(kPaperImages);
  } else {
    WriteResource(sheet, kPaperImageInfo, FImagePaperInfo.get());
    TDocStorage images(&sheet, true, kPaperImages);
    FImagePaperInfo->SaveImages(images);
  }
}

void TLabelData::ReadSheetSettings() {
  if (FCurrentSheetNo < 0) return;
  // The setters used while reading mark the document as modified. Loading settings is no change,
  // so the flag is put back on success and on failure.
  const bool modified = FModified;
  try {
    const AnsiString path = GetSheetPath();
    const bool exists = FStorage->StorageExists(path);
    std::unique_ptr<TDocStorage> sheet;
    if (exists) sheet = std::make_unique<TDocStorage>(FStorage.get(), false, path);
    if (sheet && sheet->StreamExists(kInfo)) {
      TDocStream s(sheet.get(), fmOpenRead, kInfo);
      ReadResHeader(s);
      ReadComponentFromStream(s, this);
    }
    // The sheet's own flag wins, then the one in the root, then true.
    bool separate = FStorage->StreamExists(kSeparateInfo) ? ReadFlag(*FStorage, kSeparateInfo) : true;
    if (sheet && sheet->StreamExists(kSeparateInfo)) separate = ReadFlag(*sheet, kSeparateInfo);
    FSeparatelyDesign = separate;
    // Without stored paper FPaper stays as it was, so a new sheet begins with the paper of the
    // sheet before it. The extra data below is reset instead.
    if (sheet && sheet->StreamExists(kPaperInfo)) {
      std::unique_ptr<TPaperInfo> paper = ReadResource<TPaperInfo>(*sheet, kPaperInfo);
      SetPaperInternal(paper.get());
    }
    if (sheet && sheet->StreamExists(kPaperExtraInfo))
      FExPaperInfo->Assign(ReadResource<TExPaperInfo>(*sheet, kPaperExtraInfo).get());
    else
      FExPaperInfo = std::make_unique<TExPaperInfo>();
    if (sheet && sheet->StreamExists(kPaperImageInfo)) {
      FImagePaperInfo->Assign(ReadResource<TImagePaperInfo>(*sheet, kPaperImageInfo).get());
      if (sheet->StorageExists(kPaperImages)) {
        TDocStorage images(sheet.get(), false, kPaperImages);
        FImagePaperInfo->LoadImages(images);
      }
    } else {
      FImagePaperInfo->Clear();
    }
    if (sheet && sheet->StreamExists(kExtraVardelInfo))
      FExVardelInfo->Assign(ReadResource<TExVardelInfo>(*sheet, kExtraVardelInfo).get());
    else
      FExVardelInfo = std::make_unique<TExVardelInfo>();
  } catch (...) {
    FModified = modified;
    throw;
  }
  FModified = modified;
}

// ---- root streams ----

void TLabelData::WriteDataInfo() {
  TDataInfo& info = *FDataInfo;
  info.SetSheetCount(GetSheetCount());
  info.DataName = FDataName;
  info.CurrentSheetNo = FCurrentSheetNo;
  info.LastPrint = FLastPrint;
  info.LastSave = FLastSave;
  info.SheetMode = FSheetMode;
  info.DataVersion = FDataVersion;
  // Created once, owned by the carrier and reused by later saves.
  TProfileInfo* legacy = info.ProfileInfo();
  if (!legacy) {
    legacy = new TProfileInfo(&info);
    info.SetProfileInfo(legacy);
  }
  ProfileToLegacy(*FProfile, *legacy);
  // Named only while it is written.
  legacy->SetName("ProfileInfo");
  try {
    WriteResource(*FStorage, kDataInfo, &info);
  } catch (...) {
    legacy->SetName("");
    throw;
  }
  legacy->SetName("");
}

void TLabelData::ReadDataInfo() {
  auto info = std::make_unique<TDataInfo>();
  {
    TDocStream s(FStorage.get(), fmOpenRead, kDataInfo);
    ReadResHeader(s);
    ReadComponentFromStream(s, info.get());
  }
  FDataName = info->DataName;
  // A stored number outside the sheets is damage; the nearest sheet is taken.
  FCurrentSheetNo = std::clamp<int>(info->CurrentSheetNo, 0, std::max(0, GetSheetCount() - 1));
  FLastPrint = info->LastPrint;
  FLastSave = info->LastSave;
  FSheetMode = info->SheetMode;
  FDataVersion = info->DataVersion;
  FOpenTime = Now();
  FLegacyProfileRead = false;
  // Found by the name that WriteDataInfo gives it for the time of writing.
  auto* legacy = dynamic_cast<TProfileInfo*>(info->FindComponent("ProfileInfo"));
  info->SetProfileInfo(legacy);
  if (legacy) {
    legacy->EnsureFieldItems();
    ProfileFromLegacy(*legacy, *FProfile);
    legacy->SetName("");
    // Tells ReadProfile that FProfile is already filled and must not be reset.
    FLegacyProfileRead = true;
  }
  FDataInfo = std::move(info);
}

void TLabelData::WriteProfile() {
  TDocStream s(FStorage.get(), fmCreate, kProfileInfo2);
  FProfile->SaveToStream(s);
}

bool TLabelData::ReadProfile() {
  if (FStorage->StreamExists(kProfileInfo2)) {
    TDocStream s(FStorage.get(), fmOpenRead, kProfileInfo2);
    // LoadFromStream's result is inverted here: false from it means the short form.
    return !FProfile->LoadFromStream(s);
  }
  // A record in the older form, read with "DataInfo", stays.
  if (!FLegacyProfileRead) FProfile->InitFields();
  return false;
}
