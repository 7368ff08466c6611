// The commit: the changes since the last one go to free sectors, then the
// header that points at them. Nothing the committed state uses is written.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/rtl/durable_save.h"
#include "platform/storage/compound_file.h"
#include "platform/storage/compound_format.h"

namespace vn::storage {

using namespace format;

namespace {

uint64_t Ceil(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit; }

// The FAT of the new state: the committed entries, with each FAT sector
// that the commit changes copied out first.
class FatDelta {
 public:
  FatDelta(const std::vector<uint32_t>& base, uint32_t perSector) : FBase(base), FPer(perSector) {}
  uint32_t Get(uint32_t s) const {
    if (FLast && s / FPer == FLastIndex) return (*FLast)[s % FPer];
    auto it = FSectors.find(s / FPer);
    if (it != FSectors.end()) return it->second[s % FPer];
    return s < FBase.size() ? FBase[s] : kFreeSect;
  }
  void Set(uint32_t s, uint32_t v) {
    if (Get(s) == v) return;
    Sector(s / FPer)[s % FPer] = v;
  }
  // The entries of FAT sector i.
  std::vector<uint32_t>& Sector(uint32_t i) {
    if (FLast && i == FLastIndex) return *FLast;
    auto [it, fresh] = FSectors.try_emplace(i);
    FLast = &it->second;
    FLastIndex = i;
    if (fresh) {
      it->second.assign(FPer, kFreeSect);
      const size_t from = size_t(i) * FPer;
      if (from < FBase.size())
        std::copy(FBase.begin() + ptrdiff_t(from), FBase.begin() + ptrdiff_t(std::min(from + FPer, FBase.size())),
                  it->second.begin());
    }
    return it->second;
  }
  bool Differs(uint32_t i) const {
    auto it = FSectors.find(i);
    if (it == FSectors.end()) return false;
    const size_t from = size_t(i) * FPer;
    if (from + FPer > FBase.size()) return true;
    return !std::equal(it->second.begin(), it->second.end(), FBase.begin() + ptrdiff_t(from));
  }
  const std::map<uint32_t, std::vector<uint32_t>>& Sectors() const { return FSectors; }

 private:
  const std::vector<uint32_t>& FBase;
  uint32_t FPer;
  std::map<uint32_t, std::vector<uint32_t>> FSectors;
  std::vector<uint32_t>* FLast = nullptr;  // the sector touched last (runs of a chain share one)
  uint32_t FLastIndex = 0;
};

}  // namespace

class CommitPlan {
 public:
  CommitPlan(CompoundFile& file, bool toDisk)
      : F(file), FToDisk(toDisk), FSs(file.SectorSize()), FPer(FSs / 4), FFat(file.FFat, FPer) {}
  // Everything but the header, in this order: stream contents, the mini
  // stream and its FAT, the directory, the FAT with the DIFAT.
  void Run() {
    PlaceStreams();
    PlaceMiniStreams();
    WriteDirectory();
    WriteFat();
  }
  void WriteHeader();
  // The header is written: the new state is the committed one.
  void Apply();
  // The commit failed: the sectors it took are free again.
  void Abandon();

 private:
  struct Place {
    bool mini = false;
    std::vector<uint32_t> sectors;
  };
  uint32_t Take() {
    uint32_t s = F.TakeSector(CompoundFile::kTaken);
    FTaken.push_back(s);
    return s;
  }
  // A committed sector the new state no longer uses.
  void Free(uint32_t s) {
    FFat.Set(s, kFreeSect);
    FFreed.push_back(s);
  }
  void Link(const std::vector<uint32_t>& chain) {
    for (size_t k = 0; k < chain.size(); ++k)
      FFat.Set(chain[k], k + 1 < chain.size() ? chain[k + 1] : kEndOfChain);
  }
  // Writes image to a new sector in place of table[i] (a new entry when i is
  // past the committed count) and frees the old one.
  void Relocate(std::vector<uint32_t>& table, size_t i, size_t committed, const void* image) {
    uint32_t s = Take();
    F.WriteAt(F.SectorOffset(s), image, FSs);
    if (i < committed) Free(table[i]);
    if (i >= table.size()) table.resize(i + 1);
    table[i] = s;
  }
  void PlaceStreams();
  void PlaceMiniStreams();
  void WriteDirectory();
  void WriteFat();
  DirectoryEntry EntryOf(const Node& n) const;
  std::vector<uint32_t> DifatImage(size_t d, const std::vector<uint32_t>& fat,
                                   const std::vector<uint32_t>& difat) const;

  CompoundFile& F;
  bool FToDisk;
  uint32_t FSs, FPer;
  FatDelta FFat;
  std::vector<uint32_t> FTaken, FFreed;
  std::vector<Node*> FChanged;  // live changed streams
  std::unordered_map<const Node*, Place> FPlaces;
  bool FMiniChanged = false;
  std::vector<uint32_t> FMiniFat, FMiniFatSectors, FMiniStream;
  std::vector<uint8_t> FMiniUsed;
  uint64_t FMiniSize = 0;
  std::vector<uint32_t> FDirSectors;
  std::map<uint32_t, std::vector<uint8_t>> FDirImages;
  std::vector<uint32_t> FFatSectors, FDifatSectors;
};

// Large streams: a changed one that was spilled is already on disk; one
// still in memory goes to new sectors now.
void CommitPlan::PlaceStreams() {
  for (auto& n : F.FChangedNodes)
    if (!n->removed && n->changed) FChanged.push_back(n.get());
  for (uint32_t s : F.FReleasedSectors) Free(s);
  for (Node* n : FChanged) {
    if (n->size < kMiniCutoff) continue;
    Place p;
    const size_t need = size_t(Ceil(n->size, FSs));
    if (n->data) {
      p.sectors.reserve(need);
      while (p.sectors.size() < need) p.sectors.push_back(Take());
      F.WriteRuns(p.sectors, n->data->data(), size_t(n->size));
    } else {
      p.sectors = n->spilled;
    }
    Link(p.sectors);
    FPlaces[n] = std::move(p);
  }
}

// Small streams live in 64-byte mini sectors inside the mini stream, whose
// sectors are copied to new ones before they change. A rewritten stream
// takes its former mini sectors again, so it changes nothing but its
// content.
void CommitPlan::PlaceMiniStreams() {
  FMiniFat = F.FMiniFat;
  FMiniFatSectors = F.FMiniFatSectors;
  FMiniStream = F.FMiniStream;
  FMiniSize = F.FMiniStreamSize;
  std::vector<Node*> small;
  for (Node* n : FChanged)
    if (n->size > 0 && n->size < kMiniCutoff) small.push_back(n);
  FMiniChanged = !small.empty() || !F.FReleasedMini.empty();
  if (!FMiniChanged) return;
  std::stable_partition(small.begin(), small.end(), [](Node* n) { return !n->formerMini.empty(); });

  FMiniUsed = F.FMiniUsed;
  for (uint32_t m : F.FReleasedMini) {
    if (m < FMiniUsed.size()) FMiniUsed[m] = 0;
    if (m < FMiniFat.size()) FMiniFat[m] = kFreeSect;
  }
  const uint32_t perContainer = FSs / kMiniSize;
  std::map<uint32_t, std::vector<uint8_t>> containers;  // index in the mini stream -> new content
  auto container = [&](uint32_t c) -> std::vector<uint8_t>& {
    auto [it, fresh] = containers.try_emplace(c);
    if (fresh) {
      it->second.assign(FSs, 0);
      if (c < F.FMiniStream.size()) F.ReadAt(F.SectorOffset(F.FMiniStream[c]), it->second.data(), FSs);
    }
    return it->second;
  };
  uint32_t cursor = 0;
  auto take = [&](uint32_t m, std::vector<uint32_t>& chain) {
    if (m >= FMiniUsed.size()) FMiniUsed.resize(size_t(m) + 1, 0);
    if (m >= FMiniFat.size()) FMiniFat.resize(size_t(m) + 1, kFreeSect);
    FMiniUsed[m] = 1;
    chain.push_back(m);
  };
  for (Node* n : small) {
    const size_t need = size_t(Ceil(n->size, kMiniSize));
    Place p;
    p.mini = true;
    for (uint32_t m : n->formerMini)
      if (p.sectors.size() < need && m < FMiniUsed.size() && !FMiniUsed[m]) take(m, p.sectors);
    while (p.sectors.size() < need) {
      while (cursor < FMiniUsed.size() && FMiniUsed[cursor]) ++cursor;
      take(cursor, p.sectors);
    }
    for (size_t k = 0; k < need; ++k) {
      FMiniFat[p.sectors[k]] = k + 1 < need ? p.sectors[k + 1] : kEndOfChain;
      const uint32_t m = p.sectors[k];
      std::vector<uint8_t>& image = container(m / perContainer);
      uint8_t* at = image.data() + size_t(m % perContainer) * kMiniSize;
      const size_t len = size_t(std::min<uint64_t>(kMiniSize, n->size - k * kMiniSize));
      std::memcpy(at, n->data->data() + k * kMiniSize, len);
      std::memset(at + len, 0, kMiniSize - len);
    }
    FPlaces[n] = std::move(p);
  }

  // The mini stream ends after its last mini sector in use.
  size_t extent = FMiniUsed.size();
  while (extent > 0 && !FMiniUsed[extent - 1]) --extent;
  FMiniUsed.resize(extent);
  FMiniSize = uint64_t(extent) * kMiniSize;
  const size_t count = size_t(Ceil(FMiniSize, FSs)), committed = F.FMiniStream.size();
  FMiniStream.resize(std::min(count, committed));
  for (size_t c = 0; c < count; ++c)
    if (c >= committed || containers.count(uint32_t(c)))
      Relocate(FMiniStream, c, committed, container(uint32_t(c)).data());
  for (size_t c = count; c < committed; ++c) Free(F.FMiniStream[c]);
  Link(FMiniStream);

  // Its FAT: only the sectors whose entries changed are written.
  const size_t fatCount = size_t(Ceil(extent, FPer)), fatCommitted = F.FMiniFatSectors.size();
  FMiniFat.resize(fatCount * FPer, kFreeSect);
  FMiniFatSectors.resize(std::min(fatCount, fatCommitted));
  for (size_t i = 0; i < fatCount; ++i) {
    const uint32_t* image = FMiniFat.data() + i * FPer;
    if (i < fatCommitted && std::equal(image, image + FPer, F.FMiniFat.begin() + ptrdiff_t(i * FPer))) continue;
    Relocate(FMiniFatSectors, i, fatCommitted, image);
  }
  for (size_t i = fatCount; i < fatCommitted; ++i) Free(F.FMiniFatSectors[i]);
  Link(FMiniFatSectors);
}

DirectoryEntry CommitPlan::EntryOf(const Node& n) const {
  DirectoryEntry e = EmptyEntry();
  const size_t len = std::min<size_t>(n.name.size(), 31);
  std::copy(n.name.begin(), n.name.begin() + ptrdiff_t(len), e.name);
  e.nameBytes = uint16_t((len + 1) * 2);
  e.type = uint8_t(n.type);
  e.color = n.red ? kRed : kBlack;
  if (n.left) e.left = n.left->slot;
  if (n.right) e.right = n.right->slot;
  if (n.treeRoot) e.child = n.treeRoot->slot;
  if (n.IsStorage()) {
    std::memcpy(e.clsid, n.clsid.data(), 16);
    e.stateBits = n.stateBits;
    e.ctime = StoredTime::Of(n.ctime);
    e.mtime = StoredTime::Of(n.mtime);
  }
  if (n.type == STGTY_ROOT) {
    e.startSector = FMiniStream.empty() ? kEndOfChain : FMiniStream[0];
    e.size = FMiniSize;
  } else if (n.type == STGTY_STREAM) {
    auto it = FPlaces.find(&n);
    const std::vector<uint32_t>& sectors = it != FPlaces.end() ? it->second.sectors : n.sectors;
    e.startSector = sectors.empty() ? kEndOfChain : sectors[0];
    e.size = n.size;
  } else {
    e.startSector = 0;
  }
  return e;
}

// Entries keep their slots; a sector of the directory is written only when
// an entry in it changed.
void CommitPlan::WriteDirectory() {
  const uint32_t perSector = FSs / sizeof(DirectoryEntry);
  const size_t count = F.FSlots.size() / perSector, committed = F.FDirSectors.size();
  std::set<uint32_t> sectors{0};  // the root entry holds the mini stream
  sectors.insert(F.FChangedDirSectors.begin(), F.FChangedDirSectors.end());
  for (size_t i = committed; i < count; ++i) sectors.insert(uint32_t(i));
  FDirSectors = F.FDirSectors;
  FDirSectors.resize(std::min(count, committed));
  std::vector<uint8_t> image(FSs);
  for (uint32_t i : sectors) {
    if (i >= count) continue;
    for (uint32_t k = 0; k < perSector; ++k) {
      const Node* n = F.FSlots[size_t(i) * perSector + k];
      DirectoryEntry e = n ? EntryOf(*n) : EmptyEntry();
      std::memcpy(image.data() + k * sizeof e, &e, sizeof e);
    }
    if (i < committed && std::memcmp(image.data(), F.FDirectory.data() + size_t(i) * FSs, FSs) == 0) continue;
    Relocate(FDirSectors, i, committed, image.data());
    FDirImages[i] = image;
  }
  Link(FDirSectors);
}

std::vector<uint32_t> CommitPlan::DifatImage(size_t d, const std::vector<uint32_t>& fat,
                                             const std::vector<uint32_t>& difat) const {
  std::vector<uint32_t> image(FPer, kFreeSect);
  for (size_t j = 0; j + 1 < FPer; ++j) {
    const size_t idx = kHeaderDifatCount + d * (FPer - 1) + j;
    if (idx < fat.size()) image[j] = fat[idx];
  }
  image[FPer - 1] = d + 1 < difat.size() ? difat[d + 1] : kEndOfChain;
  return image;
}

// The FAT describes itself, so writing a changed FAT sector elsewhere
// changes the FAT again: sectors are moved until every changed one has
// moved, the FAT covers every sector, and the DIFAT names them all.
void CommitPlan::WriteFat() {
  FFatSectors = F.FFatSectors;
  FDifatSectors = F.FDifatSectors;
  const size_t fatCommitted = FFatSectors.size(), difatCommitted = FDifatSectors.size();
  std::set<uint32_t> moved;
  std::vector<uint8_t> difatMoved(difatCommitted, 0);
  for (bool again = true; again;) {
    again = false;
    for (uint32_t s : FFatSectors) FFat.Set(s, kFatSect);
    for (uint32_t s : FDifatSectors) FFat.Set(s, kDifSect);
    const uint64_t need = Ceil(F.SectorEnd(), FPer);
    while (FFatSectors.size() < need) {
      uint32_t s = Take();
      FFat.Set(s, kFatSect);
      moved.insert(uint32_t(FFatSectors.size()));
      FFatSectors.push_back(s);
      again = true;
    }
    const size_t needDifat = FFatSectors.size() > kHeaderDifatCount
                                 ? size_t(Ceil(FFatSectors.size() - kHeaderDifatCount, FPer - 1))
                                 : 0;
    while (FDifatSectors.size() < needDifat) {
      uint32_t s = Take();
      FFat.Set(s, kDifSect);
      FDifatSectors.push_back(s);
      difatMoved.push_back(1);
      again = true;
    }
    for (auto& [i, entries] : FFat.Sectors()) {
      if (i >= fatCommitted || moved.count(i) || !FFat.Differs(i)) continue;
      uint32_t s = Take();
      FFat.Set(s, kFatSect);
      Free(FFatSectors[i]);
      FFatSectors[i] = s;
      moved.insert(i);
      again = true;
    }
    for (size_t d = 0; d < FDifatSectors.size(); ++d) {
      if (difatMoved[d] ||
          DifatImage(d, FFatSectors, FDifatSectors) == DifatImage(d, F.FFatSectors, F.FDifatSectors))
        continue;
      uint32_t s = Take();
      FFat.Set(s, kDifSect);
      Free(FDifatSectors[d]);
      FDifatSectors[d] = s;
      difatMoved[d] = 1;
      again = true;
    }
  }
  for (uint32_t i : moved) F.WriteAt(F.SectorOffset(FFatSectors[i]), FFat.Sector(i).data(), FSs);
  for (size_t d = 0; d < FDifatSectors.size(); ++d)
    if (difatMoved[d])
      F.WriteAt(F.SectorOffset(FDifatSectors[d]), DifatImage(d, FFatSectors, FDifatSectors).data(), FSs);
}

void CommitPlan::WriteHeader() {
  FileHeader h{};
  std::memcpy(h.signature, kSignature, sizeof kSignature);
  h.minorVersion = kMinorVersion;
  h.majorVersion = F.FMajorVersion;
  h.byteOrder = kByteOrderMark;
  h.sectorShift = uint16_t(F.FSectorShift);
  h.miniSectorShift = kMiniShift;
  h.directorySectorCount = F.FMajorVersion == 4 ? uint32_t(FDirSectors.size()) : 0;
  h.fatSectorCount = uint32_t(FFatSectors.size());
  h.firstDirectorySector = FDirSectors[0];
  h.miniStreamCutoff = kMiniCutoff;
  h.firstMiniFatSector = FMiniFatSectors.empty() ? kEndOfChain : FMiniFatSectors[0];
  h.miniFatSectorCount = uint32_t(FMiniFatSectors.size());
  h.firstDifatSector = FDifatSectors.empty() ? kEndOfChain : FDifatSectors[0];
  h.difatSectorCount = uint32_t(FDifatSectors.size());
  for (uint32_t k = 0; k < kHeaderDifatCount; ++k)
    h.difat[k] = k < FFatSectors.size() ? FFatSectors[k] : kFreeSect;
  std::vector<uint8_t> bytes(FSs, 0);
  std::memcpy(bytes.data(), &h, sizeof h);
  F.WriteAt(0, bytes.data(), bytes.size());
}

void CommitPlan::Apply() {
  F.FFat.resize(FFatSectors.size() * FPer, kFreeSect);
  for (auto& [i, entries] : FFat.Sectors())
    std::copy(entries.begin(), entries.end(), F.FFat.begin() + ptrdiff_t(size_t(i) * FPer));
  F.FFatSectors = std::move(FFatSectors);
  F.FDifatSectors = std::move(FDifatSectors);
  F.FDirectory.resize(FDirSectors.size() * FSs);
  for (auto& [i, image] : FDirImages)
    std::copy(image.begin(), image.end(), F.FDirectory.begin() + ptrdiff_t(size_t(i) * FSs));
  F.FDirSectors = std::move(FDirSectors);
  if (FMiniChanged) {
    F.FMiniFat = std::move(FMiniFat);
    F.FMiniUsed = std::move(FMiniUsed);
    F.FMiniFatSectors = std::move(FMiniFatSectors);
    F.FMiniStream = std::move(FMiniStream);
    F.FMiniStreamSize = FMiniSize;
  }

  for (uint32_t s : FTaken) F.FSectorState[s] = CompoundFile::kCommitted;
  // A state whose header may still be the one on disk keeps its sectors
  // until the next flush.
  const bool reserve = !FToDisk && !F.FDeleteOnRelease;
  for (uint32_t s : FFreed) {
    uint8_t& state = F.FSectorState[s];
    state &= uint8_t(~CompoundFile::kCommitted);
    if (reserve) {
      if (!(state & CompoundFile::kReserved)) F.FReserved.push_back(s);
      state |= CompoundFile::kReserved;
    } else if (!state) {
      F.FFreeHint = std::min(F.FFreeHint, s);
    }
  }
  for (Node* n : FChanged) {
    for (uint32_t s : n->spilled) F.FSectorState[s] = CompoundFile::kCommitted;
    auto it = FPlaces.find(n);
    if (it != FPlaces.end()) {
      n->mini = it->second.mini;
      n->sectors = std::move(it->second.sectors);
    } else {
      n->mini = false;
      n->sectors.clear();
    }
    n->data.reset();
    n->spilled.clear();
    n->formerMini.clear();
    n->changed = false;
  }
  F.FChangedNodes.clear();
  F.FReleasedSectors.clear();
  F.FReleasedMini.clear();
  for (uint32_t i : F.FChangedDirSectors) F.FChangedDirFlags[i] = 0;
  F.FChangedDirSectors.clear();
}

void CommitPlan::Abandon() {
  for (uint32_t s : FTaken) F.FSectorState[s] = 0;
  if (!FTaken.empty()) F.FFreeHint = std::min(F.FFreeHint, *std::min_element(FTaken.begin(), FTaken.end()));
}

void CompoundFile::Commit(bool toDisk) {
  if (!FWritable) return;
  CheckAlive();
  // A replacement is renamed over the old file only once it is on disk.
  if (!FReplaceTarget.empty()) toDisk = true;
  // Only a burst of commits stays in the cache, for at most a second: a
  // lone change still reaches the disk at once.
  if (!toDisk && std::chrono::steady_clock::now() - FLastSync >= std::chrono::seconds(1)) toDisk = true;
  if (!FDirty) {
    if (toDisk) Sync();
    return;
  }
  // A file that has no committed state yet (a new one, or one written
  // beside the file it replaces) has no old state to keep: the flush after
  // its header is enough.
  const bool journal = !FDirSectors.empty();
  CommitPlan plan(*this, toDisk);
  try {
    plan.Run();
    if (toDisk && journal) Sync();
    plan.WriteHeader();
    if (toDisk) Sync();
  } catch (...) {
    plan.Abandon();
    throw;
  }
  plan.Apply();
  FDirty = false;
  // Free sectors at the end go, now that no header on disk needs them.
  const uint32_t end = SectorEnd();
  FSectorState.resize(end);
  const uint64_t bytes = (uint64_t(end) + 1) << FSectorShift;
  if (bytes < FFileBytes) Resize(bytes);
  if (!FReplaceTarget.empty()) {
    if (int err = CommitReplacement(FSysPath, FReplaceTarget)) {
      FDirty = true;
      RaiseStgErrno(err, STG_E_WRITEFAULT, FReplaceTarget);
    }
    FSysPath = FReplaceTarget;
    FReplaceTarget.clear();
    ::close(FTargetLock);
    FTargetLock = -1;
  }
}

}  // namespace vn::storage
