#include "base/packed_archive_format.h"

#include <cstring>

#include "platform/rtl/little_endian.h"
#include "platform/rtl/mbcs.h"

namespace vn::base::archive {

namespace {

constexpr char kMagic[] = "WinZLib";

void PutDouble(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  StoreLE64(p, bits);
}

double GetDouble(const uint8_t* p) {
  const uint64_t bits = LoadLE64(p);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// A field of 1 + capacity bytes: zero-filled behind the text.
void PutShortString(uint8_t* p, const std::string& text, std::size_t capacity) {
  const std::string cut = CutShortString(text, capacity);
  std::memset(p, 0, 1 + capacity);
  p[0] = static_cast<uint8_t>(cut.size());
  std::memcpy(p + 1, cut.data(), cut.size());
}

std::string GetShortString(const uint8_t* p, std::size_t capacity) {
  const std::size_t n = p[0] < capacity ? p[0] : capacity;
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

}  // namespace

std::string CutShortString(const std::string& text, std::size_t capacity) {
  if (text.size() <= capacity) return text;
  std::size_t i = 0;
  while (i < capacity) {
    const std::size_t len = i + 1 < text.size() && IsLeadByte(text[i]) ? 2 : 1;
    if (i + len > capacity) break;
    i += len;
  }
  return text.substr(0, i);
}

void EncodeHeader(const std::string& comment, uint8_t out[kHeaderSize]) {
  std::memset(out, 0, kHeaderSize);
  PutShortString(out, kMagic, 7);
  StoreLE16(out + 8, static_cast<uint16_t>(kVersion));
  PutShortString(out + 10, comment, kShortStringCapacity);
}

bool DecodeHeader(const uint8_t in[kHeaderSize], int16_t& version, std::string& comment) {
  if (in[0] != 7 || std::memcmp(in + 1, kMagic, 7) != 0) return false;
  version = static_cast<int16_t>(LoadLE16(in + 8));
  comment = GetShortString(in + 10, kShortStringCapacity);
  return true;
}

void EncodeRecord(const EntryRecord& r, uint8_t out[kRecordSize]) {
  std::memset(out, 0, kRecordSize);
  PutShortString(out, r.Path, kShortStringCapacity);
  StoreLE32(out + 256, r.StoredSize);
  StoreLE32(out + 260, static_cast<uint32_t>(r.Time));
  StoreLE32(out + 264, r.Size);
  StoreLE32(out + 268, static_cast<uint32_t>(r.Attr));
  PutShortString(out + 272, r.Name, kShortStringCapacity);
  StoreLE32(out + 528, static_cast<uint32_t>(r.ExcludeAttr));
  PutDouble(out + 536, r.LastWrite);
  PutDouble(out + 544, r.LastAccess);
  PutDouble(out + 552, r.Creation);
  out[560] = r.Packed;
  out[561] = r.Flag2;
}

EntryRecord DecodeRecord(const uint8_t in[kRecordSize]) {
  EntryRecord r;
  r.Path = GetShortString(in, kShortStringCapacity);
  r.StoredSize = LoadLE32(in + 256);
  r.Time = static_cast<int32_t>(LoadLE32(in + 260));
  r.Size = LoadLE32(in + 264);
  r.Attr = static_cast<int32_t>(LoadLE32(in + 268));
  r.Name = GetShortString(in + 272, kShortStringCapacity);
  r.ExcludeAttr = static_cast<int32_t>(LoadLE32(in + 528));
  r.LastWrite = GetDouble(in + 536);
  r.LastAccess = GetDouble(in + 544);
  r.Creation = GetDouble(in + 552);
  r.Packed = in[560];
  r.Flag2 = in[561];
  return r;
}

std::vector<EntryPlace> ReadEntries(uint64_t size, const ReadAt& readAt) {
  if (size < kHeaderSize) throw FormatError("the archive is shorter than its header");
  std::vector<EntryPlace> entries;
  uint64_t pos = kHeaderSize;
  uint8_t raw[kRecordSize];
  while (pos < size) {
    if (size - pos < kRecordSize) throw FormatError("the record at " + std::to_string(pos) + " is cut short");
    readAt(pos, raw, kRecordSize);
    EntryPlace place{DecodeRecord(raw), pos + kRecordSize};
    if (place.Record.StoredSize > size - place.DataPosition)
      throw FormatError("the data of the record at " + std::to_string(pos) + " run past the end");
    pos = place.DataPosition + place.Record.StoredSize;
    if (!place.Record.Path.empty()) entries.push_back(std::move(place));
  }
  return entries;
}

}  // namespace vn::base::archive
