#include "base/resource_table.h"

#include <zlib.h>

#include <cstring>

#include "platform/rtl/little_endian.h"

namespace vn::base::resources {

namespace {

constexpr uint8_t kMagic[8] = {'V', 'N', 'R', 'S', 'R', 'C', 0x1A, 0x01};
constexpr uint8_t kNumberKey = 0;
constexpr uint8_t kTextKey = 1;

uint32_t Crc(const uint8_t* data, uint64_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const auto n = static_cast<uInt>(size > (1u << 30) ? (1u << 30) : size);
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

// Walks the table's bytes; every read is checked against what remains.
class Cursor {
 public:
  Cursor(const uint8_t* data, uint64_t size, uint64_t base) : FData(data), FSize(size), FBase(base) {}
  uint64_t Remaining() const { return FSize - FPos; }
  const uint8_t* Take(uint64_t n, const char* what) {
    if (n > Remaining()) throw FormatError(std::string("the table ends inside ") + what);
    const uint8_t* p = FData + FPos;
    FPos += n;
    return p;
  }
  uint32_t Number16(const char* what) { return LoadLE16(Take(2, what)); }
  uint32_t Number32(const char* what) { return LoadLE32(Take(4, what)); }
  uint64_t FileOffset() const { return FBase + FPos; }
  Key ReadKey() {
    const uint8_t kind = *Take(1, "a key");
    if (kind == kNumberKey) return Key::Of(Number32("a key"));
    if (kind != kTextKey) throw FormatError("a key of unknown kind " + std::to_string(kind));
    const uint32_t length = Number16("a key");
    if (length == 0) throw FormatError("an empty key");
    const uint8_t* text = Take(length, "a key");
    return Key::Of(std::string(reinterpret_cast<const char*>(text), length));
  }

 private:
  const uint8_t* FData;
  uint64_t FSize;
  uint64_t FBase;
  uint64_t FPos = 0;
};

bool SameKey(const Key& a, const Key& b) {
  if (a.IsNumber != b.IsNumber) return false;
  if (a.IsNumber) return a.Number == b.Number;
  if (a.Text.size() != b.Text.size()) return false;
  for (std::size_t i = 0; i < a.Text.size(); ++i) {
    char x = a.Text[i], y = b.Text[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

void PutKey(std::vector<uint8_t>& out, const Key& key) {
  if (key.IsNumber) {
    out.push_back(kNumberKey);
    AppendLE32(out, key.Number);
    return;
  }
  if (key.Text.empty() || key.Text.size() > 0xFFFF)
    throw FormatError("a resource key of " + std::to_string(key.Text.size()) + " bytes");
  out.push_back(kTextKey);
  AppendLE16(out, static_cast<uint16_t>(key.Text.size()));
  out.insert(out.end(), key.Text.begin(), key.Text.end());
}

}  // namespace

bool ReadTable(const uint8_t* data, uint64_t size, Table& table) {
  table = Table{size, {}};
  if (size < kTrailerSize || std::memcmp(data + size - 8, kMagic, 8) != 0) return false;
  const uint8_t* trailer = data + size - kTrailerSize;
  const uint64_t offset = LoadLE64(trailer);
  const uint64_t length = LoadLE64(trailer + 8);
  const uint32_t crc = LoadLE32(trailer + 16);
  const uint32_t version = LoadLE32(trailer + 20);
  if (version != kTableVersion) throw FormatError("a table of version " + std::to_string(version));
  const uint64_t room = size - kTrailerSize;
  if (offset > room || length != room - offset) throw FormatError("the trailer does not fit the file's size");
  if (Crc(data + offset, length) != crc) throw FormatError("the table fails its checksum");

  Cursor c(data + offset, length, offset);
  const uint64_t count = c.Number32("the count");
  // Each entry takes at least two number keys and a size: 14 bytes.
  if (count > c.Remaining() / 14) throw FormatError("more entries than the table can hold");
  for (uint64_t i = 0; i < count; ++i) {
    EntryPlace e;
    e.Type = c.ReadKey();
    e.Name = c.ReadKey();
    e.Size = c.Number32("a size");
    e.Offset = c.FileOffset();
    c.Take(e.Size, "an entry's data");
    for (const auto& other : table.Entries)
      if (SameKey(other.Type, e.Type) && SameKey(other.Name, e.Name)) throw FormatError("an entry twice");
    table.Entries.push_back(std::move(e));
  }
  if (c.Remaining() != 0) throw FormatError("bytes behind the last entry");
  table.ImageSize = offset;
  return true;
}

std::vector<uint8_t> EncodeTable(uint64_t imageSize, const std::vector<EntryData>& entries) {
  std::vector<uint8_t> out;
  AppendLE32(out, static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) {
    PutKey(out, e.Type);
    PutKey(out, e.Name);
    AppendLE32(out, e.Size);
    out.insert(out.end(), e.Data, e.Data + e.Size);
  }
  const uint64_t length = out.size();
  const uint32_t crc = Crc(out.data(), length);
  AppendLE64(out, imageSize);
  AppendLE64(out, length);
  AppendLE32(out, crc);
  AppendLE32(out, kTableVersion);
  out.insert(out.end(), kMagic, kMagic + 8);
  return out;
}

}  // namespace vn::base::resources
