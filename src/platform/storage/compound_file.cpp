#include "platform/storage/compound_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/rtl/durable_save.h"
#include "platform/rtl/streams.h"
#include "platform/storage/compound_format.h"
#include "platform/storage/io_hook.h"
#include "platform/storage/sibling_tree.h"

namespace vn::storage {

using namespace format;

namespace {

constexpr int kMaxDepth = 1000;
constexpr uint64_t kWritebackStep = 4 << 20;

[[noreturn]] void Corrupt(const char* what) { RaiseStg(STG_E_INVALIDHEADER, what); }

char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
  if (c < 0x80) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
  return c;
}

uint64_t Ceil(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit; }

}  // namespace

WideString CheckElementName(const AnsiString& name) {
  WideString w = SjisToWide(name);
  if (w.empty() || w.size() > 31) RaiseStg(STG_E_INVALIDNAME, name);
  for (char16_t c : w)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!') RaiseStg(STG_E_INVALIDNAME, name);
  return w;
}

int CompareElementNames(const WideString& a, const WideString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

namespace {
std::atomic<uint64_t> gFixedFileTime{0};
}

void SetFixedFileTime(uint64_t Ticks) { gFixedFileTime = Ticks; }

uint64_t NowFileTime() {
  if (const uint64_t fixed = gFixedFileTime) return fixed;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return (uint64_t(ts.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(ts.tv_nsec) / 100;
}

// ---- Node ----

int Node::Find(const WideString& n, size_t* pos) const {
  auto it = std::lower_bound(children.begin(), children.end(), n,
                             [](const std::shared_ptr<Node>& c, const WideString& k) {
                               return CompareElementNames(c->name, k) < 0;
                             });
  if (pos) *pos = size_t(it - children.begin());
  if (it != children.end() && CompareElementNames((*it)->name, n) == 0) return int(it - children.begin());
  return -1;
}

bool Node::AnyOpen() const {
  if (openCount > 0) return true;
  for (auto& c : children)
    if (c->AnyOpen()) return true;
  return false;
}

// ---- opening and locking ----

namespace {

void Lock(int fd, const std::string& path, uint32_t mode, bool writable) {
  uint32_t share = mode & 0x70;
  int lock = writable ? LOCK_EX : (share == STGM_SHARE_DENY_NONE || share == STGM_SHARE_DENY_READ ? 0 : LOCK_SH);
  if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    RaiseStg(err == EWOULDBLOCK ? STG_E_LOCKVIOLATION : STG_E_ACCESSDENIED, path);
  }
}

int OpenLocked(const std::string& path, int flags, uint32_t mode, bool writable) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) RaiseStgErrno(errno, STG_E_FILENOTFOUND, path);
  Lock(fd, path, mode, writable);
  return fd;
}

}  // namespace

std::shared_ptr<CompoundFile> CompoundFile::Create(const AnsiString& fileName, uint32_t mode) {
  std::shared_ptr<CompoundFile> f(new CompoundFile());
  f->FDeleteOnRelease = (mode & STGM_DELETEONRELEASE) != 0;
  if (fileName.empty()) {
    if (!f->FDeleteOnRelease) RaiseStg(STG_E_INVALIDNAME, "no file name");
    std::string tmpl = (std::filesystem::temp_directory_path() / "vncfXXXXXX").string();
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) RaiseStgErrno(errno, STG_E_WRITEFAULT, tmpl);
    ::close(fd);
    f->FSysPath = tmpl;
  } else {
    f->FSysPath = SysPath(fileName);
  }
  struct stat st {};
  const bool exists = !fileName.empty() && ::stat(f->FSysPath.c_str(), &st) == 0;
  if (exists && !(mode & STGM_CREATE)) RaiseStg(STG_E_FILEALREADYEXISTS, fileName);
  f->FRoot = std::make_shared<Node>();
  f->FRoot->type = STGTY_ROOT;
  f->FRoot->name = u"Root Entry";
  f->FRoot->slot = 0;
  f->FWritable = true;
  f->FDirty = true;
  f->FSlots.assign(f->SectorSize() / sizeof(DirectoryEntry), nullptr);
  f->FSlots[0] = f->FRoot.get();
  for (uint32_t s = 1; s < f->FSlots.size(); ++s) f->FFreeSlots.insert(s);
  f->MarkSlot(0);
  if (exists && S_ISREG(st.st_mode) && !f->FDeleteOnRelease) {
    // Replacing a file: the old one stays, locked, until the new one is
    // committed beside it and renamed over it.
    f->FTargetLock = OpenLocked(f->FSysPath, O_RDWR, mode, true);
    f->FReplaceTarget = f->FSysPath;
    f->FHandle = CreateReplacementFile(f->FReplaceTarget, f->FSysPath);
    if (f->FHandle < 0) RaiseStgErrno(errno, STG_E_WRITEFAULT, fileName);
    ::flock(f->FHandle, LOCK_EX | LOCK_NB);
    return f;
  }
  f->FHandle = OpenLocked(f->FSysPath, O_RDWR | O_CREAT, mode, true);
  if (::ftruncate(f->FHandle, 0) != 0) RaiseStgErrno(errno, STG_E_WRITEFAULT, fileName);
  f->Commit();
  // The new name itself reaches the disk.
  if (!f->FDeleteOnRelease && !exists) SyncFolderOf(f->FSysPath);
  return f;
}

std::shared_ptr<CompoundFile> CompoundFile::Open(const AnsiString& fileName, uint32_t mode) {
  std::shared_ptr<CompoundFile> f(new CompoundFile());
  f->FSysPath = SysPath(fileName);
  f->FWritable = (mode & 3) != STGM_READ;
  f->FDeleteOnRelease = (mode & STGM_DELETEONRELEASE) != 0;
  f->FHandle = OpenLocked(f->FSysPath, f->FWritable ? O_RDWR : O_RDONLY, mode, f->FWritable);
  f->ReadStructure();
  return f;
}

CompoundFile::~CompoundFile() {
  if (FHandle >= 0) {
    if (FWritable && !FDeleteOnRelease && !FDead) {
      try {
        Commit();
      } catch (...) {
        // The committed state on disk stays intact; nothing to do here.
      }
    }
    ::close(FHandle);
    // A replacement never committed goes; the old file stays as it was.
    if ((FDeleteOnRelease || !FReplaceTarget.empty()) && !FSysPath.empty()) ::unlink(FSysPath.c_str());
  }
  if (FTargetLock >= 0) ::close(FTargetLock);
}

// ---- raw I/O ----

void CompoundFile::CheckAlive() const {
  if (FDead) RaiseStg(STG_E_WRITEFAULT, "the file was cut off by the test hook");
}

void CompoundFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = ::pread(FHandle, p, count, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseStgErrno(errno, STG_E_READFAULT, FSysPath);
    }
    if (n == 0) {  // a short last sector reads as zeros
      std::memset(p, 0, count);
      return;
    }
    p += n;
    offset += uint64_t(n);
    count -= size_t(n);
  }
}

void CompoundFile::WriteAt(uint64_t offset, const void* buffer, size_t count) {
  CheckAlive();
  IoHook* hook = IoHook::Current();
  if (hook && (hook->Watches(FSysPath) || hook->Watches(FReplaceTarget)) &&
      !hook->OnWrite(FSysPath, offset, buffer, count)) {
    FDead = true;
    CheckAlive();
  }
  auto* p = static_cast<const uint8_t*>(buffer);
  FUnsynced = true;
  FFileBytes = std::max(FFileBytes, offset + count);
  while (count > 0) {
    ssize_t n = ::pwrite(FHandle, p, count, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseStgErrno(errno, STG_E_WRITEFAULT, FSysPath);
    }
    if (n == 0) RaiseStg(STG_E_MEDIUMFULL, FSysPath);
    p += n;
    offset += uint64_t(n);
    count -= size_t(n);
    FUnstarted += uint64_t(n);
  }
  // Long writes start on their way to the disk while more follow, so that
  // the commit's flush has little left to wait for.
  if (FUnstarted >= kWritebackStep && !FDeleteOnRelease) {
    ::sync_file_range(FHandle, 0, 0, SYNC_FILE_RANGE_WRITE);
    FUnstarted = 0;
  }
}

void CompoundFile::Resize(uint64_t bytes) {
  CheckAlive();
  IoHook* hook = IoHook::Current();
  if (hook && (hook->Watches(FSysPath) || hook->Watches(FReplaceTarget))) hook->OnResize(FSysPath, bytes);
  if (::ftruncate(FHandle, off_t(bytes)) == 0) FFileBytes = bytes;
}

void CompoundFile::Sync() {
  CheckAlive();
  if (FUnsynced && !FDeleteOnRelease) {
    IoHook* hook = IoHook::Current();
    if (hook && (hook->Watches(FSysPath) || hook->Watches(FReplaceTarget))) hook->OnFlush(FSysPath);
    if (::fdatasync(FHandle) != 0) RaiseStgErrno(errno, STG_E_WRITEFAULT, FSysPath);
    FLastSync = std::chrono::steady_clock::now();
  }
  FUnsynced = false;
  // The last header written is on disk now: the states before it are gone.
  if (!FReserved.empty()) {
    for (uint32_t s : FReserved) FSectorState[s] &= uint8_t(~kReserved);
    FReserved.clear();
    FFreeHint = 0;
  }
}

// Writes data over the given chain, one call per run of adjacent sectors;
// the last sector may be short.
void CompoundFile::WriteRuns(const std::vector<uint32_t>& sectors, const uint8_t* data, size_t size) {
  const uint64_t ss = SectorSize();
  for (size_t k = 0; k < sectors.size();) {
    size_t run = 1;
    while (k + run < sectors.size() && sectors[k + run] == sectors[k] + run) ++run;
    uint64_t from = uint64_t(k) * ss;
    if (from >= size) break;
    WriteAt(SectorOffset(sectors[k]), data + from, size_t(std::min<uint64_t>(run * ss, size - from)));
    k += run;
  }
}

// ---- sector states ----

uint32_t CompoundFile::TakeSector(uint8_t state) {
  uint32_t s = FFreeHint;
  while (s < FSectorState.size() && FSectorState[s]) ++s;
  if (s >= kMaxRegSect) RaiseStg(STG_E_MEDIUMFULL, "compound file too large");
  if (s >= FSectorState.size()) FSectorState.resize(size_t(s) + 1, 0);
  FSectorState[s] = state;
  FFreeHint = s + 1;
  return s;
}

void CompoundFile::FreeSectors(const std::vector<uint32_t>& sectors, uint8_t state) {
  for (uint32_t s : sectors) {
    if (s >= FSectorState.size()) continue;
    FSectorState[s] &= uint8_t(~state);
    if (!FSectorState[s]) FFreeHint = std::min(FFreeHint, s);
  }
}

uint32_t CompoundFile::SectorEnd() const {
  size_t end = FSectorState.size();
  while (end > 0 && !FSectorState[end - 1]) --end;
  return uint32_t(end);
}

// ---- reading the structure ----

struct CompoundFile::Layout {
  uint64_t fileSize = 0;
  uint32_t sectorCount = 0;
  uint32_t perSector = 0;  // 32-bit entries in a sector
  FileHeader header{};
  std::vector<uint8_t> claimed;
  std::vector<uint32_t> fat;
  const std::vector<uint8_t>* directory = nullptr;
  uint32_t entryCount = 0;
  std::vector<uint8_t> miniClaimed;
  uint32_t miniCount = 0;

  void Claim(uint32_t s) {
    if (s >= sectorCount) Corrupt("sector beyond the end");
    if (claimed[s]) Corrupt("sector used twice");
    claimed[s] = 1;
  }
  // A whole chain of the FAT: every sector in range and used once, so no
  // cycle. need is the count its size asks for (~0: any).
  std::vector<uint32_t> Chain(uint32_t start, uint64_t need) {
    std::vector<uint32_t> out;
    for (uint32_t s = start; s != kEndOfChain;) {
      if (s >= fat.size()) Corrupt("sector beyond the FAT");
      Claim(s);
      out.push_back(s);
      s = fat[s];
    }
    if (need != ~uint64_t(0) && out.size() < need) Corrupt("chain shorter than its size");
    return out;
  }
  DirectoryEntry Entry(uint32_t id) const {
    DirectoryEntry e;
    std::memcpy(&e, directory->data() + size_t(id) * sizeof e, sizeof e);
    return e;
  }
};

void CompoundFile::ReadStructure() {
  Layout l;
  ReadHeader(l);
  ReadFat(l);
  ReadDirectory(l);
  ReadMiniFat(l);
  ReadTree(l);
  // What the header describes is the committed state; every sector it
  // claims stays untouched until a later header no longer needs it.
  FSectorState.assign(l.sectorCount, 0);
  for (uint32_t s = 0; s < l.sectorCount; ++s)
    if (l.claimed[s]) FSectorState[s] = kCommitted;
  FFat = std::move(l.fat);
  FMiniUsed = std::move(l.miniClaimed);
  FFileBytes = l.fileSize;
}

void CompoundFile::ReadHeader(Layout& l) {
  struct stat st {};
  if (::fstat(FHandle, &st) != 0) RaiseStgErrno(errno, STG_E_READFAULT, FSysPath);
  l.fileSize = uint64_t(st.st_size);
  if (l.fileSize < sizeof(FileHeader)) Corrupt("file shorter than a header");
  FileHeader& h = l.header;
  ReadAt(0, &h, sizeof h);
  if (std::memcmp(h.signature, kSignature, sizeof kSignature) != 0) Corrupt("bad signature");
  if (h.byteOrder != kByteOrderMark) Corrupt("bad byte order");
  if (!((h.majorVersion == 3 && h.sectorShift == 9) || (h.majorVersion == 4 && h.sectorShift == 12)))
    Corrupt("bad version");
  if (h.miniSectorShift != kMiniShift) Corrupt("bad mini sector size");
  if (h.miniStreamCutoff != kMiniCutoff) Corrupt("bad mini stream cutoff");
  FMajorVersion = h.majorVersion;
  FSectorShift = h.sectorShift;
  const uint32_t ss = SectorSize();
  l.perSector = ss / 4;
  uint64_t count = l.fileSize > ss ? Ceil(l.fileSize - ss, ss) : 0;
  if (count >= kMaxRegSect) Corrupt("file too large");
  l.sectorCount = uint32_t(count);
  l.claimed.assign(l.sectorCount, 0);
}

// The DIFAT names the FAT's own sectors: the first ones in the header, the
// rest in a chain of DIFAT sectors, each ending with the next one's number.
void CompoundFile::ReadFat(Layout& l) {
  const FileHeader& h = l.header;
  const uint32_t ss = SectorSize();
  if (h.fatSectorCount > l.sectorCount) Corrupt("FAT larger than the file");
  if (h.difatSectorCount > l.sectorCount) Corrupt("DIFAT larger than the file");
  std::vector<uint32_t> sector(l.perSector);
  FFatSectors.clear();
  FFatSectors.reserve(h.fatSectorCount);
  for (uint32_t i = 0; i < kHeaderDifatCount && FFatSectors.size() < h.fatSectorCount; ++i)
    FFatSectors.push_back(h.difat[i]);
  FDifatSectors.clear();
  uint32_t difat = h.firstDifatSector;
  while (FFatSectors.size() < h.fatSectorCount) {
    if (FDifatSectors.size() >= h.difatSectorCount) Corrupt("DIFAT too short");
    l.Claim(difat);
    FDifatSectors.push_back(difat);
    ReadAt(SectorOffset(difat), sector.data(), ss);
    for (uint32_t j = 0; j + 1 < l.perSector && FFatSectors.size() < h.fatSectorCount; ++j)
      FFatSectors.push_back(sector[j]);
    difat = sector[l.perSector - 1];
  }
  l.fat.clear();
  l.fat.reserve(size_t(h.fatSectorCount) * l.perSector);
  for (uint32_t s : FFatSectors) {
    l.Claim(s);
    ReadAt(SectorOffset(s), sector.data(), ss);
    l.fat.insert(l.fat.end(), sector.begin(), sector.end());
  }
}

void CompoundFile::ReadDirectory(Layout& l) {
  const uint32_t ss = SectorSize();
  FDirSectors = l.Chain(l.header.firstDirectorySector, ~uint64_t(0));
  if (FDirSectors.empty()) Corrupt("no directory");
  FDirectory.resize(FDirSectors.size() * ss);
  for (size_t i = 0; i < FDirSectors.size(); ++i)
    ReadAt(SectorOffset(FDirSectors[i]), FDirectory.data() + i * ss, ss);
  l.directory = &FDirectory;
  l.entryCount = uint32_t(FDirectory.size() / sizeof(DirectoryEntry));
}

void CompoundFile::ReadMiniFat(Layout& l) {
  const uint32_t ss = SectorSize();
  FMiniFatSectors.clear();
  if (l.header.firstMiniFatSector != kEndOfChain)
    FMiniFatSectors = l.Chain(l.header.firstMiniFatSector, ~uint64_t(0));
  FMiniFat.resize(FMiniFatSectors.size() * l.perSector);
  for (size_t i = 0; i < FMiniFatSectors.size(); ++i)
    ReadAt(SectorOffset(FMiniFatSectors[i]), FMiniFat.data() + i * l.perSector, ss);

  const DirectoryEntry root = l.Entry(0);
  if (root.type != STGTY_ROOT) Corrupt("no root entry");
  FMiniStreamSize = FMajorVersion == 3 ? root.size & 0xFFFFFFFFu : root.size;
  FMiniStream.clear();
  if (FMiniStreamSize > 0) FMiniStream = l.Chain(root.startSector, Ceil(FMiniStreamSize, ss));
  l.miniCount = uint32_t(std::min<uint64_t>(Ceil(FMiniStreamSize, kMiniSize), FMiniFat.size()));
  l.miniClaimed.assign(l.miniCount, 0);
}

// Walks the storages from the root without recursion: each entry may be
// reached only once, so a damaged tree cannot loop.
void CompoundFile::ReadTree(Layout& l) {
  const uint32_t ss = SectorSize();
  const uint32_t entryCount = l.entryCount;
  auto streamSize = [&](const DirectoryEntry& e) { return FMajorVersion == 3 ? e.size & 0xFFFFFFFFu : e.size; };
  auto miniChain = [&](uint32_t start, uint64_t need) {
    std::vector<uint32_t> out;
    for (uint32_t s = start; s != kEndOfChain;) {
      if (s >= l.miniCount) Corrupt("mini sector beyond the mini stream");
      if (l.miniClaimed[s]) Corrupt("mini sector used twice");
      l.miniClaimed[s] = 1;
      out.push_back(s);
      s = FMiniFat[s];
    }
    if (out.size() < need) Corrupt("mini chain shorter than its size");
    return out;
  };
  auto fill = [&](Node& n, const DirectoryEntry& e, uint32_t id) {
    if (e.nameBytes > 64 || (e.nameBytes & 1)) Corrupt("bad name length");
    n.name.clear();
    for (uint16_t i = 0; i + 2 <= e.nameBytes && e.name[i / 2]; i += 2) n.name.push_back(e.name[i / 2]);
    std::memcpy(n.clsid.data(), e.clsid, 16);
    n.stateBits = e.stateBits;
    n.ctime = e.ctime.Value();
    n.mtime = e.mtime.Value();
    n.slot = id;
    n.red = e.color == kRed;
  };

  FRoot = std::make_shared<Node>();
  fill(*FRoot, l.Entry(0), 0);
  FRoot->type = STGTY_ROOT;
  FSlots.assign(entryCount, nullptr);
  FSlots[0] = FRoot.get();
  std::vector<uint8_t> seen(entryCount, 0);
  seen[0] = 1;
  struct Work {
    Node* storage;
    int depth;
  };
  std::vector<Work> work{{FRoot.get(), 0}};
  while (!work.empty()) {
    Work w = work.back();
    work.pop_back();
    if (w.depth > kMaxDepth) Corrupt("storages nested too deep");
    const uint32_t first = l.Entry(w.storage->slot).child;
    std::vector<uint32_t> stack;
    if (first != kNoStream) stack.push_back(first);
    while (!stack.empty()) {
      uint32_t id = stack.back();
      stack.pop_back();
      if (id >= entryCount) Corrupt("directory link out of range");
      if (seen[id]) Corrupt("directory cycle");
      seen[id] = 1;
      const DirectoryEntry e = l.Entry(id);
      for (uint32_t link : {e.left, e.right})
        if (link != kNoStream) stack.push_back(link);
      auto n = std::make_shared<Node>();
      fill(*n, e, id);
      if (e.type == STGTY_STORAGE) {
        n->type = STGTY_STORAGE;
        work.push_back({n.get(), w.depth + 1});
      } else if (e.type == STGTY_STREAM) {
        n->type = STGTY_STREAM;
        n->size = streamSize(e);
        if (n->size == 0) {
        } else if (n->size < kMiniCutoff) {
          n->mini = true;
          n->sectors = miniChain(e.startSector, Ceil(n->size, kMiniSize));
        } else {
          n->sectors = l.Chain(e.startSector, Ceil(n->size, ss));
        }
      } else {
        Corrupt("bad entry type in the tree");
      }
      if (n->name.empty()) Corrupt("empty element name");
      n->parent = w.storage;
      FSlots[id] = n.get();
      w.storage->children.push_back(std::move(n));
    }
    auto& kids = w.storage->children;
    std::sort(kids.begin(), kids.end(), [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
      return CompareElementNames(a->name, b->name) < 0;
    });
    for (size_t i = 1; i < kids.size(); ++i)
      if (CompareElementNames(kids[i - 1]->name, kids[i]->name) == 0) Corrupt("duplicate element name");
    // The sibling tree as it is on disk; one that breaks the format's rules
    // is built anew (and written with the next commit).
    auto link = [&](uint32_t id) { return id == kNoStream ? nullptr : FSlots[id]; };
    w.storage->treeRoot = link(first);
    for (auto& k : kids) {
      const DirectoryEntry e = l.Entry(k->slot);
      k->left = link(e.left);
      k->right = link(e.right);
      if (k->left) k->left->up = k.get();
      if (k->right) k->right->up = k.get();
    }
    if (!sibling_tree::IsValid(*w.storage)) sibling_tree::Rebuild(*w.storage, [this](Node* n) { MarkEntry(n); });
  }
  for (uint32_t id = 0; id < entryCount; ++id)
    if (!FSlots[id]) FFreeSlots.insert(id);
}

// ---- contents ----

void CompoundFile::ReadContent(const Node& n, uint64_t pos, void* buffer, size_t count) {
  if (n.data) {
    std::memcpy(buffer, n.data->data() + pos, count);
    return;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  const uint32_t ss = SectorSize();
  const bool mini = !n.changed && n.mini;
  const std::vector<uint32_t>& chain = n.changed ? n.spilled : n.sectors;
  while (count > 0) {
    uint64_t file;
    size_t piece;
    if (mini) {
      uint64_t inMini = (uint64_t(chain[pos >> kMiniShift]) << kMiniShift) + (pos & (kMiniSize - 1));
      piece = std::min<size_t>(count, kMiniSize - (pos & (kMiniSize - 1)));
      file = SectorOffset(FMiniStream[inMini >> FSectorShift]) + (inMini & (ss - 1));
    } else {
      size_t idx = size_t(pos >> FSectorShift);
      uint32_t off = uint32_t(pos & (ss - 1));
      piece = std::min<size_t>(count, ss - off);
      // Consecutive sectors read in one call.
      while (piece < count && idx + 1 < chain.size() && chain[idx + 1] == chain[idx] + 1) {
        ++idx;
        piece = std::min<size_t>(count, piece + ss);
      }
      file = SectorOffset(chain[size_t(pos >> FSectorShift)]) + off;
    }
    ReadAt(file, out, piece);
    out += piece;
    pos += piece;
    count -= piece;
  }
}

std::vector<uint8_t> CompoundFile::LoadContent(const Node& n) {
  if (n.data) return *n.data;
  std::vector<uint8_t> out;
  try {
    out.resize(size_t(n.size));
  } catch (const std::bad_alloc&) {
    RaiseStg(STG_E_INSUFFICIENTMEMORY);
  }
  if (n.size) ReadContent(n, 0, out.data(), size_t(n.size));
  return out;
}

void CompoundFile::MarkSlot(uint32_t slot) {
  static_assert(sizeof(DirectoryEntry) == 1u << 7);
  const uint32_t sector = slot >> (FSectorShift - 7);
  if (sector >= FChangedDirFlags.size()) FChangedDirFlags.resize(size_t(sector) + 1, 0);
  if (!FChangedDirFlags[sector]) {
    FChangedDirFlags[sector] = 1;
    FChangedDirSectors.push_back(sector);
  }
}

void CompoundFile::MarkEntry(Node* n) {
  if (n && n->slot != kNoSlot) MarkSlot(n->slot);
}

// The committed place of n goes back to the next commit, which frees it.
void CompoundFile::ReleasePlace(Node& n) {
  if (n.mini) {
    FReleasedMini.insert(FReleasedMini.end(), n.sectors.begin(), n.sectors.end());
    n.formerMini = std::move(n.sectors);
  } else {
    FReleasedSectors.insert(FReleasedSectors.end(), n.sectors.begin(), n.sectors.end());
  }
  n.sectors.clear();
  n.mini = false;
}

void CompoundFile::MarkChanged(Node& n) {
  if (n.changed) return;
  ReleasePlace(n);
  n.changed = true;
  FChangedNodes.push_back(n.shared_from_this());
  MarkEntry(&n);
}

std::vector<uint8_t>& CompoundFile::MutableContent(Node& n) {
  if (!n.data) {
    auto content = std::make_unique<std::vector<uint8_t>>(LoadContent(n));
    FreeSectors(n.spilled, kSpilled);
    n.spilled.clear();
    n.data = std::move(content);
  }
  MarkChanged(n);
  return *n.data;
}

// A closed large stream goes to free sectors now, so that memory holds no
// more than the streams still open. A failure keeps it in memory for the
// commit to write. A temporary file, which is never committed, keeps its
// changes in memory, where they are read fastest.
void CompoundFile::Spill(Node& n) {
  if (!FWritable || FDeleteOnRelease || FDead || !n.changed || !n.data || n.removed || n.size < kMiniCutoff)
    return;
  std::vector<uint32_t> chain;
  try {
    chain.reserve(size_t(Ceil(n.size, SectorSize())));
    while (chain.size() < chain.capacity()) chain.push_back(TakeSector(kSpilled));
    WriteRuns(chain, n.data->data(), size_t(n.size));
  } catch (...) {
    FreeSectors(chain, kSpilled);
    return;
  }
  n.spilled = std::move(chain);
  n.data.reset();
}

void CompoundFile::Released(Node& n) {
  if (n.openCount == 0) Spill(n);
}

// ---- the element tree ----

uint32_t CompoundFile::TakeSlot() {
  if (FFreeSlots.empty()) {
    const uint32_t perSector = SectorSize() / sizeof(DirectoryEntry);
    const uint32_t from = uint32_t(FSlots.size());
    FSlots.resize(FSlots.size() + perSector, nullptr);
    for (uint32_t s = from; s < FSlots.size(); ++s) FFreeSlots.insert(s);
  }
  uint32_t slot = *FFreeSlots.begin();
  FFreeSlots.erase(FFreeSlots.begin());
  return slot;
}

void CompoundFile::Attach(Node& folder, std::shared_ptr<Node> n) {
  size_t pos = 0;
  folder.Find(n->name, &pos);
  n->parent = &folder;
  if (n->slot == kNoSlot) n->slot = TakeSlot();
  FSlots[n->slot] = n.get();
  Node* raw = n.get();
  folder.children.insert(folder.children.begin() + ptrdiff_t(pos), std::move(n));
  sibling_tree::Insert(folder, raw, [this](Node* t) { MarkEntry(t); });
}

std::shared_ptr<Node> CompoundFile::Detach(Node& folder, Node& n) {
  for (auto it = folder.children.begin(); it != folder.children.end(); ++it)
    if (it->get() == &n) {
      sibling_tree::Erase(folder, &n, [this](Node* t) { MarkEntry(t); });
      auto keep = *it;
      folder.children.erase(it);
      keep->parent = nullptr;
      return keep;
    }
  return nullptr;
}

std::shared_ptr<Node> CompoundFile::AddElement(Node& folder, const WideString& name, uint32_t type) {
  auto n = std::make_shared<Node>();
  n->name = name;
  n->type = type;
  if (type == STGTY_STORAGE) n->ctime = n->mtime = NowFileTime();
  Attach(folder, n);
  if (type == STGTY_STREAM) {
    MarkChanged(*n);
    n->data = std::make_unique<std::vector<uint8_t>>();
  }
  Touch(&folder);
  return n;
}

void CompoundFile::EmptyStream(Node& n, const WideString& name) {
  MarkChanged(n);
  FreeSectors(n.spilled, kSpilled);
  n.spilled.clear();
  n.data = std::make_unique<std::vector<uint8_t>>();
  n.size = 0;
  n.name = name;
  Touch(n.parent);
}

void CompoundFile::DestroyElement(Node& folder, Node& n) {
  auto keep = Detach(folder, n);
  if (!keep) return;
  std::vector<Node*> todo{keep.get()};
  while (!todo.empty()) {
    Node* x = todo.back();
    todo.pop_back();
    for (auto& c : x->children) todo.push_back(c.get());
    x->removed = true;
    if (x->changed) {
      x->data.reset();
      FreeSectors(x->spilled, kSpilled);
      x->spilled.clear();
    } else {
      ReleasePlace(*x);
    }
    if (x->slot != kNoSlot) {
      FSlots[x->slot] = nullptr;
      FFreeSlots.insert(x->slot);
      MarkSlot(x->slot);
      x->slot = kNoSlot;
    }
  }
  Touch(&folder);
}

void CompoundFile::MoveElement(Node& n, Node& folder, const WideString& name) {
  Node* from = n.parent;
  auto keep = Detach(*from, n);
  keep->name = name;
  MarkEntry(keep.get());
  Attach(folder, std::move(keep));
  Touch(from);
  Touch(&folder);
}

void CompoundFile::SetClass(Node& n, const CLSID& clsid) {
  n.clsid = clsid;
  MarkEntry(&n);
  Touch(nullptr);
}

void CompoundFile::Touch(Node* s) {
  FDirty = true;
  ++FChangeCount;
  uint64_t now = NowFileTime();
  if (s && s->IsStorage()) {
    s->mtime = now;
    MarkEntry(s);
  }
  FRoot->mtime = now;
  MarkEntry(FRoot.get());
}

}  // namespace vn::storage
