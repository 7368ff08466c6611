#pragma once
// Text calls on a device context: metrics of the selected font in logical
// units, Shift-JIS text output into the device or into an open path, and the
// font list. The selected font is realised at the context's mapping when it
// is used, so a font selected before the mapping changes still measures right.
#include <functional>
#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"

// ExtTextOut options.
constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4;
// Font types EnumFonts reports.
constexpr uint32_t RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4;
// TranslateCharsetInfo sources.
constexpr uint32_t TCI_SRCCHARSET = 1, TCI_SRCCODEPAGE = 2;

struct CHARSETINFO {
  unsigned ciCharset = 0;
  unsigned ciACP = 0;
};

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm);
// False when the font has no outline (then the caller takes GetTextMetrics).
bool GetOutlineTextMetrics(HDC dc, OUTLINETEXTMETRIC* otm);
// ABC widths of the character codes first..last (a double-byte character as
// lead * 256 + trail); false when one of them is no character of code page 932.
bool GetCharABCWidths(HDC dc, unsigned first, unsigned last, ABC* abc);
// Width along the run (with the character extra) and the font's height.
bool GetTextExtentPoint32(HDC dc, const char* text, int length, TSize* size);
// The outline of one character in logical units, its pen position at the
// origin on the baseline, the baseline at the font's escapement.
bool GetCharOutline(HDC dc, unsigned code, vn::OutlineSink& sink);

// Text at the reference point, placed by the text alignment; into the open
// path when there is one, else into the device with the text colour (and the
// background colour behind the cells in OPAQUE background mode).
bool TextOut(HDC dc, int x, int y, const char* text, int length);
// dx: advances in logical units, one per byte (a double-byte character
// takes the sum of its two).
bool ExtTextOut(HDC dc, int x, int y, uint32_t options, const TRect* rect, const char* text, int length,
                const int* dx);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

// The selected font's face name and charset.
AnsiString GetTextFace(HDC dc);
int GetTextCharset(HDC dc);
bool TranslateCharsetInfo(unsigned source, CHARSETINFO* info, uint32_t flags);
unsigned GetACP();
bool IsDBCSLeadByteEx(unsigned codePage, uint8_t byte);

// Calls proc for the installed faces (all when face is null or empty, else
// the faces of that name) until it answers 0; answers the last answer, or 1
// when nothing was enumerated.
using FONTENUMPROC = std::function<int(const LOGFONT&, const TEXTMETRIC&, uint32_t fontType)>;
int EnumFonts(HDC dc, const char* face, const FONTENUMPROC& proc);

namespace vn {
// The selected font realised at the context's mapping.
std::shared_ptr<const RealizedFont> SelectedFont(HDC dc);
// The names the screen's font list holds, sorted.
std::vector<AnsiString> ScreenFontNames();
// Gives the framework canvas its text output and measuring (TextOut,
// TextRect, TextExtent) through this layer; called once at start-up.
void InstallCanvasText();
}  // namespace vn
