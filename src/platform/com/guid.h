#pragma once
// Globally unique identifiers in the platform's memory layout and text form.
#include <cstdint>
#include <compare>
#include <optional>

#include "platform/rtl/ansi_string.h"

struct GUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  friend bool operator==(const GUID& a, const GUID& b);
  // Field by field (D1, D2, D3, then D4 bytes), so sorted lists are stable.
  friend std::strong_ordering operator<=>(const GUID& a, const GUID& b);
};
using TGUID = GUID;
// No IID type: every interface names its own identifier as its static member IID.
// No CLSID alias either: the compound-file layer has its own 16-byte CLSID.
using REFIID = const GUID&;
using REFCLSID = const GUID&;

constexpr GUID GUID_NULL{};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex).
AnsiString GUIDToString(const GUID& guid);
// Parses the braced form (hex digits of either case); EConvertError otherwise.
GUID StringToGUID(const AnsiString& text);
std::optional<GUID> TryStringToGUID(const AnsiString& text);
// A new random (version 4) GUID.
GUID CreateGUID();

namespace vn {
// Content builders draw every new GUID from a seeded sequence, so that the
// same source writes the same bytes; ClearGUIDSeed goes back to the kernel.
void SetGUIDSeed(uint64_t Seed);
void ClearGUIDSeed();
}  // namespace vn

namespace vn {
// A GUID from its text at compile time: vn::MakeGUID("{...}").
// A bad digit stops compilation when the text is a constant.
constexpr uint8_t HexNibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  throw "GUID text holds a character that is not a hex digit";
}
template <std::size_t N>
constexpr GUID MakeGUID(const char (&s)[N]) {
  static_assert(N == 39, "GUID text must be {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
  auto hex = [&](int at, int digits) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = (v << 4) | HexNibble(s[at + i]);
    return v;
  };
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "GUID text must be {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  GUID g{};
  g.D1 = hex(1, 8);
  g.D2 = static_cast<uint16_t>(hex(10, 4));
  g.D3 = static_cast<uint16_t>(hex(15, 4));
  g.D4[0] = static_cast<uint8_t>(hex(20, 2));
  g.D4[1] = static_cast<uint8_t>(hex(22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(hex(25 + 2 * i, 2));
  return g;
}
}  // namespace vn
