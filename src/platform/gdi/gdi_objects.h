#pragma once
// Drawing tools a device context selects: pens, brushes, fonts, palettes and
// bitmaps. Handles are shared, immutable objects; releasing the last
// reference frees them, so DeleteObject is never needed.
#include <memory>
#include <vector>

#include "platform/gdi/colors.h"
#include "platform/gdi/dib.h"

// Pen styles, end caps, joins and types.
constexpr uint32_t PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                   PS_INSIDEFRAME = 6, PS_STYLE_MASK = 0x0000000F;
constexpr uint32_t PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00;
constexpr uint32_t PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000;
constexpr uint32_t PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000;

// Brush styles and hatches.
constexpr uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
              HS_DIAGCROSS = 5;

struct LOGBRUSH {
  uint32_t lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  int lbHatch = 0;
};

// Font weights, charsets, qualities and pitches.
constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600,
              FW_BOLD = 700, FW_HEAVY = 900;
constexpr uint8_t ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
                  OEM_CHARSET = 255;
constexpr uint8_t DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
                  ANTIALIASED_QUALITY = 4;
constexpr uint8_t DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr uint8_t OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7, CLIP_DEFAULT_PRECIS = 0;

// A logical font. The face name is Shift-JIS and may start with "@" for the
// vertical form of a face.
struct LOGFONT {
  int lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = FW_NORMAL;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = DEFAULT_CHARSET;
  uint8_t lfOutPrecision = OUT_DEFAULT_PRECIS, lfClipPrecision = CLIP_DEFAULT_PRECIS;
  uint8_t lfQuality = DEFAULT_QUALITY, lfPitchAndFamily = DEFAULT_PITCH;
  AnsiString lfFaceName;
  friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

struct PALETTEENTRY {
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
  friend bool operator==(const PALETTEENTRY&, const PALETTEENTRY&) = default;
};

namespace vn {

struct PenObject {
  uint32_t Style = PS_SOLID;  // style | end cap | join | type
  int Width = 0;              // logical units; 0 is one device pixel
  COLORREF Color = 0;
  uint32_t Kind() const { return Style & PS_STYLE_MASK; }
};

struct BrushObject {
  uint32_t Style = BS_SOLID;
  COLORREF Color = 0;
  int Hatch = 0;
  std::shared_ptr<const Dib> Pattern;  // BS_PATTERN
};

struct FontObject {
  LOGFONT LogFont;
};

struct PaletteObject {
  std::vector<PALETTEENTRY> Entries;
};

}  // namespace vn

using HPEN = std::shared_ptr<const vn::PenObject>;
using HBRUSH = std::shared_ptr<const vn::BrushObject>;
using HFONT = std::shared_ptr<const vn::FontObject>;
using HPALETTE = std::shared_ptr<const vn::PaletteObject>;
// A bitmap a memory context can select; the context draws into its pixels.
using HBITMAP = std::shared_ptr<vn::Dib>;

HPEN CreatePen(uint32_t style, int width, COLORREF color);
// A pen with explicit type, end cap and join (the brush's colour is used).
HPEN ExtCreatePen(uint32_t style, int width, const LOGBRUSH& brush);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(const vn::Dib& pattern);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
HFONT CreateFontIndirect(const LOGFONT& font);
HPALETTE CreatePalette(const std::vector<PALETTEENTRY>& entries);
HBITMAP CreateBitmap(int width, int height, int bitCount);

// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13, DEFAULT_PALETTE = 15;
HBRUSH GetStockBrush(int index);
HPEN GetStockPen(int index);
HFONT GetStockFont(int index);
HPALETTE GetStockPalette(int index);

// Palette entries and the nearest one (exact match first, else the smallest
// squared distance); -1 (CLR_INVALID) for an empty palette.
int GetPaletteEntries(const HPALETTE& palette, int start, int count, PALETTEENTRY* entries);
uint32_t GetNearestPaletteIndex(const HPALETTE& palette, COLORREF color);

// The 8 x 8 pattern of a hatch: bit (7 - x) of row y is set where the hatch draws.
uint8_t HatchRow(int hatch, int y);
