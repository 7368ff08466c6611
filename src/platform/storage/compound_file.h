#pragma once
// The compound-file engine under IStorage/IStream: the element tree of one
// file in memory, stream contents read from their sectors on demand, changed
// contents held in memory (or written ahead into free sectors once their
// stream is closed) until the next commit.
//
// A commit is journaled: everything it writes goes to sectors that no state
// a header on disk may describe uses, the file is flushed, then the header
// that points at the new state is written and flushed. A power loss at any
// moment leaves a file that opens as the old or the new state. A commit
// costs what changed: directory entries keep their slots, and only the
// directory, FAT and mini-FAT sectors whose bytes changed are written, each
// to a free sector.
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/structured_storage.h"

namespace vn::storage {

constexpr uint32_t kNoSlot = 0xFFFFFFFF;

struct Node : std::enable_shared_from_this<Node> {
  WideString name;
  uint32_t type = STGTY_STREAM;
  CLSID clsid{};
  uint32_t stateBits = 0;
  uint64_t ctime = 0;
  uint64_t mtime = 0;
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> children;  // in the format's order

  // The directory entry and the sibling tree it sits in.
  uint32_t slot = kNoSlot;
  Node* left = nullptr;
  Node* right = nullptr;
  Node* up = nullptr;  // parent in the sibling tree
  bool red = false;
  Node* treeRoot = nullptr;  // a storage's: the root of its children's tree

  // Stream content. Until it changes it is where the last commit put it
  // (sectors, main or mini); then it is in data, or, for a large stream
  // that was closed, in spilled: free sectors written ahead of the commit.
  uint64_t size = 0;
  bool mini = false;
  std::vector<uint32_t> sectors;
  bool changed = false;
  std::unique_ptr<std::vector<uint8_t>> data;
  std::vector<uint32_t> spilled;
  std::vector<uint32_t> formerMini;  // taken again first, so a rewrite stays in its place

  int openCount = 0;
  bool removed = false;

  bool IsStorage() const { return type != STGTY_STREAM; }
  // Index of the child named n, or -1; pos receives the insertion point.
  int Find(const WideString& n, size_t* pos = nullptr) const;
  bool AnyOpen() const;
};

class CommitPlan;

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
  // The last object on n went: a changed large stream is written ahead.
  void Released(Node& n);

  // The element tree. Every change of it goes through these.
  std::shared_ptr<Node> AddElement(Node& folder, const WideString& name, uint32_t type);
  // Empties stream n in its place, under name (the same but for case).
  void EmptyStream(Node& n, const WideString& name);
  // Removes n and everything below it from the file.
  void DestroyElement(Node& folder, Node& n);
  // Moves n (with what is below it) into folder under name.
  void MoveElement(Node& n, Node& folder, const WideString& name);
  void SetClass(Node& n, const CLSID& clsid);
  // Records a change below storage s (times, change count).
  void Touch(Node* s);

  // toDisk false may leave the new state in the system's cache, for at most
  // a second of further commits: it survives a crash of the program, not
  // one of the machine, until the next flush; a power loss before that
  // leaves the last state committed to disk.
  void Commit(bool toDisk = true);

 private:
  friend class CommitPlan;
  CompoundFile() = default;

  // Reading the structure, in its steps.
  struct Layout;
  void ReadStructure();
  void ReadHeader(Layout& l);
  void ReadFat(Layout& l);
  void ReadDirectory(Layout& l);
  void ReadMiniFat(Layout& l);
  void ReadTree(Layout& l);

  void ReadAt(uint64_t offset, void* buffer, size_t count);
  void WriteAt(uint64_t offset, const void* buffer, size_t count);
  void Resize(uint64_t bytes);
  void Sync();
  void CheckAlive() const;
  void WriteRuns(const std::vector<uint32_t>& sectors, const uint8_t* data, size_t size);
  uint64_t SectorOffset(uint32_t sector) const { return (uint64_t(sector) + 1) << FSectorShift; }
  uint32_t SectorSize() const { return 1u << FSectorShift; }

  // Sector states. A sector is free when it has none.
  static constexpr uint8_t kCommitted = 1;  // used by the committed state
  static constexpr uint8_t kReserved = 2;   // used by a state whose header may be on disk
  static constexpr uint8_t kSpilled = 4;    // holds content written ahead of the commit
  static constexpr uint8_t kTaken = 8;      // taken by the commit under way
  uint32_t TakeSector(uint8_t state);
  void FreeSectors(const std::vector<uint32_t>& sectors, uint8_t state);
  uint32_t SectorEnd() const;  // one past the last sector in any state

  void MarkEntry(Node* n);
  void MarkSlot(uint32_t slot);
  void MarkChanged(Node& n);
  void ReleasePlace(Node& n);
  void Spill(Node& n);
  uint32_t TakeSlot();
  void Attach(Node& folder, std::shared_ptr<Node> n);
  std::shared_ptr<Node> Detach(Node& folder, Node& n);

  int FHandle = -1;
  std::string FSysPath;
  // While a new file replaces an old one: the old file's name and its lock.
  std::string FReplaceTarget;
  int FTargetLock = -1;
  bool FWritable = false;
  bool FDeleteOnRelease = false;
  bool FDead = false;  // stopped by the test hook, as a kill would
  bool FDirty = false;
  bool FUnsynced = false;  // written since the last flush
  uint64_t FFileBytes = 0;
  uint64_t FUnstarted = 0;  // bytes written since writeback was last started
  std::chrono::steady_clock::time_point FLastSync{};
  uint64_t FChangeCount = 0;
  uint32_t FSectorShift = 9;
  uint16_t FMajorVersion = 3;
  std::shared_ptr<Node> FRoot;

  // What changed since the last commit.
  std::vector<Node*> FSlots;  // directory slot -> its element, null when free
  std::set<uint32_t> FFreeSlots;
  std::vector<uint8_t> FChangedDirFlags;  // per directory sector: an entry in it changed
  std::vector<uint32_t> FChangedDirSectors;
  std::vector<std::shared_ptr<Node>> FChangedNodes;
  std::vector<uint32_t> FReleasedSectors;  // committed sectors the next commit frees
  std::vector<uint32_t> FReleasedMini;

  // The committed state.
  std::vector<uint8_t> FSectorState;
  std::vector<uint32_t> FReserved;  // sectors in kReserved
  uint32_t FFreeHint = 0;           // no free sector below it
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FFatSectors;
  std::vector<uint32_t> FDifatSectors;
  std::vector<uint32_t> FDirSectors;
  std::vector<uint8_t> FDirectory;  // the committed directory's bytes
  std::vector<uint32_t> FMiniFat;
  std::vector<uint8_t> FMiniUsed;  // mini sectors the committed state uses
  std::vector<uint32_t> FMiniFatSectors;
  std::vector<uint32_t> FMiniStream;
  uint64_t FMiniStreamSize = 0;
};

}  // namespace vn::storage
