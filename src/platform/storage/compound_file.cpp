#include "platform/storage/compound_file.h"

#include <chrono>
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
#include <map>
#include <new>

#include "platform/rtl/streams.h"

namespace vn::storage {
namespace {

constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kMiniShift = 6;
constexpr uint32_t kMiniSize = 1u << kMiniShift;
constexpr size_t kDirEntrySize = 128;
constexpr int kMaxDepth = 1000;
const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

[[noreturn]] void Corrupt(const char* what) { RaiseStg(STG_E_INVALIDHEADER, what); }

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put64(uint8_t* p, uint64_t v) { Put32(p, uint32_t(v)); Put32(p + 4, uint32_t(v >> 32)); }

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

// Sectors handed out by a commit: never one the committed state uses.
class Allocator {
 public:
  Allocator(const std::vector<uint8_t>& committed, uint32_t committedCount)
      : FCommitted(committed), FCommittedCount(committedCount) {}
  uint32_t Alloc() {
    while (FCursor < FCommittedCount && FCommitted[FCursor]) ++FCursor;
    uint32_t s = FCursor++;
    if (s >= kMaxRegSect) RaiseStg(STG_E_MEDIUMFULL, "compound file too large");
    Mark(s, kEndOfChain);
    return s;
  }
  // Marks s as used by the new state with FAT value v.
  void Mark(uint32_t s, uint32_t v) {
    if (s >= FFat.size()) FFat.resize(size_t(s) + 1, kFreeSect);
    FFat[s] = v;
    FEnd = std::max<uint64_t>(FEnd, uint64_t(s) + 1);
  }
  void Chain(const std::vector<uint32_t>& sectors) {
    for (size_t i = 0; i < sectors.size(); ++i)
      Mark(sectors[i], i + 1 < sectors.size() ? sectors[i + 1] : kEndOfChain);
  }
  std::vector<uint32_t> AllocChain(uint64_t count) {
    std::vector<uint32_t> out;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) out.push_back(Alloc());
    Chain(out);
    return out;
  }
  uint64_t End() const { return FEnd; }
  std::vector<uint32_t>& Fat() { return FFat; }

 private:
  const std::vector<uint8_t>& FCommitted;
  uint32_t FCommittedCount;
  uint32_t FCursor = 0;
  uint64_t FEnd = 0;
  std::vector<uint32_t> FFat;
};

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
    char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

uint64_t NowFileTime() {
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

void Node::Insert(std::shared_ptr<Node> child) {
  size_t pos = 0;
  Find(child->name, &pos);
  child->parent = this;
  children.insert(children.begin() + ptrdiff_t(pos), std::move(child));
}

std::shared_ptr<Node> Node::Detach(Node* child) {
  for (auto it = children.begin(); it != children.end(); ++it)
    if (it->get() == child) {
      auto keep = *it;
      children.erase(it);
      keep->parent = nullptr;
      return keep;
    }
  return nullptr;
}

bool Node::AnyOpen() const {
  if (openCount > 0) return true;
  for (auto& c : children)
    if (c->AnyOpen()) return true;
  return false;
}

// ---- opening and locking ----

namespace {

int OpenLocked(const std::string& path, int flags, uint32_t mode, bool writable) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) RaiseStgErrno(errno, STG_E_FILENOTFOUND, path);
  uint32_t share = mode & 0x70;
  int lock = writable ? LOCK_EX : (share == STGM_SHARE_DENY_NONE || share == STGM_SHARE_DENY_READ ? 0 : LOCK_SH);
  if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    RaiseStg(err == EWOULDBLOCK ? STG_E_LOCKVIOLATION : STG_E_ACCESSDENIED, path);
  }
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
  struct stat st{};
  const bool exists = !fileName.empty() && ::stat(f->FSysPath.c_str(), &st) == 0;
  if (exists && !(mode & STGM_CREATE)) RaiseStg(STG_E_FILEALREADYEXISTS, fileName);
  f->FRoot = std::make_shared<Node>();
  f->FRoot->type = STGTY_ROOT;
  f->FRoot->name = u"Root Entry";
  f->FWritable = true;
  f->FDirty = true;
  if (exists && S_ISREG(st.st_mode) && !f->FDeleteOnRelease) {
    // Replacing a file: the old one stays, locked, until the new one is
    // committed beside it and renamed over it.
    f->FTargetLock = OpenLocked(f->FSysPath, O_RDWR, mode, true);
    f->FReplaceTarget = f->FSysPath;
    static std::atomic<unsigned> serial{0};
    for (;;) {
      f->FSysPath = f->FReplaceTarget + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
      f->FHandle = ::open(f->FSysPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (f->FHandle >= 0) break;
      if (errno != EEXIST) RaiseStgErrno(errno, STG_E_WRITEFAULT, fileName);
    }
    ::fchmod(f->FHandle, st.st_mode & 07777);
    ::flock(f->FHandle, LOCK_EX | LOCK_NB);
    return f;
  }
  f->FHandle = OpenLocked(f->FSysPath, O_RDWR | O_CREAT, mode, true);
  if (::ftruncate(f->FHandle, 0) != 0) RaiseStgErrno(errno, STG_E_WRITEFAULT, fileName);
  f->Commit();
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
    if (FWritable && !FDeleteOnRelease) {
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
  auto* p = static_cast<const uint8_t*>(buffer);
  FUnsynced = true;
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
  }
}

// ---- reading the structure ----

void CompoundFile::ReadStructure() {
  struct stat st{};
  if (::fstat(FHandle, &st) != 0) RaiseStgErrno(errno, STG_E_READFAULT, FSysPath);
  uint64_t fileSize = uint64_t(st.st_size);
  if (fileSize < 512) Corrupt("file shorter than a header");
  uint8_t h[512];
  ReadAt(0, h, sizeof h);
  if (std::memcmp(h, kSignature, 8) != 0) Corrupt("bad signature");
  if (Get16(h + 0x1C) != 0xFFFE) Corrupt("bad byte order");
  FMajorVersion = Get16(h + 0x1A);
  uint16_t shift = Get16(h + 0x1E);
  if (!((FMajorVersion == 3 && shift == 9) || (FMajorVersion == 4 && shift == 12))) Corrupt("bad version");
  if (Get16(h + 0x20) != kMiniShift) Corrupt("bad mini sector size");
  if (Get32(h + 0x38) != kMiniCutoff) Corrupt("bad mini stream cutoff");
  FSectorShift = shift;
  const uint32_t ss = 1u << shift;
  const uint32_t perSector = ss / 4;
  uint64_t count = fileSize > ss ? Ceil(fileSize - ss, ss) : 0;
  if (count >= kMaxRegSect) Corrupt("file too large");
  FSectorCount = uint32_t(count);
  FUsed.assign(FSectorCount, 0);
  std::vector<uint8_t>& used = FUsed;
  auto claim = [&](uint32_t s) {
    if (s >= FSectorCount) Corrupt("sector beyond the end");
    if (used[s]) Corrupt("sector used twice");
    used[s] = 1;
  };
  std::vector<uint8_t> sector(ss);
  auto readSector = [&](uint32_t s) { ReadAt(SectorOffset(s), sector.data(), ss); };

  // DIFAT: the FAT's own sectors.
  uint32_t numFat = Get32(h + 0x2C);
  if (numFat > FSectorCount) Corrupt("FAT larger than the file");
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(numFat);
  for (uint32_t i = 0; i < 109 && fatSectors.size() < numFat; ++i) fatSectors.push_back(Get32(h + 0x4C + 4 * i));
  uint32_t difat = Get32(h + 0x44);
  uint32_t numDifat = Get32(h + 0x48);
  if (numDifat > FSectorCount) Corrupt("DIFAT larger than the file");
  for (uint32_t i = 0; fatSectors.size() < numFat; ++i) {
    if (i >= numDifat) Corrupt("DIFAT too short");
    claim(difat);
    readSector(difat);
    for (uint32_t j = 0; j + 1 < perSector && fatSectors.size() < numFat; ++j)
      fatSectors.push_back(Get32(sector.data() + 4 * j));
    difat = Get32(sector.data() + 4 * (perSector - 1));
  }
  std::vector<uint32_t> fat;
  fat.reserve(size_t(numFat) * perSector);
  for (uint32_t s : fatSectors) {
    claim(s);
    readSector(s);
    for (uint32_t j = 0; j < perSector; ++j) fat.push_back(Get32(sector.data() + 4 * j));
  }
  // A chain of the FAT: every sector in range and used once, so no cycle.
  auto chain = [&](uint32_t start, uint64_t need) {
    std::vector<uint32_t> out;
    for (uint32_t s = start; s != kEndOfChain;) {
      if (s >= fat.size()) Corrupt("sector beyond the FAT");
      claim(s);
      if (out.size() < need) out.push_back(s);
      s = fat[s];
    }
    if (need != ~uint64_t(0) && out.size() < need) Corrupt("chain shorter than its size");
    return out;
  };
  const uint64_t all = ~uint64_t(0);

  std::vector<uint32_t> dirSectors = chain(Get32(h + 0x30), all);
  if (dirSectors.empty()) Corrupt("no directory");
  std::vector<uint8_t> dir(dirSectors.size() * ss);
  for (size_t i = 0; i < dirSectors.size(); ++i) ReadAt(SectorOffset(dirSectors[i]), dir.data() + i * ss, ss);
  const uint32_t entryCount = uint32_t(dir.size() / kDirEntrySize);

  uint32_t miniFatStart = Get32(h + 0x3C);
  if (miniFatStart != kEndOfChain) FMiniFatSectors = chain(miniFatStart, all);
  FMiniFat.clear();
  for (uint32_t s : FMiniFatSectors) {
    readSector(s);
    for (uint32_t j = 0; j < perSector; ++j) FMiniFat.push_back(Get32(sector.data() + 4 * j));
  }

  auto entry = [&](uint32_t id) { return dir.data() + size_t(id) * kDirEntrySize; };
  auto streamSize = [&](const uint8_t* e) {
    uint64_t size = Get64(e + 0x78);
    return FMajorVersion == 3 ? size & 0xFFFFFFFFu : size;
  };
  auto readName = [&](const uint8_t* e) {
    uint16_t len = Get16(e + 0x40);
    if (len > 64 || (len & 1)) Corrupt("bad name length");
    WideString name;
    for (uint16_t i = 0; i + 2 <= len; i += 2) {
      char16_t c = char16_t(Get16(e + i));
      if (c == 0) break;
      name.push_back(c);
    }
    return name;
  };
  auto fillNode = [&](Node& n, const uint8_t* e) {
    n.name = readName(e);
    std::memcpy(n.clsid.data(), e + 0x50, 16);
    n.stateBits = Get32(e + 0x60);
    n.ctime = Get64(e + 0x64);
    n.mtime = Get64(e + 0x6C);
  };

  const uint8_t* rootEntry = entry(0);
  if (rootEntry[0x42] != STGTY_ROOT) Corrupt("no root entry");
  FRoot = std::make_shared<Node>();
  fillNode(*FRoot, rootEntry);
  FRoot->type = STGTY_ROOT;
  FMiniStreamSize = streamSize(rootEntry);
  if (FMiniStreamSize > 0) {
    FMiniStream = chain(Get32(rootEntry + 0x74), Ceil(FMiniStreamSize, ss));
  }
  const uint64_t miniCount = std::min<uint64_t>(Ceil(FMiniStreamSize, kMiniSize), FMiniFat.size());
  FMiniUsed.assign(miniCount, 0);
  std::vector<uint8_t>& miniUsed = FMiniUsed;
  auto miniChain = [&](uint32_t start, uint64_t need) {
    std::vector<uint32_t> out;
    for (uint32_t s = start; s != kEndOfChain;) {
      if (s >= miniCount) Corrupt("mini sector beyond the mini stream");
      if (miniUsed[s]) Corrupt("mini sector used twice");
      miniUsed[s] = 1;
      if (out.size() < need) out.push_back(s);
      s = FMiniFat[s];
    }
    if (out.size() < need) Corrupt("mini chain shorter than its size");
    return out;
  };

  // Walk the tree without recursion: each entry may be reached only once.
  std::vector<uint8_t> seen(entryCount, 0);
  seen[0] = 1;
  struct Work { Node* storage; uint32_t child; int depth; };
  std::vector<Work> work{{FRoot.get(), Get32(rootEntry + 0x4C), 0}};
  while (!work.empty()) {
    Work w = work.back();
    work.pop_back();
    if (w.depth > kMaxDepth) Corrupt("storages nested too deep");
    std::vector<uint32_t> stack;
    if (w.child != kNoStream) stack.push_back(w.child);
    while (!stack.empty()) {
      uint32_t id = stack.back();
      stack.pop_back();
      if (id >= entryCount) Corrupt("directory link out of range");
      if (seen[id]) Corrupt("directory cycle");
      seen[id] = 1;
      const uint8_t* e = entry(id);
      for (uint32_t link : {Get32(e + 0x44), Get32(e + 0x48)})
        if (link != kNoStream) stack.push_back(link);
      auto n = std::make_shared<Node>();
      fillNode(*n, e);
      uint8_t type = e[0x42];
      if (type == STGTY_STORAGE) {
        n->type = STGTY_STORAGE;
        work.push_back({n.get(), Get32(e + 0x4C), w.depth + 1});
      } else if (type == STGTY_STREAM) {
        n->type = STGTY_STREAM;
        n->size = streamSize(e);
        uint32_t start = Get32(e + 0x74);
        if (n->size == 0) {
        } else if (n->size < kMiniCutoff) {
          n->mini = true;
          n->sectors = miniChain(start, Ceil(n->size, kMiniSize));
        } else {
          n->sectors = chain(start, Ceil(n->size, ss));
        }
      } else {
        Corrupt("bad entry type in the tree");
      }
      if (n->name.empty()) Corrupt("empty element name");
      n->parent = w.storage;
      w.storage->children.push_back(std::move(n));
    }
    auto& kids = w.storage->children;
    std::sort(kids.begin(), kids.end(), [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
      return CompareElementNames(a->name, b->name) < 0;
    });
    for (size_t i = 1; i < kids.size(); ++i)
      if (CompareElementNames(kids[i - 1]->name, kids[i]->name) == 0) Corrupt("duplicate element name");
  }
}

// ---- contents ----

void CompoundFile::ReadContent(const Node& n, uint64_t pos, void* buffer, size_t count) {
  if (n.data) {
    std::memcpy(buffer, n.data->data() + pos, count);
    return;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  const uint32_t ss = 1u << FSectorShift;
  while (count > 0) {
    uint64_t file;
    size_t piece;
    if (n.mini) {
      uint64_t inMini = (uint64_t(n.sectors[pos >> kMiniShift]) << kMiniShift) + (pos & (kMiniSize - 1));
      piece = std::min<size_t>(count, kMiniSize - (pos & (kMiniSize - 1)));
      file = SectorOffset(FMiniStream[inMini >> FSectorShift]) + (inMini & (ss - 1));
    } else {
      size_t idx = size_t(pos >> FSectorShift);
      uint32_t off = uint32_t(pos & (ss - 1));
      piece = std::min<size_t>(count, ss - off);
      // Consecutive sectors read in one call.
      while (piece < count && idx + 1 < n.sectors.size() && n.sectors[idx + 1] == n.sectors[idx] + 1) {
        ++idx;
        piece = std::min<size_t>(count, piece + ss);
      }
      file = SectorOffset(n.sectors[size_t(pos >> FSectorShift)]) + off;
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

std::vector<uint8_t>& CompoundFile::MutableContent(Node& n) {
  if (!n.data) {
    n.data = std::make_unique<std::vector<uint8_t>>(LoadContent(n));
    if (n.mini) FMiniChanged = true;
  }
  return *n.data;
}

void CompoundFile::Touch(Node* s) {
  FDirty = true;
  ++FChangeCount;
  uint64_t now = NowFileTime();
  if (s && s->IsStorage()) s->mtime = now;
  FRoot->mtime = now;
}

void CompoundFile::NodeRemoved(const Node& n) {
  if (n.mini) FMiniChanged = true;
  for (auto& c : n.children) NodeRemoved(*c);
}

// ---- commit ----

void CompoundFile::Sync() {
  if (FDeleteOnRelease || !FUnsynced) return;
  if (::fdatasync(FHandle) != 0) RaiseStgErrno(errno, STG_E_WRITEFAULT, FSysPath);
  FUnsynced = false;
  FLastSync = std::chrono::steady_clock::now();
}

// Writes data over the given chain, one call per run of adjacent sectors;
// the last sector may be short.
void CompoundFile::WriteRuns(const std::vector<uint32_t>& sectors, const uint8_t* data, size_t size) {
  const uint64_t ss = uint64_t(1) << FSectorShift;
  for (size_t k = 0; k < sectors.size();) {
    size_t run = 1;
    while (k + run < sectors.size() && sectors[k + run] == sectors[k] + run) ++run;
    uint64_t from = uint64_t(k) * ss;
    if (from >= size) break;
    WriteAt(SectorOffset(sectors[k]), data + from, size_t(std::min<uint64_t>(run * ss, size - from)));
    k += run;
  }
}

void CompoundFile::Commit(bool toDisk) {
  if (!FWritable) return;
  // Only a burst of commits stays in the cache, for at most a second: a
  // lone change still reaches the disk at once.
  if (!toDisk && std::chrono::steady_clock::now() - FLastSync >= std::chrono::seconds(1)) toDisk = true;
  if (!FDirty) {
    if (toDisk) Sync();
    return;
  }
  const uint32_t ss = 1u << FSectorShift;
  const uint32_t perSector = ss / 4;
  Allocator alloc(FUsed, FSectorCount);

  // Directory order: the root first, then depth first.
  std::vector<Node*> nodes{FRoot.get()};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (auto& c : nodes[i]->children) nodes.push_back(c.get());

  struct Place { bool mini = false; std::vector<uint32_t> sectors; };
  std::vector<Place> places(nodes.size());
  bool miniChanged = FMiniChanged;
  for (Node* n : nodes)
    if (n->type == STGTY_STREAM && n->data && n->size > 0 && n->size < kMiniCutoff) miniChanged = true;

  // Large streams: unchanged ones stay where they are.
  std::vector<uint8_t> buffer;
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node* n = nodes[i];
    if (n->type != STGTY_STREAM || n->size < kMiniCutoff) continue;
    if (!n->data && !n->mini) {
      alloc.Chain(n->sectors);
      places[i].sectors = n->sectors;
      continue;
    }
    std::vector<uint8_t>& content = MutableContent(*n);
    places[i].sectors = alloc.AllocChain(Ceil(n->size, ss));
    const auto& sec = places[i].sectors;
    WriteRuns(sec, content.data(), size_t(n->size));
  }

  // Small streams: unchanged ones keep their mini sectors; changed ones get
  // free mini sectors, and each container sector they touch is copied to a
  // new sector first.
  std::vector<uint32_t> miniStream = FMiniStream, miniFatSectors = FMiniFatSectors;
  std::vector<uint32_t> miniFat = FMiniFat;
  std::vector<uint8_t> miniUsed = FMiniUsed;
  uint64_t miniSize = FMiniStreamSize;
  if (miniChanged) {
    miniFat.clear();
    std::vector<uint8_t> taken;
    auto take = [&](uint32_t m, uint32_t next) {
      if (m >= miniFat.size()) {
        miniFat.resize(size_t(m) + 1, kFreeSect);
        taken.resize(size_t(m) + 1, 0);
      }
      miniFat[m] = next;
      taken[m] = 1;
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
      Node* n = nodes[i];
      if (n->type == STGTY_STREAM && n->mini && !n->data) {
        places[i].mini = true;
        places[i].sectors = n->sectors;
        for (size_t k = 0; k < n->sectors.size(); ++k)
          take(n->sectors[k], k + 1 < n->sectors.size() ? n->sectors[k + 1] : kEndOfChain);
      }
    }
    std::map<size_t, std::vector<uint8_t>> touched;  // container index -> new content
    uint32_t cursor = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      Node* n = nodes[i];
      if (n->type != STGTY_STREAM || !n->data || n->size == 0 || n->size >= kMiniCutoff) continue;
      places[i].mini = true;
      auto& sec = places[i].sectors;
      for (uint64_t k = 0; k < Ceil(n->size, kMiniSize); ++k) {
        while ((cursor < FMiniUsed.size() && FMiniUsed[cursor]) || (cursor < taken.size() && taken[cursor])) ++cursor;
        sec.push_back(cursor);
        take(cursor, kEndOfChain);
        if (k) miniFat[sec[k - 1]] = cursor;
        uint64_t at = uint64_t(cursor) << kMiniShift;
        size_t c = size_t(at >> FSectorShift);
        auto it = touched.find(c);
        if (it == touched.end()) {
          it = touched.emplace(c, std::vector<uint8_t>(ss, 0)).first;
          if (c < FMiniStream.size()) ReadAt(SectorOffset(FMiniStream[c]), it->second.data(), ss);
        }
        size_t len = size_t(std::min<uint64_t>(kMiniSize, n->size - k * kMiniSize));
        std::memset(it->second.data() + (at & (ss - 1)), 0, kMiniSize);
        std::memcpy(it->second.data() + (at & (ss - 1)), n->data->data() + k * kMiniSize, len);
        ++cursor;
      }
    }
    while (!miniFat.empty() && miniFat.back() == kFreeSect) miniFat.pop_back();
    miniSize = uint64_t(miniFat.size()) << kMiniShift;
    miniStream.resize(size_t(Ceil(miniSize, ss)));
    for (auto& [c, content] : touched) {
      if (c >= miniStream.size()) continue;
      miniStream[c] = alloc.Alloc();
      WriteAt(SectorOffset(miniStream[c]), content.data(), ss);
    }
    alloc.Chain(miniStream);
    miniUsed.assign(miniFat.size(), 0);
    for (size_t k = 0; k < miniFat.size(); ++k) miniUsed[k] = miniFat[k] != kFreeSect;
    std::vector<uint8_t> table(size_t(Ceil(miniFat.size(), perSector)) * ss, 0xFF);
    for (size_t k = 0; k < miniFat.size(); ++k) Put32(table.data() + 4 * k, miniFat[k]);
    miniFatSectors = alloc.AllocChain(table.size() / ss);
    WriteRuns(miniFatSectors, table.data(), table.size());
  } else {
    alloc.Chain(miniStream);
    alloc.Chain(miniFatSectors);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i]->type == STGTY_STREAM && nodes[i]->mini) {
        places[i].mini = true;
        places[i].sectors = nodes[i]->sectors;
      }
  }

  // Directory: each storage's children as a red-black tree built balanced,
  // the incomplete bottom level red.
  std::vector<uint8_t> dir(size_t(Ceil(nodes.size() * kDirEntrySize, ss)) * ss, 0);
  for (size_t i = nodes.size(); i < dir.size() / kDirEntrySize; ++i) {
    uint8_t* e = dir.data() + i * kDirEntrySize;
    Put32(e + 0x44, kNoStream);
    Put32(e + 0x48, kNoStream);
    Put32(e + 0x4C, kNoStream);
  }
  std::vector<uint32_t> ids(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) ids[i] = uint32_t(i);
  std::vector<uint32_t> left(nodes.size(), kNoStream), right(nodes.size(), kNoStream), child(nodes.size(), kNoStream);
  std::vector<uint8_t> red(nodes.size(), 0);
  {
    size_t next = 1;
    for (size_t i = 0; i < nodes.size(); ++i) {
      size_t k = nodes[i]->children.size();
      if (!k) continue;
      uint32_t base = uint32_t(next);
      next += k;
      int full = 0;
      while ((size_t(2) << full) - 1 <= k) ++full;  // complete levels
      // build(lo, hi, depth) over the sorted children base+lo .. base+hi-1
      struct Range { size_t lo, hi; int depth; uint32_t* slot; };
      std::vector<Range> todo{{0, k, 0, &child[i]}};
      while (!todo.empty()) {
        Range r = todo.back();
        todo.pop_back();
        if (r.lo >= r.hi) continue;
        size_t mid = (r.lo + r.hi) / 2;
        uint32_t id = base + uint32_t(mid);
        *r.slot = id;
        red[id] = r.depth >= full;
        todo.push_back({r.lo, mid, r.depth + 1, &left[id]});
        todo.push_back({mid + 1, r.hi, r.depth + 1, &right[id]});
      }
    }
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node* n = nodes[i];
    uint8_t* e = dir.data() + i * kDirEntrySize;
    size_t len = std::min<size_t>(n->name.size(), 31);
    for (size_t k = 0; k < len; ++k) Put16(e + 2 * k, n->name[k]);
    Put16(e + 0x40, uint16_t((len + 1) * 2));
    e[0x42] = uint8_t(n->type);
    e[0x43] = red[i] ? 0 : 1;
    Put32(e + 0x44, left[i]);
    Put32(e + 0x48, right[i]);
    Put32(e + 0x4C, child[i]);
    if (n->IsStorage()) {
      std::memcpy(e + 0x50, n->clsid.data(), 16);
      Put32(e + 0x60, n->stateBits);
      Put64(e + 0x64, n->ctime);
      Put64(e + 0x6C, n->mtime);
    }
    if (n->type == STGTY_ROOT) {
      Put32(e + 0x74, miniStream.empty() ? kEndOfChain : miniStream[0]);
      Put64(e + 0x78, miniSize);
    } else if (n->type == STGTY_STREAM) {
      Put32(e + 0x74, places[i].sectors.empty() ? kEndOfChain : places[i].sectors[0]);
      Put64(e + 0x78, n->size);
    } else {
      Put32(e + 0x74, 0);
    }
  }
  std::vector<uint32_t> dirSectors = alloc.AllocChain(dir.size() / ss);
  WriteRuns(dirSectors, dir.data(), dir.size());

  // FAT and DIFAT, grown until they cover every sector including themselves.
  std::vector<uint32_t> fatSectors, difatSectors;
  for (;;) {
    uint64_t needFat = Ceil(alloc.End(), perSector);
    uint64_t needDifat = needFat > 109 ? Ceil(needFat - 109, perSector - 1) : 0;
    if (fatSectors.size() >= needFat && difatSectors.size() >= needDifat) break;
    if (fatSectors.size() < needFat) {
      uint32_t s = alloc.Alloc();
      alloc.Mark(s, kFatSect);
      fatSectors.push_back(s);
    } else {
      uint32_t s = alloc.Alloc();
      alloc.Mark(s, kDifSect);
      difatSectors.push_back(s);
    }
  }
  std::vector<uint32_t> fat = alloc.Fat();
  fat.resize(fatSectors.size() * perSector, kFreeSect);
  {
    std::vector<uint8_t> table(fat.size() * 4);
    for (size_t k = 0; k < fat.size(); ++k) Put32(table.data() + 4 * k, fat[k]);
    WriteRuns(fatSectors, table.data(), table.size());
    std::vector<uint8_t> sec(ss);
    for (size_t d = 0; d < difatSectors.size(); ++d) {
      std::fill(sec.begin(), sec.end(), 0xFF);
      for (uint32_t j = 0; j + 1 < perSector; ++j) {
        size_t idx = 109 + d * (perSector - 1) + j;
        if (idx < fatSectors.size()) Put32(sec.data() + 4 * j, fatSectors[idx]);
      }
      Put32(sec.data() + 4 * (perSector - 1), d + 1 < difatSectors.size() ? difatSectors[d + 1] : kEndOfChain);
      WriteAt(SectorOffset(difatSectors[d]), sec.data(), ss);
    }
  }

  // Everything the header points at is on disk before the header changes.
  if (toDisk) Sync();
  std::vector<uint8_t> h(ss, 0);
  std::memcpy(h.data(), kSignature, 8);
  Put16(h.data() + 0x18, 0x003E);
  Put16(h.data() + 0x1A, FMajorVersion);
  Put16(h.data() + 0x1C, 0xFFFE);
  Put16(h.data() + 0x1E, uint16_t(FSectorShift));
  Put16(h.data() + 0x20, kMiniShift);
  Put32(h.data() + 0x28, FMajorVersion == 4 ? uint32_t(dirSectors.size()) : 0);
  Put32(h.data() + 0x2C, uint32_t(fatSectors.size()));
  Put32(h.data() + 0x30, dirSectors[0]);
  Put32(h.data() + 0x38, kMiniCutoff);
  Put32(h.data() + 0x3C, miniFatSectors.empty() ? kEndOfChain : miniFatSectors[0]);
  Put32(h.data() + 0x40, uint32_t(miniFatSectors.size()));
  Put32(h.data() + 0x44, difatSectors.empty() ? kEndOfChain : difatSectors[0]);
  Put32(h.data() + 0x48, uint32_t(difatSectors.size()));
  for (uint32_t k = 0; k < 109; ++k) Put32(h.data() + 0x4C + 4 * k, k < fatSectors.size() ? fatSectors[k] : kFreeSect);
  WriteAt(0, h.data(), ss);
  if (toDisk) Sync();

  // The new state is committed: sectors only the old one used are free now.
  uint64_t end = alloc.End();
  ::ftruncate(FHandle, off_t((end + 1) << FSectorShift));
  FSectorCount = uint32_t(end);
  FUsed.assign(FSectorCount, 0);
  for (uint32_t s = 0; s < FSectorCount; ++s) FUsed[s] = fat[s] != kFreeSect;
  FMiniStream = std::move(miniStream);
  FMiniStreamSize = miniSize;
  FMiniFatSectors = std::move(miniFatSectors);
  FMiniFat = std::move(miniFat);
  FMiniUsed = std::move(miniUsed);
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node* n = nodes[i];
    if (n->type != STGTY_STREAM) continue;
    n->mini = places[i].mini;
    n->sectors = std::move(places[i].sectors);
    n->data.reset();
  }
  FDirty = false;
  FMiniChanged = false;
  if (!FReplaceTarget.empty()) {
    if (::rename(FSysPath.c_str(), FReplaceTarget.c_str()) != 0) {
      FDirty = true;
      RaiseStgErrno(errno, STG_E_WRITEFAULT, FReplaceTarget);
    }
    FSysPath = FReplaceTarget;
    FReplaceTarget.clear();
    ::close(FTargetLock);
    FTargetLock = -1;
    std::string folder = std::filesystem::path(FSysPath).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
}

}  // namespace vn::storage
