#include "platform/gdi/graphics_objects.h"

#include "platform/classes/ident_maps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/numerics.h"

int PenModeToRop2(TPenMode mode) {
  static const int rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                             R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                             R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                             R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return mode >= pmBlack && mode <= pmNotXor ? rops[mode] : R2_COPYPEN;
}

VN_PUBLISHED(TGraphicsObject) {}

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

VN_PUBLISHED(TPen) {
  p.Integer("Color", &TPen::Color, &TPen::SetColor).Idents(vn::ColorIdents()).Default(clBlack);
  p.Enum("Mode", &TPen::Mode, &TPen::SetMode, vn::PenModeInfo).Default(pmCopy);
  p.Enum("Style", &TPen::Style, &TPen::SetStyle, vn::PenStyleInfo).Default(psSolid);
  p.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::Changed() {
  FHandle.reset();
  TGraphicsObject::Changed();
}

void TPen::Assign(const TPersistent* source) {
  if (auto* pen = dynamic_cast<const TPen*>(source)) {
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    FMode = pen->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor Value) { Update(FColor, Value); }
void TPen::SetWidth(int Value) {
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Changed();
}
void TPen::SetStyle(TPenStyle Value) { Update(FStyle, Value); }
void TPen::SetMode(TPenMode Value) { Update(FMode, Value); }

HPEN TPen::Handle() const {
  if (!FHandle) {
    static const uint32_t styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                      PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    FHandle = CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor));
  }
  return FHandle;
}

VN_PUBLISHED(TBrush) {
  p.Integer("Color", &TBrush::Color, &TBrush::SetColor).Idents(vn::ColorIdents()).Default(clWhite);
  p.Enum("Style", &TBrush::Style, &TBrush::SetStyle, vn::BrushStyleInfo).Default(bsSolid);
}

void TBrush::Changed() {
  FHandle.reset();
  TGraphicsObject::Changed();
}

void TBrush::Assign(const TPersistent* source) {
  if (auto* brush = dynamic_cast<const TBrush*>(source)) {
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    FBitmap = brush->FBitmap;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor Value) {
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  // A colour makes a clear brush solid again.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle Value) { Update(FStyle, Value); }
void TBrush::SetBitmap(TBitmap* Value) {
  FBitmap = Value;
  Changed();
}

HBRUSH TBrush::Handle() const {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty())
      FHandle = CreatePatternBrush(FBitmap->Image());
    else if (FStyle == bsSolid)
      FHandle = CreateSolidBrush(ColorToRGB(FColor));
    else if (FStyle == bsClear)
      FHandle = GetStockBrush(NULL_BRUSH);
    else
      FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal), ColorToRGB(FColor));
  }
  return FHandle;
}

VN_PUBLISHED(TFont) {
  p.Integer("Charset", &TFont::Charset, &TFont::SetCharset).Idents(vn::CharsetIdents());
  p.Integer("Color", &TFont::Color, &TFont::SetColor).Idents(vn::ColorIdents()).Default(clWindowText);
  p.Integer("Height", &TFont::Height, &TFont::SetHeight);
  p.String("Name", &TFont::Name, &TFont::SetName);
  p.Enum("Pitch", &TFont::Pitch, &TFont::SetPitch, vn::FontPitchInfo).Default(fpDefault);
  p.Integer("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Set("Style", &TFont::Style, &TFont::SetStyle, vn::FontStyleInfo).Default(0);
}

TFont::TFont()
    : FName("ＭＳ Ｐゴシック"_sj), FPixelsPerInch(vn::ScreenPixelsPerInch()), FCharset(SHIFTJIS_CHARSET) {
  FHeight = -MulDiv(9, FPixelsPerInch, 72);
}

void TFont::Changed() {
  FHandle.reset();
  TGraphicsObject::Changed();
}

void TFont::Assign(const TPersistent* source) {
  if (auto* font = dynamic_cast<const TFont*>(source)) {
    FName = font->FName;
    // Keeps the point size across resolutions, as the framework does.
    FHeight = font->FPixelsPerInch == FPixelsPerInch ? font->FHeight : -MulDiv(font->Size(), FPixelsPerInch, 72);
    FStyle = font->FStyle;
    FCharset = font->FCharset;
    FColor = font->FColor;
    FPitch = font->FPitch;
    FOrientation = font->FOrientation;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TFont::SetName(const AnsiString& Value) {
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Changed();
}
void TFont::SetHeight(int Value) { Update(FHeight, Value); }
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }
void TFont::SetStyle(TFontStyles Value) { Update(FStyle, Value); }
void TFont::SetCharset(TFontCharset Value) { Update(FCharset, Value); }
void TFont::SetColor(TColor Value) { Update(FColor, Value); }
void TFont::SetPitch(TFontPitch Value) { Update(FPitch, Value); }
void TFont::SetOrientation(int Value) { Update(FOrientation, Value); }

LOGFONT TFont::LogFont() const {
  LOGFONT lf;
  lf.lfHeight = FHeight;
  lf.lfEscapement = lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic);
  lf.lfUnderline = FStyle.Contains(fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
  lf.lfCharSet = FCharset;
  lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  lf.lfFaceName = FName;
  return lf;
}

HFONT TFont::Handle() const {
  if (!FHandle) FHandle = CreateFontIndirect(LogFont());
  return FHandle;
}
