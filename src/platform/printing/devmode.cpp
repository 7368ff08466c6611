/*
 * Reads and writes the fields of a device mode record held as little-endian bytes, and packs
 * printer options into private bytes for it. Each field access first checks the offset against the
 * record, so a short record yields zeros or empty names and ignores writes. The option coder and
 * decoder work on a separate byte vector; DriverBytes and SetDriverBytes move such a vector out of
 * and into the record, with dmSize marking where it starts and dmDriverExtra how long it is.
 */
#include "platform/printing/devmode.h"

#include <cstring>

#include "platform/rtl/little_endian.h"
#include "platform/rtl/mbcs.h"

namespace vn::printing {

namespace {
// "VNDM" then the pairs as "keyword=choice\n".
constexpr char kMagic[4] = {'V', 'N', 'D', 'M'};
constexpr std::size_t kMaxToken = 64;
constexpr std::size_t kMaxOptionBytes = 16384;

// Encoding and decoding both test with this, so neither '=' nor a newline can appear inside a
// keyword or choice.
bool IsToken(const std::string& s) {
  if (s.empty() || s.size() > kMaxToken) return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7F || c == '=' || c == '/' || c == ':') return false;
  return true;
}
}  // namespace

int16_t DevModeA::Short(int offset) const {
  // The negative test is needed: as a std::size_t, -1 plus 2 wraps to 1 and would pass the size
  // check.
  if (offset < 0 || std::size_t(offset) + 2 > FBytes.size()) return 0;
  return static_cast<int16_t>(LoadLE16(&FBytes[offset]));
}

void DevModeA::SetShort(int offset, int16_t value) {
  if (offset < 0 || std::size_t(offset) + 2 > FBytes.size()) return;
  StoreLE16(&FBytes[offset], static_cast<uint16_t>(value));
}

uint32_t DevModeA::DWord(int offset) const {
  if (offset < 0 || std::size_t(offset) + 4 > FBytes.size()) return 0;
  return LoadLE32(&FBytes[offset]);
}

void DevModeA::SetDWord(int offset, uint32_t value) {
  if (offset < 0 || std::size_t(offset) + 4 > FBytes.size()) return;
  StoreLE32(&FBytes[offset], value);
}

AnsiString DevModeA::Name(int offset) const {
  if (offset < 0 || std::size_t(offset) >= FBytes.size()) return {};
  const std::size_t avail = std::min<std::size_t>(CCHDEVICENAME, FBytes.size() - offset);
  const char* p = reinterpret_cast<const char*>(FBytes.data() + offset);
  return AnsiString(p, strnlen(p, avail));
}

void DevModeA::SetName(int offset, const AnsiString& value) {
  if (offset < 0 || std::size_t(offset) + CCHDEVICENAME > FBytes.size()) return;
  // With 31 bytes allowed, a double-byte character at offset 30 would end at 32, so the name stops
  // at 30 bytes and a zero still follows.
  const AnsiString cut = CutSjis(value.substr(0, value.find('\0')), CCHDEVICENAME - 1);
  std::memset(FBytes.data() + offset, 0, CCHDEVICENAME);
  std::memcpy(FBytes.data() + offset, cut.data(), cut.size());
}

std::vector<uint8_t> DevModeA::DriverBytes() const {
  const std::size_t size = Word(dmoSize), extra = Word(dmoDriverExtra);
  if (size >= FBytes.size()) return {};
  // A 170-byte record with dmSize 156 that claims 40 private bytes gives the 14 present.
  const std::size_t n = std::min(extra, FBytes.size() - size);
  return std::vector<uint8_t>(FBytes.begin() + size, FBytes.begin() + size + n);
}

void DevModeA::SetDriverBytes(const std::vector<uint8_t>& Value) {
  if (FBytes.size() < std::size_t(DEVMODEA_SIZE)) FBytes.resize(DEVMODEA_SIZE, 0);
  SetWord(dmoSize, DEVMODEA_SIZE);
  // dmDriverExtra is a 16-bit field, so longer data is cut to the largest length it can state.
  const std::size_t n = std::min<std::size_t>(Value.size(), 0xFFFF);
  FBytes.resize(DEVMODEA_SIZE + n);
  std::copy_n(Value.begin(), n, FBytes.begin() + DEVMODEA_SIZE);
  SetWord(dmoDriverExtra, uint16_t(n));
}

std::vector<uint8_t> EmptyDevModeA() {
  std::vector<uint8_t> bytes(DEVMODEA_SIZE, 0);
  DevModeA dm(bytes);
  dm.SetWord(dmoSpecVersion, DM_SPECVERSION);
  dm.SetWord(dmoSize, DEVMODEA_SIZE);
  return bytes;
}

AnsiString CutSjis(const AnsiString& text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = SjisCharLen(text, i);
    if (i + n > maxBytes) break;
    i += n;
  }
  return text.substr(0, i);
}

std::vector<uint8_t> EncodeDriverOptions(const PrinterOptions& options) {
  std::string text(kMagic, sizeof kMagic);
  for (const auto& [key, choice] : options) {
    if (!IsToken(key) || !IsToken(choice)) continue;
    const std::string line = key + "=" + choice + "\n";
    // Whole lines are added or none: the first that does not fit ends the list, and later keys are
    // left out even if shorter.
    if (text.size() + line.size() > kMaxOptionBytes) break;
    text += line;
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

PrinterOptions DecodeDriverOptions(const std::vector<uint8_t>& extra) {
  PrinterOptions options;
  if (extra.size() < sizeof kMagic || std::memcmp(extra.data(), kMagic, sizeof kMagic) != 0) return options;
  const std::string text(extra.begin() + sizeof kMagic, extra.begin() + std::min(extra.size(), kMaxOptionBytes));
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // The split is at the first '=': "A=B=C" gives the choice "B=C", which IsToken refuses.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), choice = line.substr(eq + 1);
    // A repeated keyword keeps its last well-formed choice.
    if (IsToken(key) && IsToken(choice)) options[key] = choice;
  }
  return options;
}

}  // namespace vn::printing
