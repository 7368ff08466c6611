#pragma once
// The byte layout of the packed-file archive and its checked reader.
//
// This source is compiled into the base library and into the extractor stub
// "VN6Ex" (src/app/self_extractor), which carries none of our run-time
// library, so it uses only the C++ library; the writer and the reader cannot
// drift apart. Little-endian throughout:
//
//   header, 266 bytes:   0  8  short string of capacity 7: 07 "WinZLib"
//                        8  2  int16 version, 100
//                       10 256 short string of capacity 255: the comment
//   then, to the end, entries: a 608-byte record and its stored data
//   record:              0 256 short string: the full path as added
//                      256  4  stored size (bytes of data after the record)
//                      260  4  DOS packed date and time
//                      264  4  unpacked size
//                      268  4  attributes
//                      272 256 short string: the file name without folder
//                      528  4  exclusion attributes of the search
//                      532  4  reserved
//                      536 3x8 float64 date-times: last write, access, creation
//                      560  1  packed flag: 1 when the data is a zlib container
//                      561  1  always 0
//                      562 46  reserved
// A short string is a length byte and its characters; what follows them in
// the field, and every reserved byte, is written as zero.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vn::base::archive {

constexpr uint32_t kHeaderSize = 266;
constexpr uint32_t kRecordSize = 608;
constexpr int16_t kVersion = 100;
constexpr std::size_t kShortStringCapacity = 255;

// A damaged archive: what does not fit, and where.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EntryRecord {
  std::string Path;
  uint32_t StoredSize = 0;
  int32_t Time = 0;
  uint32_t Size = 0;
  int32_t Attr = 0;
  std::string Name;
  int32_t ExcludeAttr = 0;
  double LastWrite = 0;
  double LastAccess = 0;
  double Creation = 0;
  uint8_t Packed = 0;
  uint8_t Flag2 = 0;
};

// Text of at most capacity bytes, cut before a double-byte character that
// would not fit whole.
std::string CutShortString(const std::string& text, std::size_t capacity = kShortStringCapacity);

void EncodeHeader(const std::string& comment, uint8_t out[kHeaderSize]);
// False when the bytes do not begin with the archive's magic.
bool DecodeHeader(const uint8_t in[kHeaderSize], int16_t& version, std::string& comment);
void EncodeRecord(const EntryRecord& record, uint8_t out[kRecordSize]);
EntryRecord DecodeRecord(const uint8_t in[kRecordSize]);

struct EntryPlace {
  EntryRecord Record;
  uint64_t DataPosition = 0;  // the first byte after the record
};

// Reads count bytes at offset; throws when they are not all there.
using ReadAt = std::function<void(uint64_t offset, void* buffer, std::size_t count)>;

// The entries of an archive of size bytes, from its first record on. Every
// record and its stored data must lie inside; an entry whose path is empty
// is stepped over. Throws FormatError.
std::vector<EntryPlace> ReadEntries(uint64_t size, const ReadAt& readAt);

}  // namespace vn::base::archive
