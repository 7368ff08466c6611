#pragma once
// The compound-file engine under IStorage/IStream: the element tree of one
// file in memory, stream contents read from their sectors on demand, changed
// contents held in memory until the next commit. A commit writes only into
// sectors the committed state does not use, then the header, so the file on
// disk is always either the old or the new state.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/structured_storage.h"

namespace vn::storage {

struct Node {
  WideString name;
  uint32_t type = STGTY_STREAM;
  CLSID clsid{};
  uint32_t stateBits = 0;
  uint64_t ctime = 0;
  uint64_t mtime = 0;
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> children;  // in the format's order
  // Stream: size and the committed place of its content (main or mini sectors).
  uint64_t size = 0;
  bool mini = false;
  std::vector<uint32_t> sectors;
  // The content when it changed since the last commit.
  std::unique_ptr<std::vector<uint8_t>> data;
  int openCount = 0;
  bool removed = false;

  bool IsStorage() const { return type != STGTY_STREAM; }
  // Index of the child named n, or -1; pos receives the insertion point.
  int Find(const WideString& n, size_t* pos = nullptr) const;
  void Insert(std::shared_ptr<Node> child);
  std::shared_ptr<Node> Detach(Node* child);
  bool AnyOpen() const;
};

class CompoundFile {
 public:
  // mode: STGM flags; sharing and STGM_DELETEONRELEASE honoured.
  static std::shared_ptr<CompoundFile> Create(const AnsiString& fileName, uint32_t mode);
  static std::shared_ptr<CompoundFile> Open(const AnsiString& fileName, uint32_t mode);
  ~CompoundFile();
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  bool Writable() const { return FWritable; }
  const std::shared_ptr<Node>& Root() const { return FRoot; }
  uint64_t ChangeCount() const { return FChangeCount; }

  void ReadContent(const Node& n, uint64_t pos, void* buffer, size_t count);
  std::vector<uint8_t> LoadContent(const Node& n);
  // Brings the content of n into memory so that it can change.
  std::vector<uint8_t>& MutableContent(Node& n);
  // Records a change below storage s (times, change count).
  void Touch(Node* s);
  void NodeRemoved(const Node& n);
  // toDisk false may leave the new state in the system's cache, for at most
  // a second of further commits: it survives a crash of the program, not one
  // of the machine, until the next sync.
  void Commit(bool toDisk = true);

 private:
  CompoundFile() = default;
  void ReadStructure();
  void ReadAt(uint64_t offset, void* buffer, size_t count);
  void WriteAt(uint64_t offset, const void* buffer, size_t count);
  void Sync();
  void WriteRuns(const std::vector<uint32_t>& sectors, const uint8_t* data, size_t size);
  uint64_t SectorOffset(uint32_t sector) const { return (uint64_t(sector) + 1) << FSectorShift; }

  int FHandle = -1;
  std::string FSysPath;
  // While a new file replaces an old one: the old file's name and its lock.
  std::string FReplaceTarget;
  int FTargetLock = -1;
  bool FWritable = false;
  bool FDeleteOnRelease = false;
  bool FDirty = false;
  bool FMiniChanged = false;
  bool FUnsynced = false;  // written since the last sync
  std::chrono::steady_clock::time_point FLastSync{};
  uint64_t FChangeCount = 0;
  uint32_t FSectorShift = 9;
  uint16_t FMajorVersion = 3;
  std::shared_ptr<Node> FRoot;
  // The committed state.
  uint32_t FSectorCount = 0;
  std::vector<uint8_t> FUsed;  // sectors the committed state references
  std::vector<uint32_t> FMiniStream;
  uint64_t FMiniStreamSize = 0;
  std::vector<uint32_t> FMiniFatSectors;
  std::vector<uint32_t> FMiniFat;
  std::vector<uint8_t> FMiniUsed;  // mini sectors the committed state references
};

}  // namespace vn::storage
