/*
 * Keeps one printer device mode record as raw bytes and converts it between its ANSI and wide
 * layouts on request. FBytes holds a single layout at a time and FIsAnsi tells which. The getters
 * convert in place and hand out a pointer into FBytes, so a later conversion or load makes an
 * earlier pointer invalid. Loading replaces the record with an ANSI one. The free functions at the
 * end carry records between plain byte vectors and device mode objects, including those of another
 * class.
 */
#include "printing/device_mode.h"

#include <algorithm>
#include <cstring>

#include "platform/printing/devmode.h"
#include "platform/rtl/little_endian.h"
#include "printing/status.h"

using namespace vn::printing;

namespace {

constexpr int kWideShift = DEVMODEW_SIZE - DEVMODEA_SIZE;  // 64
// Both layouts run device name, fixed block, form name, tail. A name field takes 32 bytes in ANSI
// and 64 in wide, so the form name starts at 32 + 38 = 70 or 64 + 38 = 102, and the tail at 102 or
// 166. With its 54 bytes the tail ends the public part at 156 or 220.
constexpr int kFixedA = 32, kFixedW = 64, kFixedLen = 38;
constexpr int kTailA = 102, kTailW = 166, kTailLen = 54;
constexpr int kFormA = 70, kFormW = 102;

// Reads past the end give 0, and SetWord ignores writes there, so callers can probe short records
// without checks of their own.
uint16_t Word(const std::vector<uint8_t>& b, std::size_t at) {
  return at + 2 <= b.size() ? vn::LoadLE16(&b[at]) : 0;
}
void SetWord(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  if (at + 2 > b.size()) return;
  vn::StoreLE16(&b[at], v);
}

// A wide name field read up to its zero, never past its 32 characters.
WideString WideName(const std::vector<uint8_t>& b, std::size_t at) {
  WideString s;
  for (std::size_t i = 0; i < 32 && at + 2 * i + 2 <= b.size(); ++i) {
    const char16_t c = char16_t(vn::LoadLE16(&b[at + 2 * i]));
    if (!c) break;
    s.push_back(c);
  }
  return s;
}
AnsiString AnsiName(const std::vector<uint8_t>& b, std::size_t at) {
  if (at >= b.size()) return {};
  const std::size_t n = std::min<std::size_t>(32, b.size() - at);
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  // A name that fills its field has no zero, so the length is bounded by the field and by the
  // record's end.
  return AnsiString(p, strnlen(p, n));
}

// Copies n bytes from src at s to dst at d, as many as both hold.
void CopyBlock(const std::vector<uint8_t>& src, std::size_t s, std::vector<uint8_t>& dst, std::size_t d,
               std::size_t n) {
  if (s >= src.size() || d >= dst.size()) return;
  n = std::min({n, src.size() - s, dst.size() - d});
  std::memcpy(dst.data() + d, src.data() + s, n);
}

// The driver's private bytes a record holds (bounded by what is there).
std::size_t Extra(const std::vector<uint8_t>& b, std::size_t publicSize, std::size_t extraAt) {
  // The record's own claim is limited by its real length: with 200 bytes, a public part of 156 and
  // a claim of 100, the result is 44.
  const std::size_t claimed = Word(b, extraAt);
  return b.size() > publicSize ? std::min(claimed, b.size() - publicSize) : 0;
}

// A record of publicSize + extra bytes from raw ones: a short public part is
// padded with zeros, a long one cut, so that the fixed layout holds.
std::vector<uint8_t> Normalized(const uint8_t* p, std::size_t size, std::size_t extra) {
  std::vector<uint8_t> bytes(DEVMODEA_SIZE + extra, 0);
  std::memcpy(bytes.data(), p, std::min<std::size_t>(size, DEVMODEA_SIZE));
  // The private bytes begin where the source's own public part ends, not at the fixed size. With
  // size 148 and extra 10, bytes 148 to 157 land at 156 to 165. The caller must pass at least size
  // + extra readable bytes.
  std::memcpy(bytes.data() + DEVMODEA_SIZE, p + size, extra);
  SetWord(bytes, dmoSize, DEVMODEA_SIZE);
  return bytes;
}

}  // namespace

TqDeviceMode::TqDeviceMode() : FBytes(DEVMODEA_SIZE, 0) {
  FAutoFree = true;
  SetWord(FBytes, dmoSize, DEVMODEA_SIZE);
}

bool TqDeviceMode::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqDeviceMode>(this, iid, obj) || TInterfacedObjectEx::GetInterface(iid, obj);
}

void TqDeviceMode::ToWide() {
  if (!FIsAnsi) return;
  const std::vector<uint8_t> old = FBytes;
  const std::size_t extra = Extra(old, DEVMODEA_SIZE, dmoDriverExtra);
  std::vector<uint8_t> wide(DEVMODEW_SIZE + extra, 0);
  for (auto [from, to] : {std::pair{0, 0}, std::pair{kFormA, kFormW}}) {
    WideString name = vn::SjisToWide(AnsiName(old, from));
    // At most 31 units, so the zero-filled field keeps its terminator.
    if (name.size() > 31) name.resize(31);
    for (std::size_t i = 0; i < name.size(); ++i) SetWord(wide, to + 2 * i, name[i]);
  }
  CopyBlock(old, kFixedA, wide, kFixedW, kFixedLen);
  // The private bytes follow the tail directly in both layouts, so one copy moves both.
  CopyBlock(old, kTailA, wide, kTailW, kTailLen + extra);
  // Must follow the block copy, which brought over the ANSI size. In the wide layout these fields
  // lie 64 - 32 = 32 bytes further on.
  SetWord(wide, dmoSize + kFixedW - kFixedA, DEVMODEW_SIZE);
  SetWord(wide, dmoDriverExtra + kFixedW - kFixedA, uint16_t(extra));
  FBytes = std::move(wide);
  FIsAnsi = false;
}

void TqDeviceMode::ToAnsi() {
  if (FIsAnsi) return;
  const std::vector<uint8_t> old = FBytes;
  // The count is read at its wide offset, as the record is still wide here.
  const std::size_t extra = Extra(old, DEVMODEW_SIZE, dmoDriverExtra + kFixedW - kFixedA);
  std::vector<uint8_t> ansi(DEVMODEA_SIZE + extra, 0);
  for (auto [from, to] : {std::pair{0, 0}, std::pair{kFormW, kFormA}}) {
    // Cut at a character boundary so that the name and its zero fit the field.
    const AnsiString name = CutSjis(vn::WideToSjis(WideName(old, from)), 31);
    std::memcpy(ansi.data() + to, name.data(), name.size());
  }
  CopyBlock(old, kFixedW, ansi, kFixedA, kFixedLen);
  CopyBlock(old, kTailW, ansi, kTailA, kTailLen + extra);
  SetWord(ansi, dmoSize, DEVMODEA_SIZE);
  SetWord(ansi, dmoDriverExtra, uint16_t(extra));
  FBytes = std::move(ansi);
  FIsAnsi = true;
}

HRESULT TqDeviceMode::GetDevModeA(uint8_t*& DevMode) {
  return SafeCall([&] {
    ToAnsi();
    DevMode = FBytes.data();
  });
}

HRESULT TqDeviceMode::GetDevModeW(uint8_t*& DevMode) {
  return SafeCall([&] {
    ToWide();
    DevMode = FBytes.data();
  });
}

HRESULT TqDeviceMode::GetDevMode(uint8_t*& DevMode) { return GetDevModeA(DevMode); }

HRESULT TqDeviceMode::LoadFromHandle(HGLOBAL hDevMode) {
  return SafeCall([&] {
    std::vector<uint8_t> bytes;
    if (hDevMode) {
      const std::size_t size = GlobalSize(hDevMode);
      const auto* p = static_cast<const uint8_t*>(GlobalLock(hDevMode));
      // Copies the contents, so the handle stays the caller's. If the lock fails, bytes stays
      // empty and is padded to a zero record below.
      if (p) bytes.assign(p, p + size);
      GlobalUnlock(hDevMode);
    } else {
      bytes = FBytes;
      bytes.resize(DEVMODEA_SIZE, 0);
      SetWord(bytes, dmoSize, DEVMODEA_SIZE);
    }
    if (bytes.size() < std::size_t(DEVMODEA_SIZE)) bytes.resize(DEVMODEA_SIZE, 0);
    // A size of zero is taken as the ANSI one, so that the sum below counts the public part.
    if (Word(bytes, dmoSize) == 0) SetWord(bytes, dmoSize, DEVMODEA_SIZE);
    // Readers take dmSize + dmDriverExtra bytes: they are all there.
    bytes.resize(std::max<std::size_t>(bytes.size(),
                                       std::size_t(Word(bytes, dmoSize)) + Word(bytes, dmoDriverExtra)),
                 0);
    FBytes = std::move(bytes);
    FIsAnsi = true;
  });
}

HRESULT TqDeviceMode::LoadFromDevMode(const uint8_t* DevMode) {
  return SafeCall([&] {
    if (!DevMode) throw EOleSysError("Invalid device mode", E_POINTER);
    std::size_t size = vn::LoadLE16(DevMode + dmoSize);
    if (size == 0) size = DEVMODEA_SIZE;
    const std::size_t extra = vn::LoadLE16(DevMode + dmoDriverExtra);
    // The new vector is complete before FBytes is replaced, so DevMode may even point into FBytes,
    // as when an object is assigned to itself.
    FBytes = Normalized(DevMode, size, extra);
    FIsAnsi = true;
  });
}

HRESULT TqDeviceMode::Assign(IqDeviceMode* Source) {
  return SafeCall([&] {
    if (!Source) throw EOleSysError("Invalid device mode", E_POINTER);
    uint8_t* record = nullptr;
    CheckStatus(Source->GetDevMode(record));
    CheckStatus(LoadFromDevMode(record));
  });
}

HRESULT TqDeviceMode::CreateHandle(HGLOBAL& Handle) {
  return SafeCall([&] {
    ToAnsi();
    // The block is as long as the record's own fields say, since its readers go by them; whatever
    // FBytes doesn't cover stays zero.
    const std::size_t size = std::size_t(Word(FBytes, dmoSize)) + Word(FBytes, dmoDriverExtra);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) throw EOutOfMemory("Out of memory");
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    std::memset(p, 0, size);
    std::memcpy(p, FBytes.data(), std::min(size, FBytes.size()));
    GlobalUnlock(block);
    // Set only once the block is filled. The object keeps no reference to it, so the block is the
    // caller's from here on.
    Handle = block;
  });
}

void CreateDeviceMode(IPtr<IqDeviceMode>& Mode) { Mode = IPtr<IqDeviceMode>(new TqDeviceMode); }

std::vector<uint8_t> DevModeBytes(IqDeviceMode* Mode) {
  uint8_t* record = nullptr;
  // This call also turns one of our own objects to ANSI, so Bytes() below returns that layout.
  vn::printing::CheckStatus(Mode->GetDevMode(record));
  if (auto* own = dynamic_cast<TqDeviceMode*>(Mode)) return own->Bytes();
  const std::size_t size = std::size_t(vn::LoadLE16(record + dmoSize)) + vn::LoadLE16(record + dmoDriverExtra);
  return std::vector<uint8_t>(record, record + size);
}

void LoadDevModeBytes(IqDeviceMode* Mode, const std::vector<uint8_t>& Bytes) {
  std::vector<uint8_t> record = Bytes;
  if (record.size() < std::size_t(DEVMODEA_SIZE)) record.resize(DEVMODEA_SIZE, 0);
  // Never claim more private bytes than are there.
  const std::size_t extra = Extra(record, DEVMODEA_SIZE, dmoDriverExtra);
  // Both fields must be right before the call: LoadFromDevMode gets a bare pointer and takes the
  // length from them.
  SetWord(record, dmoDriverExtra, uint16_t(extra));
  SetWord(record, dmoSize, DEVMODEA_SIZE);
  vn::printing::CheckStatus(Mode->LoadFromDevMode(record.data()));
}
