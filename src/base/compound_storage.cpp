#include "base/compound_storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/path_utils.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"

namespace {

constexpr uint32_t kCreateStg = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;  // $1012
constexpr uint32_t kReadStg = STGM_READ | STGM_SHARE_EXCLUSIVE;                       // $10

std::vector<AnsiString> Items(const AnsiString& path) {
  if (path.empty()) return {};
  return vn::storage::SplitElementPath(path);
}

AnsiString Join(const std::vector<AnsiString>& items, size_t count) {
  AnsiString out;
  for (size_t i = 0; i < count; ++i) out += (i ? "\\" : "") + items[i];
  return out;
}

// "\"-rooted path of the folder of full, and its last name.
AnsiString SplitLast(const AnsiString& full, AnsiString& last) {
  std::vector<AnsiString> items = Items(full);
  last = items.empty() ? AnsiString() : items.back();
  return "\\" + Join(items, items.empty() ? 0 : items.size() - 1);
}

}  // namespace

uint32_t FileModeToStgMode(uint16_t mode) {
  if (mode == fmCreate) return kCreateStg;
  uint32_t access = std::min<uint32_t>(mode & 3, STGM_READWRITE);
  switch ((mode >> 4) & 0xF) {
    case 2: return access | STGM_SHARE_DENY_WRITE;
    case 3: return access | STGM_SHARE_DENY_READ;
    case 4: return access | STGM_SHARE_DENY_NONE;
    default: return access | STGM_SHARE_EXCLUSIVE;
  }
}

// ---- TDocStorage ----

TDocStorage::TDocStorage(TDocStorage* Parent, bool ACreate, const AnsiString& Path) {
  if (!Parent) return;
  TRootStorage* root = Parent->FRoot;
  FPath = Parent->Resolve(Path);
  std::vector<AnsiString> items = Items(FPath);
  size_t done = 0;
  HRESULT hr = Parent->OpenChain(items, root->Mode(), FChain, done);
  if (hr == STG_E_FILENOTFOUND && ACreate) {
    hr = S_OK;
    try {
      for (; done < items.size(); ++done) FChain.push_back(FChain.back()->CreateStorage(items[done], kCreateStg));
    } catch (const EOleSysError& e) {
      hr = e.ErrorCode();
    }
  }
  if (FAILED(hr)) vn::storage::RaiseStg(hr, FPath);
  FRoot = root;
  FRoot->FOpenStorages.push_back(this);
}

TDocStorage::~TDocStorage() {
  if (FRoot && FRoot != this) {
    auto& open = FRoot->FOpenStorages;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
  }
}

AnsiString TDocStorage::Resolve(const AnsiString& Path) const { return ResolvePath(Path, FPath, ElementDelim); }

HRESULT TDocStorage::OpenChain(const std::vector<AnsiString>& items, uint32_t mode,
                               std::vector<IStoragePtr>& chain, size_t& done) const {
  chain.assign(1, FRoot->FChain.front());
  // A sub-storage opens only once: share the longest open prefix.
  const TDocStorage* best = nullptr;
  size_t bestCount = 0;
  for (const TDocStorage* s : FRoot->FOpenStorages) {
    std::vector<AnsiString> its = Items(s->FPath);
    size_t n = 0;
    while (n < its.size() && n < items.size() && AnsiSameText(its[n], items[n])) ++n;
    if (n > bestCount) {
      best = s;
      bestCount = n;
    }
  }
  for (size_t i = 1; i <= bestCount; ++i) chain.push_back(best->FChain[i]);
  for (done = bestCount; done < items.size(); ++done) {
    try {
      IStorage& last = *chain.back();
      chain.push_back(mode & STGM_CREATE ? last.CreateStorage(items[done], mode)
                                         : last.OpenStorage(items[done], mode));
    } catch (const EOleSysError& e) {
      return e.ErrorCode();
    }
  }
  return S_OK;
}

bool TDocStorage::StreamExists(const AnsiString& Path) {
  try {
    std::vector<AnsiString> items = Items(Resolve(Path));
    if (items.empty()) return false;
    AnsiString last = items.back();
    items.pop_back();
    std::vector<IStoragePtr> chain;
    size_t done = 0;
    if (FAILED(OpenChain(items, kReadStg, chain, done))) return false;
    chain.back()->OpenStream(last, kReadStg);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TDocStorage::StorageExists(const AnsiString& Path) {
  try {
    std::vector<IStoragePtr> chain;
    size_t done = 0;
    return SUCCEEDED(OpenChain(Items(Resolve(Path)), kReadStg, chain, done));
  } catch (const Exception&) {
    return false;
  }
}

bool TDocStorage::DeleteElement(const AnsiString& Path) {
  AnsiString last;
  AnsiString folderPath = SplitLast(Resolve(Path), last);
  std::unique_ptr<TDocStorage> folder;
  try {
    folder = std::make_unique<TDocStorage>(this, false, folderPath);
    folder->Storage()->DestroyElement(last);
  } catch (const EStgFileNotFound&) {
    return false;
  }
  return true;
}

void TDocStorage::MoveElement(const AnsiString& OldPath, const AnsiString& NewPath) {
  AnsiString oldLast, newLast;
  AnsiString oldFolder = SplitLast(Resolve(OldPath), oldLast);
  AnsiString newFolder = SplitLast(Resolve(NewPath), newLast);
  TDocStorage from(this, false, oldFolder);
  TDocStorage to(this, false, newFolder);
  from.Storage()->MoveElementTo(oldLast, *to.Storage(), newLast, STGMOVE_MOVE);
}

void TDocStorage::CopyTo(TDocStorage* Dest) { Storage()->CopyTo(*Dest->Storage()); }

void TDocStorage::GetStorageNames(TStrings& List) {
  for (const STATSTG& e : Storage()->EnumElements())
    if (e.type == STGTY_STORAGE) List.Add(e.pwcsName);
}

void TDocStorage::GetStreamNames(TStrings& List) {
  for (const STATSTG& e : Storage()->EnumElements())
    if (e.type == STGTY_STREAM) List.Add(e.pwcsName);
}

// ---- TDocStream ----

TDocStream::TDocStream(TDocStorage* Storage, uint16_t Mode, const AnsiString& Path) {
  AnsiString last;
  AnsiString folder = SplitLast(Storage->Resolve(Path), last);
  FFolder = std::make_unique<TDocStorage>(Storage, Mode == fmCreate, folder);
  IStorage& s = *FFolder->Storage();
  SetStream(Mode == fmCreate ? s.CreateStream(last, kCreateStg) : s.OpenStream(last, FileModeToStgMode(Mode)));
}

void TDocStream::SetSize(int64_t Value) {
  SetPosition(Value);
  TOleStream::SetSize(Value);
}

// ---- roots ----

TRootStorage::TRootStorage() { FRoot = this; }

TRootStorage::TRootStorage(IStoragePtr Storage, uint16_t Mode) : TRootStorage() {
  if (Mode != fmCreate && (Mode & 3) == fmOpenWrite) Mode = uint16_t((Mode & ~3) | fmOpenReadWrite);
  FMode = FileModeToStgMode(Mode);
  SetRootStorage(std::move(Storage));
}

TRootStorage::~TRootStorage() {
  // Objects freed after their root must not reach back into it.
  for (TDocStorage* s : FOpenStorages) s->FRoot = nullptr;
}

void TRootStorage::SetRootStorage(IStoragePtr Value) {
  FChain.assign(1, std::move(Value));
  TakeSnapshot();
}

bool TRootStorage::HasChanged() { return FChain.empty() || FSnapshot != FChain.front()->ChangeCount(); }

void TRootStorage::TakeSnapshot(bool Clear) {
  FSnapshot = Clear || FChain.empty() ? ~uint64_t(0) : FChain.front()->ChangeCount();
}

TDateTime TRootStorage::GetModifiedTime() {
  if (FChain.empty()) return 0;
  return FileTimeToLocalDateTime(FChain.front()->Stat(STATFLAG_NONAME).mtime);
}

TFileStorage::TFileStorage(const AnsiString& FileName, uint16_t Mode) {
  if (Mode == fmCreate) {
    FMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    SetRootStorage(StgCreateDocfile(FileName, kCreateStg));
  } else {
    if ((Mode & 3) == fmOpenWrite) Mode = uint16_t((Mode & ~3) | fmOpenReadWrite);
    FMode = FileModeToStgMode(Mode);
    SetRootStorage(StgOpenStorage(FileName, FMode));
  }
}

TTemporaryStorage::TTemporaryStorage() {
  FMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  SetRootStorage(CreateTempFile());
}

IStoragePtr TTemporaryStorage::CreateTempFile() {
  AnsiString name = CreateTempFileName("mtf");
  try {
    return StgCreateDocfile(name, kCreateStg | STGM_DELETEONRELEASE);
  } catch (...) {
    ::unlink(vn::SysPath(name).c_str());
    throw;
  }
}

void TTemporaryStorage::LoadFromFile(const AnsiString& FileName) {
  IStoragePtr source = StgOpenStorage(FileName, kReadStg);
  IStoragePtr fresh = CreateTempFile();
  source->CopyTo(*fresh);
  SetRootStorage(std::move(fresh));
}

void TTemporaryStorage::SaveToFile(const AnsiString& FileName) {
  static std::atomic<unsigned> serial{0};
  AnsiString temp;
  do {
    temp = FileName + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
  } while (FileExists(temp));
  const std::string target = vn::SysPath(FileName), sysTemp = vn::SysPath(temp);
  try {
    {
      IStoragePtr out = StgCreateDocfile(temp, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
      Storage()->CopyTo(*out);
      out->Commit();
    }
    // The new file takes the old one's permission bits, then its place; the
    // rename reaches the disk with the folder.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
      (void)::chmod(sysTemp.c_str(), old.st_mode & 07777);
    if (int err = vn::CommitReplacement(sysTemp, target))
      vn::storage::RaiseStgErrno(err, STG_E_WRITEFAULT, FileName);
  } catch (...) {
    ::unlink(sysTemp.c_str());
    throw;
  }
  TakeSnapshot();
}

// ---- name lists ----

TDocNameList::TDocNameList(TDocStorage* Storage, const AnsiString& Path) {
  std::vector<AnsiString> items = Items(Storage->Resolve(Path));
  FPrefix = items.empty() ? AnsiString() : items.back();
  uint32_t access = Storage->Root()->Mode() & 3;
  uint16_t mode = access == STGM_READ ? fmOpenRead : Storage->StreamExists(Path) ? fmOpenReadWrite : fmCreate;
  FStream = std::make_unique<TDocStream>(Storage, mode, Path);
  if (FStream->Size() > 0) {
    FStream->SetPosition(0);
    LoadFromStream(*FStream);
  }
}

int TDocNameList::AddNewName() {
  BeginUpdate();
  int index = -1;
  try {
    index = Add(FPrefix + std::to_string(FCounter));
    ++FCounter;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return index;
}

AnsiString TDocNameList::GetElementPath(int Index) const {
  const AnsiString& folder = FStream->Folder()->Path();
  return folder.empty() ? Strings(Index) : folder + "\\" + Strings(Index);
}

void TDocNameList::DeleteElement(int Index) { Folder()->DeleteElement(Strings(Index)); }

void TDocNameList::LoadFromStream(TStream& stream) {
  FLoading = true;
  try {
    FCounter = 0;
    if (stream.Size() - stream.Position() > 0) stream.ReadBuffer(&FCounter, 4);
    TStringList::LoadFromStream(stream);
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
}

void TDocNameList::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(&FCounter, 4);
  TStringList::SaveToStream(stream);
}

void TDocNameList::Changed() {
  if (UpdateCount() == 0 && !FLoading && FStream) {
    FStream->SetSize(0);
    SaveToStream(*FStream);
  }
  TStringList::Changed();
}

std::unique_ptr<TDocStream> TDocStreamList::OpenStream(int Index, uint16_t Mode) {
  return std::make_unique<TDocStream>(Folder(), Mode, Strings(Index));
}

bool TDocStreamList::StreamExists(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  return Folder()->StreamExists(Strings(Index));
}

void TDocStreamList::DeleteStream(int Index) {
  Folder()->DeleteElement(Strings(Index));
  Delete(Index);
}

std::unique_ptr<TDocStorage> TDocStorageList::OpenStorage(int Index, bool ACreate) {
  return std::make_unique<TDocStorage>(Folder(), ACreate, Strings(Index));
}

void TDocStorageList::DeleteStorage(int Index) {
  Folder()->DeleteElement(Strings(Index));
  Delete(Index);
}

// ---- global memory ----

struct TGlobalBlock {
  std::vector<uint8_t> bytes;
  int locks = 0;
};

HGLOBAL GlobalAlloc(uint32_t, size_t size) {
  auto* b = new TGlobalBlock;
  b->bytes.resize(size);
  return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t size, uint32_t) {
  if (!block) return nullptr;
  block->bytes.resize(size);
  return block;
}

size_t GlobalSize(HGLOBAL block) { return block ? block->bytes.size() : 0; }

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

bool GlobalUnlock(HGLOBAL block) { return block && block->locks > 0 && --block->locks > 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}

TGMEMStream::TGMEMStream() : FBlock(GlobalAlloc(GMEM_MOVEABLE, 0)) {}

TGMEMStream::TGMEMStream(HGLOBAL Handle) : FBlock(Handle), FAttached(true) {
  SetPointer(GlobalLock(Handle), int64_t(GlobalSize(Handle)));
}

TGMEMStream::~TGMEMStream() {
  if (FAttached)
    GlobalUnlock(FBlock);
  else
    GlobalFree(FBlock);
}

void TGMEMStream::SetSize(int64_t Value) {
  if (Value < 0) throw EGMEMStream("Invalid stream size");
  if (uint64_t(Value) > GlobalSize(FBlock)) {
    if (FAttached) throw EGMEMStream("should not realloc Global Handle");
    GlobalReAlloc(FBlock, size_t(Value), GMEM_MOVEABLE);
  }
  SetPointer(FBlock->bytes.data(), Value);
  if (FPosition > Value) FPosition = Value;
}

int32_t TGMEMStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int64_t end = FPosition + count;
  if (end > FSize) SetSize(end);
  std::memcpy(FMemory + FPosition, buffer, size_t(count));
  FPosition = end;
  return count;
}

HGLOBAL TGMEMStream::DetachHandle() {
  const size_t size = size_t(FSize);
  HGLOBAL block = FBlock;
  if (FAttached) GlobalUnlock(block);
  FAttached = false;
  FBlock = GlobalAlloc(GMEM_MOVEABLE, 0);
  SetPointer(nullptr, 0);
  FPosition = 0;
  return GlobalReAlloc(block, size, GMEM_MOVEABLE);
}
