#pragma once
// Shift-JIS character structure. A lead byte starts a two-byte character
// unless it is the last byte of the string: then it stands alone.
#include <cstddef>

#include "platform/rtl/ansi_string.h"

enum TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };

inline bool IsLeadByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The kind of the byte at 1-based index (0 or past the end: mbSingleByte).
TMbcsByteType ByteType(const AnsiString& s, int index);
// The same for a 0-based index into a buffer of len bytes.
TMbcsByteType StrByteType(const char* s, std::size_t len, std::size_t index);

namespace vn {
// Bytes taken by the character starting at 0-based index i (1 or 2).
inline std::size_t SjisCharLen(const char* s, std::size_t len, std::size_t i) {
  return i + 1 < len && IsLeadByte(s[i]) ? 2 : 1;
}
inline std::size_t SjisCharLen(const AnsiString& s, std::size_t i) { return SjisCharLen(s.data(), s.size(), i); }
}  // namespace vn
