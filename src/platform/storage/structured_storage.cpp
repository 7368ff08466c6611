#include "platform/storage/structured_storage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/storage/compound_file.h"

using vn::storage::CompoundFile;
using vn::storage::Node;

namespace {

constexpr uint64_t kMaxV3Stream = 0xFFFFFFFFull;

bool WantsWrite(uint32_t mode) { return (mode & 3) != STGM_READ; }

bool IsWithin(const Node* n, const Node* ancestor) {
  for (; n; n = n->parent)
    if (n == ancestor) return true;
  return false;
}

STATSTG StatOf(const Node& n, uint32_t flags) {
  STATSTG s;
  if (!(flags & STATFLAG_NONAME)) s.pwcsName = vn::WideToSjis(n.name);
  s.type = n.type;
  s.cbSize = n.type == STGTY_STREAM ? n.size : 0;
  s.mtime = FILETIME::FromValue(n.mtime);
  s.ctime = FILETIME::FromValue(n.ctime);
  s.clsid = n.clsid;
  s.grfStateBits = n.stateBits;
  return s;
}

// Removes the child of folder named name so that a new one can take its place.
void ReplaceSlot(CompoundFile& file, Node& folder, const WideString& name) {
  int i = folder.Find(name);
  if (i < 0) return;
  Node& old = *folder.children[size_t(i)];
  if (old.AnyOpen()) vn::storage::RaiseStg(STG_E_ACCESSDENIED, vn::WideToSjis(name));
  file.DestroyElement(folder, old);
}

// Copies src (of srcFile) into folder under name; storages merge into a
// storage of the same name, anything else there is replaced.
void CopyElement(CompoundFile& srcFile, const Node& src, CompoundFile& dstFile, Node& folder,
                 const WideString& name) {
  int i = folder.Find(name);
  Node* target = nullptr;
  if (i >= 0 && src.IsStorage() && folder.children[size_t(i)]->IsStorage()) {
    target = folder.children[size_t(i)].get();
  } else {
    ReplaceSlot(dstFile, folder, name);
    auto n = dstFile.AddElement(folder, name, src.IsStorage() ? STGTY_STORAGE : STGTY_STREAM);
    if (!src.IsStorage()) {
      dstFile.MutableContent(*n) = srcFile.LoadContent(src);
      n->size = src.size;
      // Copies of whole files stay within the memory of their largest stream.
      dstFile.Released(*n);
    }
    target = n.get();
  }
  if (src.IsStorage()) {
    target->stateBits = src.stateBits;
    dstFile.SetClass(*target, src.clsid);
    std::vector<std::shared_ptr<Node>> kids = src.children;  // src may be folder's sibling
    for (auto& c : kids) CopyElement(srcFile, *c, dstFile, *target, c->name);
  }
  dstFile.Touch(&folder);
}

}  // namespace

// ---- IStorage ----

IStorage::IStorage(std::shared_ptr<CompoundFile> file, std::shared_ptr<Node> node, uint32_t mode)
    : FFile(std::move(file)), FNode(std::move(node)), FMode(mode) {
  ++FNode->openCount;
}

IStorage::~IStorage() { --FNode->openCount; }

void IStorage::CheckWritable() const {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
  if (!FFile->Writable() || !WantsWrite(FMode)) vn::storage::RaiseStg(STG_E_ACCESSDENIED, "read-only storage");
}

std::shared_ptr<Node> IStorage::Resolve(const AnsiString& path, AnsiString& last) {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
  std::shared_ptr<Node> folder = FNode;
  std::vector<AnsiString> parts = vn::storage::SplitElementPath(path);
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    int i = folder->Find(vn::storage::CheckElementName(parts[k]));
    if (i < 0 || !folder->children[size_t(i)]->IsStorage()) vn::storage::RaiseStg(STG_E_PATHNOTFOUND, path);
    folder = folder->children[size_t(i)];
  }
  last = parts.back();
  return folder;
}

std::vector<AnsiString> vn::storage::SplitElementPath(const AnsiString& path) {
  std::vector<AnsiString> parts(1);
  for (size_t i = 0; i < path.size(); ++i) {
    auto c = uint8_t(path[i]);
    if (c == '\\') {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(char(c));
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < path.size())
      parts.back().push_back(path[++i]);
  }
  return parts;
}

std::shared_ptr<Node> IStorage::AddElement(const AnsiString& path, uint32_t mode, uint32_t type) {
  AnsiString last;
  auto folder = Resolve(path, last);
  WideString name = vn::storage::CheckElementName(last);
  CheckWritable();
  int i = folder->Find(name);
  if (i >= 0) {
    if (!(mode & STGM_CREATE)) vn::storage::RaiseStg(STG_E_FILEALREADYEXISTS, path);
    auto& old = folder->children[size_t(i)];
    // A stream replaced by a stream keeps its entry and place in the file,
    // so rewriting a record costs only its content.
    if (type == STGTY_STREAM && !old->IsStorage() && !old->AnyOpen()) {
      FFile->EmptyStream(*old, name);
      return old;
    }
    ReplaceSlot(*FFile, *folder, name);
  }
  return FFile->AddElement(*folder, name, type);
}

std::shared_ptr<Node> IStorage::FindElement(const AnsiString& path, uint32_t mode, bool storage) {
  AnsiString last;
  auto folder = Resolve(path, last);
  int i = folder->Find(vn::storage::CheckElementName(last));
  if (i < 0 || folder->children[size_t(i)]->IsStorage() != storage)
    vn::storage::RaiseStg(STG_E_FILENOTFOUND, path);
  auto& n = folder->children[size_t(i)];
  if (WantsWrite(mode)) CheckWritable();
  if (n->openCount > 0) vn::storage::RaiseStg(STG_E_ACCESSDENIED, path);
  return n;
}

IStreamPtr IStorage::CreateStream(const AnsiString& path, uint32_t mode) {
  return std::make_shared<IStream>(FFile, AddElement(path, mode, STGTY_STREAM), mode | STGM_READWRITE);
}

IStreamPtr IStorage::OpenStream(const AnsiString& path, uint32_t mode) {
  return std::make_shared<IStream>(FFile, FindElement(path, mode, false), mode);
}

IStoragePtr IStorage::CreateStorage(const AnsiString& path, uint32_t mode) {
  return std::make_shared<IStorage>(FFile, AddElement(path, mode, STGTY_STORAGE), mode | STGM_READWRITE);
}

IStoragePtr IStorage::OpenStorage(const AnsiString& path, uint32_t mode) {
  return std::make_shared<IStorage>(FFile, FindElement(path, mode, true), WantsWrite(FMode) ? mode : mode & ~3u);
}

void IStorage::DestroyElement(const AnsiString& name) {
  AnsiString last;
  auto folder = Resolve(name, last);
  WideString w = vn::storage::CheckElementName(last);
  CheckWritable();
  if (folder->Find(w) < 0) vn::storage::RaiseStg(STG_E_FILENOTFOUND, name);
  ReplaceSlot(*FFile, *folder, w);
}

void IStorage::RenameElement(const AnsiString& oldName, const AnsiString& newName) {
  WideString from = vn::storage::CheckElementName(oldName);
  WideString to = vn::storage::CheckElementName(newName);
  CheckWritable();
  int i = FNode->Find(from);
  if (i < 0) vn::storage::RaiseStg(STG_E_FILENOTFOUND, oldName);
  int j = FNode->Find(to);
  if (j >= 0 && j != i) vn::storage::RaiseStg(STG_E_FILEALREADYEXISTS, newName);
  auto n = FNode->children[size_t(i)];
  if (n->AnyOpen()) vn::storage::RaiseStg(STG_E_ACCESSDENIED, oldName);
  FFile->MoveElement(*n, *FNode, to);
}

void IStorage::MoveElementTo(const AnsiString& name, IStorage& dest, const AnsiString& newName, uint32_t flags) {
  WideString from = vn::storage::CheckElementName(name);
  WideString to = vn::storage::CheckElementName(newName);
  if (flags == STGMOVE_MOVE) CheckWritable();
  dest.CheckWritable();
  int i = FNode->Find(from);
  if (i < 0) vn::storage::RaiseStg(STG_E_FILENOTFOUND, name);
  auto n = FNode->children[size_t(i)];
  if (flags == STGMOVE_MOVE && n->AnyOpen()) vn::storage::RaiseStg(STG_E_ACCESSDENIED, name);
  if (FFile == dest.FFile && IsWithin(dest.FNode.get(), n.get())) vn::storage::RaiseStg(STG_E_ACCESSDENIED, name);
  if (flags == STGMOVE_MOVE && FFile == dest.FFile) {
    if (dest.FNode == FNode && vn::storage::CompareElementNames(from, to) == 0) {
      RenameElement(name, newName);
      return;
    }
    ReplaceSlot(*FFile, *dest.FNode, to);
    FFile->MoveElement(*n, *dest.FNode, to);
    return;
  }
  CopyElement(*FFile, *n, *dest.FFile, *dest.FNode, to);
  if (flags == STGMOVE_MOVE) DestroyElement(name);
}

void IStorage::CopyTo(IStorage& dest) {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
  dest.CheckWritable();
  if (FFile == dest.FFile && IsWithin(dest.FNode.get(), FNode.get())) vn::storage::RaiseStg(STG_E_ACCESSDENIED);
  dest.FFile->SetClass(*dest.FNode, FNode->clsid);
  std::vector<std::shared_ptr<Node>> kids = FNode->children;
  for (auto& c : kids) CopyElement(*FFile, *c, *dest.FFile, *dest.FNode, c->name);
  dest.FFile->Touch(dest.FNode.get());
}

std::vector<STATSTG> IStorage::EnumElements() {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
  std::vector<STATSTG> out;
  out.reserve(FNode->children.size());
  for (auto& c : FNode->children) out.push_back(StatOf(*c, STATFLAG_DEFAULT));
  return out;
}

STATSTG IStorage::Stat(uint32_t flags) {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
  STATSTG s = StatOf(*FNode, flags);
  s.grfMode = FMode;
  return s;
}

void IStorage::SetClass(const CLSID& Value) {
  CheckWritable();
  FFile->SetClass(*FNode, Value);
}

void IStorage::Commit(uint32_t flags) {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
  FFile->Commit(FNode->type == STGTY_ROOT && (flags & STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE) == 0);
}

uint64_t IStorage::ChangeCount() const { return FFile->ChangeCount(); }

// ---- IStream ----

IStream::IStream(std::shared_ptr<CompoundFile> file, std::shared_ptr<Node> node, uint32_t mode)
    : FFile(std::move(file)), FNode(std::move(node)), FMode(mode) {
  ++FNode->openCount;
}

IStream::~IStream() {
  if (--FNode->openCount == 0) FFile->Released(*FNode);
}

void IStream::CheckLive() const {
  if (FNode->removed) vn::storage::RaiseStg(STG_E_REVERTED);
}

uint32_t IStream::Read(void* buffer, uint32_t count) {
  CheckLive();
  if (FPosition >= FNode->size || count == 0) return 0;
  uint32_t n = uint32_t(std::min<uint64_t>(count, FNode->size - FPosition));
  FFile->ReadContent(*FNode, FPosition, buffer, n);
  FPosition += n;
  return n;
}

uint32_t IStream::Write(const void* buffer, uint32_t count) {
  CheckLive();
  if (!FFile->Writable() || !WantsWrite(FMode)) vn::storage::RaiseStg(STG_E_ACCESSDENIED, "read-only stream");
  if (count == 0) return 0;
  uint64_t end = FPosition + count;
  if (end > kMaxV3Stream) vn::storage::RaiseStg(STG_E_MEDIUMFULL, "stream too large");
  auto& data = FFile->MutableContent(*FNode);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  try {
    if (FPosition == data.size()) {
      data.insert(data.end(), bytes, bytes + count);
    } else {
      if (end > data.size()) data.resize(size_t(end), 0);
      std::memcpy(data.data() + FPosition, bytes, count);
    }
  } catch (const std::bad_alloc&) {
    vn::storage::RaiseStg(STG_E_INSUFFICIENTMEMORY);
  }
  FNode->size = data.size();
  FPosition = end;
  FFile->Touch(nullptr);
  return count;
}

uint64_t IStream::Seek(int64_t offset, int origin) {
  CheckLive();
  int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(FPosition) : int64_t(FNode->size);
  if (origin < 0 || origin > 2) vn::storage::RaiseStg(STG_E_INVALIDFUNCTION, "bad seek origin");
  if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
    vn::storage::RaiseStg(STG_E_INVALIDFUNCTION, "seek before the start");
  FPosition = uint64_t(base + offset);
  return FPosition;
}

void IStream::SetSize(uint64_t Value) {
  CheckLive();
  if (!FFile->Writable() || !WantsWrite(FMode)) vn::storage::RaiseStg(STG_E_ACCESSDENIED, "read-only stream");
  if (Value > kMaxV3Stream) vn::storage::RaiseStg(STG_E_MEDIUMFULL, "stream too large");
  if (Value == FNode->size) return;
  auto& data = FFile->MutableContent(*FNode);
  try {
    data.resize(size_t(Value), 0);
  } catch (const std::bad_alloc&) {
    vn::storage::RaiseStg(STG_E_INSUFFICIENTMEMORY);
  }
  FNode->size = Value;
  FFile->Touch(nullptr);
}

STATSTG IStream::Stat(uint32_t flags) {
  CheckLive();
  STATSTG s = StatOf(*FNode, flags);
  s.grfMode = FMode;
  return s;
}

void IStream::Commit(uint32_t) {
  CheckLive();
  FFile->Commit(false);
}

// ---- files ----

IStoragePtr StgCreateDocfile(const AnsiString& fileName, uint32_t mode) {
  auto file = CompoundFile::Create(fileName, mode);
  return std::make_shared<IStorage>(file, file->Root(), mode | STGM_READWRITE);
}

IStoragePtr StgOpenStorage(const AnsiString& fileName, uint32_t mode) {
  auto file = CompoundFile::Open(fileName, mode);
  return std::make_shared<IStorage>(file, file->Root(), mode);
}

bool StgIsStorageFile(const AnsiString& fileName) {
  try {
    StgOpenStorage(fileName, STGM_READ | STGM_SHARE_DENY_NONE);
    return true;
  } catch (const EOleSysError&) {
    return false;
  }
}
