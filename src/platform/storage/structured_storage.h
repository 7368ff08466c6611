#pragma once
// Structured storage on our own compound-file engine: storages and streams
// inside one file, addressed by name or by "\" path. Names are Shift-JIS here
// and UTF-16 in the file. Objects are shared; a file stays open while any of
// its objects lives, and is committed when the last one goes.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/file_utils.h"
#include "platform/storage/storage_errors.h"

constexpr uint32_t STGM_READ = 0x0;
constexpr uint32_t STGM_WRITE = 0x1;
constexpr uint32_t STGM_READWRITE = 0x2;
constexpr uint32_t STGM_SHARE_EXCLUSIVE = 0x10;
constexpr uint32_t STGM_SHARE_DENY_WRITE = 0x20;
constexpr uint32_t STGM_SHARE_DENY_READ = 0x30;
constexpr uint32_t STGM_SHARE_DENY_NONE = 0x40;
constexpr uint32_t STGM_CREATE = 0x1000;
constexpr uint32_t STGM_TRANSACTED = 0x10000;
constexpr uint32_t STGM_DELETEONRELEASE = 0x4000000;

constexpr uint32_t STGTY_STORAGE = 1;
constexpr uint32_t STGTY_STREAM = 2;
constexpr uint32_t STGTY_ROOT = 5;

constexpr uint32_t STGMOVE_MOVE = 0;
constexpr uint32_t STGMOVE_COPY = 1;
constexpr uint32_t STGC_DEFAULT = 0;
// The commit reaches the system's cache only; a later commit or the release
// of the file brings it to the disk.
constexpr uint32_t STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4;
constexpr uint32_t STATFLAG_DEFAULT = 0;
constexpr uint32_t STATFLAG_NONAME = 1;

using CLSID = std::array<uint8_t, 16>;

struct STATSTG {
  AnsiString pwcsName;  // Shift-JIS; empty with STATFLAG_NONAME
  uint32_t type = 0;
  uint64_t cbSize = 0;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  uint32_t grfMode = 0;
  CLSID clsid{};
  uint32_t grfStateBits = 0;
};

namespace vn::storage {
class CompoundFile;
struct Node;
}  // namespace vn::storage

class IStream;
class IStorage;
using IStreamPtr = std::shared_ptr<IStream>;
using IStoragePtr = std::shared_ptr<IStorage>;

class IStorage {
 public:
  IStorage(std::shared_ptr<vn::storage::CompoundFile> file, std::shared_ptr<vn::storage::Node> node,
           uint32_t mode);
  ~IStorage();
  IStorage(const IStorage&) = delete;
  IStorage& operator=(const IStorage&) = delete;

  // STGM_CREATE replaces an element of the same name; without it an existing
  // one raises STG_E_FILEALREADYEXISTS.
  IStreamPtr CreateStream(const AnsiString& path, uint32_t mode);
  IStreamPtr OpenStream(const AnsiString& path, uint32_t mode);
  IStoragePtr CreateStorage(const AnsiString& path, uint32_t mode);
  IStoragePtr OpenStorage(const AnsiString& path, uint32_t mode);
  void DestroyElement(const AnsiString& name);
  void RenameElement(const AnsiString& oldName, const AnsiString& newName);
  // STGMOVE_MOVE or STGMOVE_COPY; an element of newName in dest is replaced.
  void MoveElementTo(const AnsiString& name, IStorage& dest, const AnsiString& newName, uint32_t flags);
  // Merges everything of this storage into dest, replacing same-named elements.
  void CopyTo(IStorage& dest);
  // The elements in the format's order (name length, then upper-cased name).
  std::vector<STATSTG> EnumElements();
  STATSTG Stat(uint32_t flags = STATFLAG_DEFAULT);
  void SetClass(const CLSID& Value);
  // Writes every change of the file into it. The root's commit waits until
  // the new state is on disk (unless it is a temporary file or flags ask for
  // the cache); a sub-storage's, as in direct mode, publishes it the way a
  // commit to the cache does, and the root's next commit makes it durable.
  // As a sub-storage's commit.
  void Commit(uint32_t flags = STGC_DEFAULT);
  // Counts every change of the file, for change detection.
  uint64_t ChangeCount() const;
  const std::shared_ptr<vn::storage::CompoundFile>& File() const { return FFile; }

 private:
  std::shared_ptr<vn::storage::Node> Resolve(const AnsiString& path, AnsiString& last);
  std::shared_ptr<vn::storage::Node> AddElement(const AnsiString& path, uint32_t mode, uint32_t type);
  std::shared_ptr<vn::storage::Node> FindElement(const AnsiString& path, uint32_t mode, bool storage);
  void CheckWritable() const;
  std::shared_ptr<vn::storage::CompoundFile> FFile;
  std::shared_ptr<vn::storage::Node> FNode;
  uint32_t FMode;
};

class IStream {
 public:
  IStream(std::shared_ptr<vn::storage::CompoundFile> file, std::shared_ptr<vn::storage::Node> node, uint32_t mode);
  ~IStream();
  IStream(const IStream&) = delete;
  IStream& operator=(const IStream&) = delete;

  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* buffer, uint32_t count);
  // origin: 0 set, 1 current, 2 end; a position before 0 raises STG_E_INVALIDFUNCTION.
  uint64_t Seek(int64_t offset, int origin);
  void SetSize(uint64_t Value);
  STATSTG Stat(uint32_t flags = STATFLAG_DEFAULT);
  void Commit(uint32_t flags = STGC_DEFAULT);

 private:
  void CheckLive() const;
  std::shared_ptr<vn::storage::CompoundFile> FFile;
  std::shared_ptr<vn::storage::Node> FNode;
  uint32_t FMode;
  uint64_t FPosition = 0;
};

// The file-level entry points. fileName is Shift-JIS. An empty name with
// STGM_DELETEONRELEASE makes a fresh temporary file.
IStoragePtr StgCreateDocfile(const AnsiString& fileName, uint32_t mode);
IStoragePtr StgOpenStorage(const AnsiString& fileName, uint32_t mode);
bool StgIsStorageFile(const AnsiString& fileName);

namespace vn::storage {
// Raises STG_E_INVALIDNAME unless name is a valid element name.
WideString CheckElementName(const AnsiString& name);
// The format's order: shorter names first, then by upper-cased UTF-16.
int CompareElementNames(const WideString& a, const WideString& b);
// 100 ns ticks since 1601-01-01 UTC.
uint64_t NowFileTime();
// Content builders stamp every storage with one fixed time, so that the same
// source gives the same bytes; 0 goes back to the clock.
void SetFixedFileTime(uint64_t Ticks);
// Splits a "\\" path into its names; a trail byte 0x5C of a Shift-JIS
// character is not a separator.
std::vector<AnsiString> SplitElementPath(const AnsiString& path);
}  // namespace vn::storage
