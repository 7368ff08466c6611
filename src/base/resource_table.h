#pragma once
// The resource table that an executable of ours carries behind its own
// bytes, in place of the resource section of the platform the system was
// written for. Compiled into the base library and into the extractor stub,
// with nothing but the C++ library and zlib's CRC-32.
//
// Layout, little-endian, at the very end of the file:
//
//   the executable's own bytes (the image)
//   the table, at offset T, S bytes:
//       u32 count
//       count entries, each:
//           key type, key name, u32 data size n, n data bytes
//       a key is u8 kind, then for kind 0 a u32 number, for kind 1 a u16
//       length (1..65535) and that many bytes of text (Shift-JIS)
//   the trailer, 32 bytes:
//       u64 T   u64 S   u32 CRC-32 of the S table bytes   u32 version (1)
//       8 bytes magic "VNRSRC\x1A\x01"
//
// T + S + 32 is the file's size. Entries carry no language: every resource
// is neutral. Type and name together are unique, texts compared without
// ASCII case.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vn::base::resources {

constexpr std::size_t kTrailerSize = 32;
constexpr uint32_t kTableVersion = 1;

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Key {
  bool IsNumber = false;
  uint32_t Number = 0;
  std::string Text;
  static Key Of(uint32_t number) { return Key{true, number, {}}; }
  static Key Of(std::string text) { return Key{false, 0, std::move(text)}; }
};

struct EntryPlace {
  Key Type;
  Key Name;
  uint64_t Offset = 0;  // of the data, from the start of the file
  uint32_t Size = 0;
};

struct Table {
  uint64_t ImageSize = 0;  // the bytes before the table (the whole file without one)
  std::vector<EntryPlace> Entries;
};

// The table of a file whose bytes are data[0, size). False (with ImageSize
// the whole file) when the file ends in no trailer; FormatError when the
// trailer or the table does not fit the file or fails its checksum.
bool ReadTable(const uint8_t* data, uint64_t size, Table& table);

struct EntryData {
  Key Type;
  Key Name;
  const uint8_t* Data = nullptr;
  uint32_t Size = 0;
};

// The table and trailer to write behind an image of imageSize bytes.
std::vector<uint8_t> EncodeTable(uint64_t imageSize, const std::vector<EntryData>& entries);

}  // namespace vn::base::resources
