#pragma once
// The clipboard as the program uses it: formats by number, the standard ones
// and private ones registered by name, each holding bytes. Private formats
// travel as MIME types of their own; pictures of other programs appear as
// packed DIBs (CF_DIB), metafiles of other programs (image/emf, image/wmf
// and their x- forms) as CF_ENHMETAFILE and CF_METAFILEPICT, text as
// Shift-JIS (CF_TEXT).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/classes/properties.h"

constexpr uint16_t CF_TEXT = 1;
constexpr uint16_t CF_BITMAP = 2;
constexpr uint16_t CF_METAFILEPICT = 3;  // the records of a WMF
constexpr uint16_t CF_DIB_FORMAT = 8;    // also CF_DIB of the graphics module
constexpr uint16_t CF_PALETTE = 9;
constexpr uint16_t CF_ENHMETAFILE = 14;

// The number of a private format (0xC000 and up); the same name, compared
// without regard to case, always gives the same number.
uint16_t RegisterClipboardFormat(const AnsiString& Name);
AnsiString GetClipboardFormatName(uint16_t Format);

class TClipboard : public TPersistent {
  VN_CLASS(TClipboard, TPersistent)
 public:
  // Brackets a series of calls; they nest. Writes inside a bracket reach the
  // system clipboard together at the outermost Close.
  void Open();
  void Close();
  void Clear();

  // The formats on the clipboard, private ones in the order they were put there.
  std::vector<uint16_t> Formats() const;
  int FormatCount() const { return static_cast<int>(Formats().size()); }
  bool HasFormat(uint16_t Format) const;
  // The bytes of a format; empty when it is not there.
  std::string GetAsBytes(uint16_t Format) const;
  void SetAsBytes(uint16_t Format, const std::string& Data);
  AnsiString AsText() const;
  void SetAsText(const AnsiString& Value);

 private:
  void Flush();
  int FOpenCount = 0;
  std::vector<std::pair<uint16_t, std::string>> FPending;
  bool FClearPending = false;
};

// The program's clipboard object.
TClipboard* Clipboard();
