#pragma once
// The compound-file format on disk: the header at the start of the file, the
// 128-byte directory entry, and the special sector numbers. Fields are
// little-endian; the structs are copied to and from the bytes as they stand.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vn::storage::format {

static_assert(std::endian::native == std::endian::little, "the on-disk structs are copied byte for byte");

constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr uint32_t kMiniCutoff = 4096;  // smaller streams live in the mini stream
constexpr uint32_t kMiniShift = 6;
constexpr uint32_t kMiniSize = 1u << kMiniShift;
constexpr uint32_t kHeaderDifatCount = 109;  // FAT sector numbers held by the header itself

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint16_t kByteOrderMark = 0xFFFE;
constexpr uint16_t kMinorVersion = 0x003E;

struct FileHeader {
  uint8_t signature[8];
  uint8_t clsid[16];
  uint16_t minorVersion;
  uint16_t majorVersion;  // 3: 512-byte sectors, 4: 4096-byte sectors
  uint16_t byteOrder;
  uint16_t sectorShift;
  uint16_t miniSectorShift;
  uint8_t reserved[6];
  uint32_t directorySectorCount;  // 0 in version 3
  uint32_t fatSectorCount;
  uint32_t firstDirectorySector;
  uint32_t transactionSignature;
  uint32_t miniStreamCutoff;
  uint32_t firstMiniFatSector;
  uint32_t miniFatSectorCount;
  uint32_t firstDifatSector;
  uint32_t difatSectorCount;
  uint32_t difat[kHeaderDifatCount];
};
static_assert(sizeof(FileHeader) == 512);
static_assert(offsetof(FileHeader, minorVersion) == 0x18);
static_assert(offsetof(FileHeader, majorVersion) == 0x1A);
static_assert(offsetof(FileHeader, byteOrder) == 0x1C);
static_assert(offsetof(FileHeader, sectorShift) == 0x1E);
static_assert(offsetof(FileHeader, miniSectorShift) == 0x20);
static_assert(offsetof(FileHeader, directorySectorCount) == 0x28);
static_assert(offsetof(FileHeader, fatSectorCount) == 0x2C);
static_assert(offsetof(FileHeader, firstDirectorySector) == 0x30);
static_assert(offsetof(FileHeader, miniStreamCutoff) == 0x38);
static_assert(offsetof(FileHeader, firstMiniFatSector) == 0x3C);
static_assert(offsetof(FileHeader, miniFatSectorCount) == 0x40);
static_assert(offsetof(FileHeader, firstDifatSector) == 0x44);
static_assert(offsetof(FileHeader, difatSectorCount) == 0x48);
static_assert(offsetof(FileHeader, difat) == 0x4C);

// A 64-bit file time stored at an offset that is not 8-aligned.
struct StoredTime {
  uint32_t low;
  uint32_t high;
  uint64_t Value() const { return uint64_t(high) << 32 | low; }
  static StoredTime Of(uint64_t v) { return {uint32_t(v), uint32_t(v >> 32)}; }
};

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

struct DirectoryEntry {
  char16_t name[32];
  uint16_t nameBytes;  // with the terminating zero
  uint8_t type;        // 0 for an unused entry
  uint8_t color;
  uint32_t left;
  uint32_t right;
  uint32_t child;  // root of a storage's sibling tree
  uint8_t clsid[16];
  uint32_t stateBits;
  StoredTime ctime;
  StoredTime mtime;
  uint32_t startSector;  // the root's is the mini stream's
  uint64_t size;         // only the low 32 bits count in version 3
};
static_assert(sizeof(DirectoryEntry) == 128);
static_assert(offsetof(DirectoryEntry, nameBytes) == 0x40);
static_assert(offsetof(DirectoryEntry, type) == 0x42);
static_assert(offsetof(DirectoryEntry, color) == 0x43);
static_assert(offsetof(DirectoryEntry, left) == 0x44);
static_assert(offsetof(DirectoryEntry, right) == 0x48);
static_assert(offsetof(DirectoryEntry, child) == 0x4C);
static_assert(offsetof(DirectoryEntry, clsid) == 0x50);
static_assert(offsetof(DirectoryEntry, stateBits) == 0x60);
static_assert(offsetof(DirectoryEntry, ctime) == 0x64);
static_assert(offsetof(DirectoryEntry, mtime) == 0x6C);
static_assert(offsetof(DirectoryEntry, startSector) == 0x74);
static_assert(offsetof(DirectoryEntry, size) == 0x78);

// An unused entry as the format wants it: zeros, no links.
inline DirectoryEntry EmptyEntry() {
  DirectoryEntry e{};
  e.left = e.right = e.child = kNoStream;
  return e;
}

}  // namespace vn::storage::format
