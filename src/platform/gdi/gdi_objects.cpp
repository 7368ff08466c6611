#include "platform/gdi/gdi_objects.h"

HPEN CreatePen(uint32_t style, int width, COLORREF color) {
  auto pen = std::make_shared<vn::PenObject>();
  pen->Style = style & PS_STYLE_MASK;
  if (pen->Style > PS_INSIDEFRAME) pen->Style = PS_SOLID;
  pen->Width = width < 0 ? 0 : width;
  pen->Color = color;
  return pen;
}

HPEN ExtCreatePen(uint32_t style, int width, const LOGBRUSH& brush) {
  auto pen = std::make_shared<vn::PenObject>();
  pen->Style = style;
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) pen->Style = (style & ~PS_STYLE_MASK) | PS_SOLID;
  pen->Width = width < 0 ? 0 : width;
  if ((style & PS_TYPE_MASK) == PS_COSMETIC) pen->Width = 1;
  pen->Color = brush.lbColor;
  return pen;
}

HBRUSH CreateSolidBrush(COLORREF color) { return CreateBrushIndirect({BS_SOLID, color, 0}); }
HBRUSH CreateHatchBrush(int hatch, COLORREF color) { return CreateBrushIndirect({BS_HATCHED, color, hatch}); }

HBRUSH CreatePatternBrush(const vn::Dib& pattern) {
  auto brush = std::make_shared<vn::BrushObject>();
  brush->Style = pattern.Empty() ? BS_NULL : BS_PATTERN;
  if (!pattern.Empty()) brush->Pattern = std::make_shared<const vn::Dib>(pattern);
  return brush;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& lb) {
  auto brush = std::make_shared<vn::BrushObject>();
  brush->Style = lb.lbStyle > BS_HATCHED ? BS_SOLID : lb.lbStyle;
  brush->Color = lb.lbColor;
  brush->Hatch = lb.lbHatch < HS_HORIZONTAL || lb.lbHatch > HS_DIAGCROSS ? HS_HORIZONTAL : lb.lbHatch;
  return brush;
}

HFONT CreateFontIndirect(const LOGFONT& font) {
  auto f = std::make_shared<vn::FontObject>();
  f->LogFont = font;
  return f;
}

HPALETTE CreatePalette(const std::vector<PALETTEENTRY>& entries) {
  auto p = std::make_shared<vn::PaletteObject>();
  p->Entries = entries;
  return p;
}

HBITMAP CreateBitmap(int width, int height, int bitCount) {
  return std::make_shared<vn::Dib>(width, height, bitCount);
}

HBRUSH GetStockBrush(int index) {
  static const HBRUSH brushes[] = {CreateSolidBrush(0xFFFFFF), CreateSolidBrush(0xC0C0C0),
                                   CreateSolidBrush(0x808080), CreateSolidBrush(0x404040),
                                   CreateSolidBrush(0),        CreateBrushIndirect({BS_NULL, 0, 0})};
  return index >= 0 && index <= NULL_BRUSH ? brushes[index] : nullptr;
}

HPEN GetStockPen(int index) {
  static const HPEN pens[] = {CreatePen(PS_SOLID, 0, 0xFFFFFF), CreatePen(PS_SOLID, 0, 0),
                              CreatePen(PS_NULL, 0, 0)};
  return index >= WHITE_PEN && index <= NULL_PEN ? pens[index - WHITE_PEN] : nullptr;
}

HFONT GetStockFont(int index) {
  static const HFONT system = [] {
    LOGFONT lf;
    lf.lfHeight = 16;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfFaceName = "System";
    return CreateFontIndirect(lf);
  }();
  return index == SYSTEM_FONT ? system : nullptr;
}

HPALETTE GetStockPalette(int index) {
  // The 20 static colours of the platform's default palette.
  static const HPALETTE palette = [] {
    const COLORREF colors[20] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
                                 RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
                                 RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
                                 RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
                                 RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
    std::vector<PALETTEENTRY> e;
    for (COLORREF c : colors) e.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
    return CreatePalette(e);
  }();
  return index == DEFAULT_PALETTE ? palette : nullptr;
}

int GetPaletteEntries(const HPALETTE& palette, int start, int count, PALETTEENTRY* entries) {
  if (!palette) return 0;
  const int size = int(palette->Entries.size());
  if (!entries) return size;
  int n = 0;
  for (int i = std::max(start, 0); i < size && n < count; ++i, ++n) entries[n] = palette->Entries[i];
  return n;
}

uint32_t GetNearestPaletteIndex(const HPALETTE& palette, COLORREF color) {
  if (!palette || palette->Entries.empty()) return CLR_INVALID;
  std::vector<RGBQUAD> table;
  for (const auto& e : palette->Entries) table.push_back({e.peBlue, e.peGreen, e.peRed, 0});
  return uint32_t(vn::NearestIndex(table, color & 0xFFFFFF));
}

uint8_t HatchRow(int hatch, int y) {
  y &= 7;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7 ? 0xFF : 0;
    case HS_VERTICAL: return 0x01;
    case HS_FDIAGONAL: return uint8_t(0x80 >> y);
    case HS_BDIAGONAL: return uint8_t(0x01 << y);
    case HS_CROSS: return y == 7 ? 0xFF : 0x01;
    case HS_DIAGCROSS: return uint8_t((0x80 >> y) | (0x01 << y));
    default: return 0;
  }
}
