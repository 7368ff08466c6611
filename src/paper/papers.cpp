/*
 * Keeps the paper database in two forms: decoded objects in FPapers and their records in a
 * temporary root storage, which reaches the database file only through Save. A change to a paper
 * goes to its record first and then to the object, so the two stay in step. TPapersV2 puts the
 * update state, the maker and group lists and the extra-record stores on the same root storage, so
 * they are saved and put back with it. A merge saves the state, writes paper by paper, and
 * restores that state when something raises.
 */
#include "paper/papers.h"

#include <algorithm>

#include "base/path_utils.h"
#include "platform/classes/filer.h"
#include "platform/rtl/file_utils.h"

VN_PUBLISHED(TPaperUpdate) {
  p.Integer("PPRNo", &TPaperUpdate::PPRNo, &TPaperUpdate::SetPPRNo);
  p.Date("LastUpdate", &TPaperUpdate::LastUpdate, &TPaperUpdate::SetLastUpdate);
}

namespace {

const char kPurposeList[] = "PurposeList\\PurposeList";
const char kUpdateInfo[] = "UpdateInfo\\UpdateInfo";
const char kGlobalInfo[] = "GlobalInfo";

using vn::paper::ClonePaper;
using vn::paper::ReadAll;

void WriteStream(TDocStorage& Storage, const AnsiString& Path, TMemoryStream& Data) {
  TDocStream s(&Storage, fmCreate, Path);
  if (Data.Size() > 0) s.WriteBuffer(Data.Memory(), static_cast<int32_t>(Data.Size()));
}

using vn::paper::ReadTyped;

}  // namespace

void TPaperUpdate::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TPaperUpdate*>(Source);
  if (!src) {
    TComponent::Assign(Source);
    return;
  }
  FPPRNo = src->FPPRNo;
  FLastUpdate = src->FLastUpdate;
}

// ---- TPapers ----

TPapers::TPapers(const AnsiString& FileName, bool ReadOnly, bool)
    : FFileName(FileName),
      FReadOnly(ReadOnly),
      FRoot(std::make_unique<TTemporaryStorage>()),
      FPurposeList(std::make_unique<TPurposeList>()) {
  if (FileExists(FileName)) FRoot->LoadFromFile(FileName);
  if (FRoot->StreamExists(kPurposeList)) {
    TDocStream s(FRoot.get(), fmOpenRead, kPurposeList);
    FPurposeList->LoadFromStream(s);
  } else {
    FPurposeList->LoadDefaults();
  }
  FPaperStorage = std::make_unique<TDocStorage>(FRoot.get(), true, "Papers");
  ReadPapers();
}

TPapers::~TPapers() {
  if (!FReadOnly && HasChanged()) {
    try {
      Save();
    } catch (...) {
      // Nowhere to report it from here; the old file is still whole.
    }
  }
  FPaperStorage.reset();
}

void TPapers::ReadPapers() {
  TStringList names;
  FPaperStorage->GetStreamNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    TDocStream s(FPaperStorage.get(), fmOpenRead, names[i]);
    std::unique_ptr<TPaperInfo> paper = ReadTyped<TPaperInfo>(s, "paper");
    paper->PurposeList().Merge(FPurposeList.get());
    FPapers.push_back(TEntry{names[i], std::move(paper)});
  }
  SortPapers();
}

// Database order is the text order of the stream names, so a paper is moved by renaming its
// stream.
void TPapers::SortPapers() {
  std::stable_sort(FPapers.begin(), FPapers.end(),
                   [](const TEntry& a, const TEntry& b) { return a.StreamName < b.StreamName; });
}

// The highest number in use, not the count: with numbers 1, 2 and 5 the next paper gets 6, so gaps
// left by deletions cause no collision. An empty database gives 0, so numbering starts at 1.
uint32_t TPapers::LastNumber() const {
  uint32_t n = 0;
  for (const TEntry& e : FPapers) n = std::max(n, vn::paper::NameNumber(e.StreamName));
  return n;
}

TPaperInfo* TPapers::GetPaper(int Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FPapers[static_cast<size_t>(Index)].Paper.get();
}

const AnsiString& TPapers::GetStreamName(int Index) const {
  GetPaper(Index);
  return FPapers[static_cast<size_t>(Index)].StreamName;
}

// Gives each listed paper a number above the highest one, so the listed papers move to the end in
// the given order and the others stay before them. With A=1, B=2, C=3 and the list C, A, paper C
// becomes 4 and A becomes 5, which gives B, C, A. Fresh numbers also keep a rename from hitting a
// name still in use.
void TPapers::SetOrder(const TStrings& Value) {
  uint32_t n = LastNumber();
  try {
    for (int i = 0; i < Value.Count(); ++i) {
      const int index = IndexOfPaper(Value[i]);
      if (index < 0) throw Exception("Bad paper name");
      const AnsiString newName = vn::paper::NumberedName(++n);
      TEntry& e = FPapers[static_cast<size_t>(index)];
      FPaperStorage->MoveElement(e.StreamName, newName);
      e.StreamName = newName;
      FChanged = true;
    }
  } catch (...) {
    // Papers renamed before the bad name keep their new streams, so the vector has to be sorted to
    // match them on failure too.
    SortPapers();
    throw;
  }
  SortPapers();
}

void TPapers::GetGroupNames(TStrings& Strings) const {
  for (const TEntry& e : FPapers)
    if (Strings.IndexOf(e.Paper->GroupName()) < 0) Strings.Add(e.Paper->GroupName());
}

int TPapers::IndexOfPaper(const AnsiString& PaperName) const {
  for (size_t i = 0; i < FPapers.size(); ++i)
    if (FPapers[i].Paper->PaperName() == PaperName) return static_cast<int>(i);
  return -1;
}

void TPapers::DeletePaper(int Index) {
  GetPaper(Index);
  FPaperStorage->DeleteElement(FPapers[static_cast<size_t>(Index)].StreamName);
  FPapers.erase(FPapers.begin() + Index);
  FChanged = true;
}

// A known name keeps its stream and so its place; a new one gets the highest number plus one,
// which belongs at the end, so no sort is needed. Paper may be the database's own object, since
// its copy is made before the old entry is released.
void TPapers::StorePaper(const TPaperInfo* Paper) {
  if (!Paper) return;
  if (FPurposeList->Merge(&Paper->PurposeList())) WritePurposeList();
  const int index = IndexOfPaper(Paper->PaperName());
  const AnsiString name = index >= 0 ? FPapers[static_cast<size_t>(index)].StreamName
                                     : vn::paper::NumberedName(LastNumber() + 1);
  // The record is always portrait and carries its purposes; the caller's
  // object is left as it is.
  std::unique_ptr<TPaperInfo> record = ClonePaper(*Paper);
  record->SetLandscape(false);
  record->SetStorePurposes(true);
  // Serialized in memory first, so a failure there leaves the stored record as it was.
  TMemoryStream data;
  WriteComponentToStream(data, record.get());
  WriteStream(*FPaperStorage, name, data);
  std::unique_ptr<TPaperInfo> kept = ClonePaper(*Paper);
  if (index >= 0)
    FPapers[static_cast<size_t>(index)].Paper = std::move(kept);
  else
    FPapers.push_back(TEntry{name, std::move(kept)});
  FChanged = true;
}

void TPapers::SetPurposeList(const TPurposeList* Value) {
  if (!Value) return;
  FPurposeList->Assign(Value);
  WritePurposeList();
}

void TPapers::WritePurposeList() {
  TMemoryStream data;
  FPurposeList->SaveToStream(data);
  WriteStream(*FRoot, kPurposeList, data);
  FChanged = true;
}

// FChanged covers the paper methods and MarkChanged; the root's own flag covers streams written
// without it, such as the lists and the update state.
bool TPapers::HasChanged() const { return FChanged || FRoot->HasChanged(); }

void TPapers::Save() {
  if (FReadOnly) return;
  FRoot->SaveToFile(FFileName);
  // Reached only when SaveToFile did not raise, so a failed save leaves the database marked as
  // changed.
  FChanged = false;
}

// ---- saved states ----

struct TPapers::TState {
  // The root storage, copied into a temporary file.
  AnsiString StorageFile;
  bool RootChanged = false;
  bool Changed = false;
  std::vector<std::pair<AnsiString, std::unique_ptr<TPaperInfo>>> Papers;
  std::unique_ptr<TPurposeList> Purposes;
  // TPapersV2's own part.
  std::unique_ptr<TPaperUpdate> UpdateInfo;
  AnsiString Companies, Groups;

  TState() = default;
  TState(const TState&) = delete;
  ~TState() {
    if (!StorageFile.empty()) DeleteFile(StorageFile);
  }
};

std::shared_ptr<TPapers::TState> TPapers::SaveState() {
  auto state = std::make_shared<TState>();
  state->RootChanged = FRoot->HasChanged();
  state->Changed = FChanged;
  state->StorageFile = CreateTempFileName("pdb");
  FRoot->SaveToFile(state->StorageFile);
  // Saving a copy is no save of the database itself.
  if (state->RootChanged) FRoot->TakeSnapshot(true);
  // Cloned rather than read back from the file later, because an object may differ from its
  // record: StorePaper writes portrait but keeps the orientation it was given.
  for (const TEntry& e : FPapers) state->Papers.emplace_back(e.StreamName, ClonePaper(*e.Paper));
  state->Purposes = std::make_unique<TPurposeList>();
  state->Purposes->Assign(FPurposeList.get());
  return state;
}

// Pointers from GetPaper end here, as the objects are replaced by clones. State itself is not used
// up and can be restored again.
void TPapers::RestoreState(const TState& State) {
  // An open sub-storage would lend its old tree to every later open.
  FPaperStorage.reset();
  try {
    FRoot->LoadFromFile(State.StorageFile);
  } catch (...) {
    FPaperStorage = std::make_unique<TDocStorage>(FRoot.get(), true, "Papers");
    throw;
  }
  if (State.RootChanged) FRoot->TakeSnapshot(true);
  FPaperStorage = std::make_unique<TDocStorage>(FRoot.get(), true, "Papers");
  FPapers.clear();
  for (const auto& [name, paper] : State.Papers) FPapers.push_back(TEntry{name, ClonePaper(*paper)});
  FPurposeList->Assign(State.Purposes.get());
  FChanged = State.Changed;
}

// ---- TPapersV2 ----

TPapersV2::TPapersV2(const AnsiString& FileName, bool ReadOnly, bool UseFileCopy)
    : TPapers(FileName, ReadOnly, UseFileCopy) {
  GetUpdateInfo();
  ReadList("GroupList", FGroupList);
  ReadList("CompanyList", FCompanyList);
}

TPapersV2::~TPapersV2() {
  // The handlers write to the root storage through this object, so they are taken off before the
  // lists are destroyed.
  FGroupList.SetOnChange(nullptr);
  FCompanyList.SetOnChange(nullptr);
  // The stores hold sub-storages of the root, so they go before ~TPapers saves and frees it.
  FExtraInfos.clear();
}

void TPapersV2::ReadList(const AnsiString& Name, TStringList& List) {
  const AnsiString path = Name + "\\" + Name;
  if (Root().StreamExists(path)) {
    TDocStream s(&Root(), fmOpenRead, path);
    List.SetText(ReadAll(s));
  } else {
    WriteList(Name, List);
  }
  // Attached only after loading, so that filling the list does not write it back. The handler
  // refers to List itself, so List has to live as long as the handler is attached.
  List.SetOnChange([this, Name, &List](TObject*) { WriteList(Name, List); });
}

void TPapersV2::WriteList(const AnsiString& Name, const TStrings& List) {
  TMemoryStream data;
  List.SaveToStream(data);
  WriteStream(Root(), Name + "\\" + Name, data);
}

// The record is read once and cached. The reference holds until WriteUpdateInfo or RestoreState
// replaces the object.
const TPaperUpdate& TPapersV2::GetUpdateInfo() {
  if (!FUpdateInfo) {
    if (Root().StreamExists(kUpdateInfo)) {
      TDocStream s(&Root(), fmOpenRead, kUpdateInfo);
      FUpdateInfo = ReadTyped<TPaperUpdate>(s, "paper update state");
    } else {
      TPaperUpdate fresh;
      WriteUpdateInfo(&fresh);
    }
  }
  return *FUpdateInfo;
}

void TPapersV2::WriteUpdateInfo(const TPaperUpdate* Info) {
  if (!Info) return;
  TMemoryStream data;
  WriteComponentToStream(data, const_cast<TPaperUpdate*>(Info));
  WriteStream(Root(), kUpdateInfo, data);
  // Info may be the cached object itself, so it is copied before FUpdateInfo lets the old one go.
  auto copy = std::make_unique<TPaperUpdate>();
  copy->Assign(Info);
  FUpdateInfo = std::move(copy);
}

void TPapersV2::ReadGlobalInfo(const AnsiString& Name, TStrings& Strings) {
  const AnsiString path = AnsiString(kGlobalInfo) + "\\" + Name;
  if (!Root().StreamExists(path)) return;
  TDocStream s(&Root(), fmOpenRead, path);
  Strings.SetText(ReadAll(s));
}

std::shared_ptr<TPapers::TState> TPapersV2::SaveState() {
  std::shared_ptr<TState> state = TPapers::SaveState();
  state->UpdateInfo = std::make_unique<TPaperUpdate>();
  state->UpdateInfo->Assign(&GetUpdateInfo());
  state->Companies = FCompanyList.Text();
  state->Groups = FGroupList.Text();
  return state;
}

// The stores are closed before the root is reloaded and opened again on the new tree afterwards,
// also when the reload fails, so that later calls find them open.
void TPapersV2::RestoreState(const TState& State) {
  const auto reopen = [this] {
    for (auto& store : FExtraInfos) store->Open(std::make_unique<TDocStorage>(&Root(), true, store->Name()));
  };
  for (auto& store : FExtraInfos) store->Close();
  try {
    TPapers::RestoreState(State);
  } catch (...) {
    reopen();
    throw;
  }
  if (State.UpdateInfo) {
    auto info = std::make_unique<TPaperUpdate>();
    info->Assign(State.UpdateInfo.get());
    FUpdateInfo = std::move(info);
  }
  // The storage holds the lists already; their change events stay quiet.
  for (auto [list, text] : {std::pair{&FCompanyList, &State.Companies}, std::pair{&FGroupList, &State.Groups}}) {
    TNotifyEvent handler = list->OnChange();
    list->SetOnChange(nullptr);
    list->SetText(*text);
    list->SetOnChange(handler);
  }
  reopen();
}

void TPapersV2::DeletePaper(int Index) {
  // A copy, not a reference: the paper it comes from is destroyed below. GetPaper also checks the
  // index before any extra record is deleted.
  const AnsiString name = GetPaper(Index)->PaperName();
  for (auto& store : FExtraInfos) store->DeleteInfo(name);
  TPapers::DeletePaper(Index);
}

void TPapersV2::AddExtraInfo(std::unique_ptr<TExtraInfoBase> Store) {
  if (!Store) return;
  Store->Open(std::make_unique<TDocStorage>(&Root(), true, Store->Name()));
  FExtraInfos.push_back(std::move(Store));
}

void TPapersV2::AddStandardExtraInfos() {
  AddExtraInfo(std::make_unique<TExInfoBase>("ExtraInfos"));
  AddExtraInfo(std::make_unique<TImageInfoBase>("PaperImages"));
  AddExtraInfo(std::make_unique<TExInfoBase>("ExtraVardelInfo"));
}

TExtraInfoBase* TPapersV2::FindExtraInfo(const AnsiString& StoreName) const {
  for (const auto& store : FExtraInfos)
    if (store->Name() == StoreName) return store.get();
  return nullptr;
}

std::unique_ptr<TExtraPaperInfo> TPapersV2::GetExtraPaperInfo(const AnsiString& StoreName,
                                                              const AnsiString& PaperName) const {
  TExtraInfoBase* store = FindExtraInfo(StoreName);
  if (!store || PaperName.empty()) return nullptr;
  return store->FindInfo(PaperName);
}

void TPapersV2::StoreExtraPaperInfo(const AnsiString& StoreName, const TExtraPaperInfo* Info) {
  TExtraInfoBase* store = FindExtraInfo(StoreName);
  if (!Info || Info->PaperName().empty() || !store) return;
  store->StoreInfo(Info);
  MarkChanged();
}

// ---- merging ----

namespace {
void MergeInto(TPapersV2& Target, TPapersV2& Source, const TMergeProgress& OnProgress, TStrings* KeptUserPapers) {
  const int count = Source.GetCount();
  for (int i = 0; i < count; ++i) {
    // Reported before the work and for skipped papers too, so three papers give 1/3, 2/3, 3/3; an
    // empty source gives no call.
    if (OnProgress) OnProgress(i + 1, count);
    const TPaperInfo* paper = Source.GetPaper(i);
    // ReadOnly marks a system paper; user papers in Source are not taken over.
    if (!paper->ReadOnly()) continue;
    const AnsiString& name = paper->PaperName();
    const int existing = Target.IndexOfPaper(name);
    // Of the system papers in Source, one with an unknown name is added, one that is a system
    // paper in Target is replaced in its place, and one that meets a user paper is left out.
    // Papers that only Target has stay untouched.
    if (existing >= 0 && !Target.GetPaper(existing)->ReadOnly()) {
      // The user's own paper of that name stays, with its records.
      if (KeptUserPapers) KeptUserPapers->Add(name);
      continue;
    }
    Target.StorePaper(paper);
    for (int s = 0; s < Source.ExtraInfoCount(); ++s) {
      TExtraInfoBase* from = Source.ExtraInfo(s);
      TExtraInfoBase* to = Target.FindExtraInfo(from->Name());
      if (!to) continue;
      // A paper without a record in Source keeps the record Target may already have.
      if (std::unique_ptr<TExtraPaperInfo> record = from->FindInfo(name)) to->StoreInfo(record.get());
    }
  }
  TPaperUpdate update;
  update.Assign(&Target.GetUpdateInfo());
  update.SetPPRNo(Source.GetUpdateInfo().PPRNo());
  // The moment of the merge, not the date of the release; only the number comes from Source.
  update.SetLastUpdate(Now());
  Target.WriteUpdateInfo(&update);
  Target.GetCompanyList().Assign(Source.GetCompanyList());
  Target.GetGroupList().Assign(Source.GetGroupList());
  if (Source.Root().StorageExists(kGlobalInfo)) {
    TDocStorage from(&Source.Root(), false, kGlobalInfo);
    TDocStorage to(&Target.Root(), true, kGlobalInfo);
    from.CopyTo(&to);
  }
  Target.MarkChanged();
}
}  // namespace

// An exception from OnProgress also ends the merge and restores Target, but names already added to
// KeptUserPapers stay there. Success changes the working storage only; the database file is
// written by a later Save.
void MergeSystemPapers(TPapersV2& Target, TPapersV2& Source, const TMergeProgress& OnProgress,
                       TStrings* KeptUserPapers) {
  const std::shared_ptr<TPapers::TState> saved = Target.SaveState();
  try {
    MergeInto(Target, Source, OnProgress, KeptUserPapers);
  } catch (...) {
    Target.RestoreState(*saved);
    throw;
  }
}
