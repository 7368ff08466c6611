#pragma once
// The printer's device mode record as the printing interfaces exchange it:
// the ANSI and wide layouts of the public part, the field flags and codes,
// and the private bytes our drivers keep behind the public part (the chosen
// printer options). Records are plain little-endian bytes; every read checks
// the offset against the bytes present.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

// Public part sizes and the offsets both forms share.
constexpr int CCHDEVICENAME = 32, CCHFORMNAME = 32;
constexpr int DEVMODEA_SIZE = 156, DEVMODEW_SIZE = 220;
constexpr uint16_t DM_SPECVERSION = 0x0401;

namespace vn::printing {
// ANSI offsets; the wide form adds 32 up to dmFormName and 64 after it.
enum DevModeOffset : int {
  dmoDeviceName = 0,
  dmoSpecVersion = 32,
  dmoDriverVersion = 34,
  dmoSize = 36,
  dmoDriverExtra = 38,
  dmoFields = 40,
  dmoOrientation = 44,
  dmoPaperSize = 46,
  dmoPaperLength = 48,
  dmoPaperWidth = 50,
  dmoScale = 52,
  dmoCopies = 54,
  dmoDefaultSource = 56,
  dmoPrintQuality = 58,
  dmoColor = 60,
  dmoDuplex = 62,
  dmoYResolution = 64,
  dmoTTOption = 66,
  dmoCollate = 68,
  dmoFormName = 70,
  dmoLogPixels = 102,
  dmoMediaType = 132,
};
}  // namespace vn::printing

// dmFields bits.
constexpr uint32_t DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8,
                   DM_SCALE = 0x10, DM_COPIES = 0x100, DM_DEFAULTSOURCE = 0x200, DM_PRINTQUALITY = 0x400,
                   DM_COLOR = 0x800, DM_DUPLEX = 0x1000, DM_YRESOLUTION = 0x2000, DM_TTOPTION = 0x4000,
                   DM_COLLATE = 0x8000, DM_FORMNAME = 0x10000, DM_MEDIATYPE = 0x2000000;
constexpr int16_t DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
// Paper codes: the standard sizes are the platform's numbers (A4 9, B5 13 ...).
constexpr int16_t DMPAPER_LETTER = 1, DMPAPER_A4 = 9, DMPAPER_USER = 256;
// Paper sources; a printer's own bins are numbered from DMBIN_USER.
constexpr int16_t DMBIN_AUTO = 7, DMBIN_FORMSOURCE = 15, DMBIN_USER = 256;
constexpr int16_t DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2;
// Document-properties modes and answer.
constexpr int DM_OUT_BUFFER = 2, DM_IN_PROMPT = 4, DM_IN_BUFFER = 8;
constexpr int IDOK = 1, IDCANCEL = 2;
// Device-capability queries of a driver.
constexpr int DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_BINS = 6, DC_BINNAMES = 12, DC_PAPERNAMES = 16;

namespace vn::printing {

// Reads and writes the fields of an ANSI record held in bytes. Fields beyond
// the bytes read as 0 and are not written.
class DevModeA {
 public:
  explicit DevModeA(std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  int16_t Short(int offset) const;
  void SetShort(int offset, int16_t value);
  uint16_t Word(int offset) const { return static_cast<uint16_t>(Short(offset)); }
  void SetWord(int offset, uint16_t value) { SetShort(offset, static_cast<int16_t>(value)); }
  uint32_t DWord(int offset) const;
  void SetDWord(int offset, uint32_t value);
  // A zero-terminated name field of CCHDEVICENAME bytes, read no further
  // than the field; written cut at a character boundary to leave room for
  // the zero.
  AnsiString Name(int offset) const;
  void SetName(int offset, const AnsiString& value);

  uint32_t Fields() const { return DWord(dmoFields); }
  void SetFields(uint32_t Value) { SetDWord(dmoFields, Value); }
  void AddFields(uint32_t bits) { SetFields(Fields() | bits); }
  bool Has(uint32_t bit) const { return (Fields() & bit) != 0; }
  // The private bytes behind the public part (as many as dmDriverExtra
  // claims and the record holds).
  std::vector<uint8_t> DriverBytes() const;
  // Replaces the private bytes and dmDriverExtra; the public part is kept
  // (grown to its full size when short).
  void SetDriverBytes(const std::vector<uint8_t>& Value);

 private:
  std::vector<uint8_t>& FBytes;
};

// A fresh ANSI record: zeros, dmSize and dmSpecVersion set.
std::vector<uint8_t> EmptyDevModeA();

// Text cut to at most maxBytes bytes without splitting a double-byte character.
AnsiString CutSjis(const AnsiString& text, std::size_t maxBytes);

// The printer options our drivers keep in the private bytes: keyword and
// choice pairs. Decoding takes only well-formed pairs (printable ASCII
// keywords and choices, bounded in length); anything else is dropped.
using PrinterOptions = std::map<std::string, std::string>;
std::vector<uint8_t> EncodeDriverOptions(const PrinterOptions& options);
PrinterOptions DecodeDriverOptions(const std::vector<uint8_t>& extra);

}  // namespace vn::printing
