#include "platform/com/guid.h"

#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>

#include "platform/rtl/sysutils.h"

bool operator==(const GUID& a, const GUID& b) {
  return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, 8) == 0;
}

std::strong_ordering operator<=>(const GUID& a, const GUID& b) {
  if (auto c = a.D1 <=> b.D1; c != 0) return c;
  if (auto c = a.D2 <=> b.D2; c != 0) return c;
  if (auto c = a.D3 <=> b.D3; c != 0) return c;
  for (int i = 0; i < 8; ++i)
    if (auto c = a.D4[i] <=> b.D4[i]; c != 0) return c;
  return std::strong_ordering::equal;
}

AnsiString GUIDToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.D1),
                static_cast<unsigned>(g.D2), static_cast<unsigned>(g.D3), g.D4[0], g.D4[1], g.D4[2], g.D4[3],
                g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return buf;
}

std::optional<GUID> TryStringToGUID(const AnsiString& s) {
  static const char shape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (s.size() != sizeof shape - 1) return std::nullopt;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == 'X') {
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    } else if (s[i] != shape[i]) {
      return std::nullopt;
    }
  }
  char text[39];
  std::memcpy(text, s.data(), 38);
  text[38] = 0;
  return vn::MakeGUID(text);
}

GUID StringToGUID(const AnsiString& text) {
  if (auto g = TryStringToGUID(text)) return *g;
  throw EConvertError("'" + text + "' is not a valid GUID value");
}

namespace {
std::mutex gSeedLock;
std::optional<uint64_t> gSeedState;

// splitmix64: small, and every seed gives a full-period sequence.
uint64_t NextSeeded(uint64_t& State) {
  uint64_t z = (State += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool SeededBytes(uint8_t (&Bytes)[16]) {
  std::lock_guard<std::mutex> hold(gSeedLock);
  if (!gSeedState) return false;
  for (int i = 0; i < 16; i += 8) {
    const uint64_t v = NextSeeded(*gSeedState);
    std::memcpy(Bytes + i, &v, 8);
  }
  return true;
}
}  // namespace

void vn::SetGUIDSeed(uint64_t Seed) {
  std::lock_guard<std::mutex> hold(gSeedLock);
  gSeedState = Seed;
}

void vn::ClearGUIDSeed() {
  std::lock_guard<std::mutex> hold(gSeedLock);
  gSeedState.reset();
}

GUID CreateGUID() {
  // The kernel's generator; a seeded engine only if it is unavailable.
  uint8_t bytes[16];
  if (SeededBytes(bytes)) {
  } else if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    for (int i = 0; i < 16; i += 8) {
      uint64_t v = gen();
      std::memcpy(bytes + i, &v, 8);
    }
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  GUID g;
  g.D1 = static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
  g.D2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  g.D3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  std::memcpy(g.D4, bytes + 8, 8);
  return g;
}
