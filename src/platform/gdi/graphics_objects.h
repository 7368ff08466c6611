#pragma once
// The framework's drawing tools: pen, brush and font with their change
// events; each makes the platform object that a context selects.
#include "platform/classes/persistent.h"
#include "platform/gdi/gdi_objects.h"

class TBitmap;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;

// The mix mode of a pen mode.
int PenModeToRop2(TPenMode mode);

class TGraphicsObject : public TPersistent {
  VN_CLASS(TGraphicsObject, TPersistent)
 public:
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

 protected:
  virtual void Changed();
  // Stores a new value and reports the change; an equal value changes nothing.
  template <typename T>
  void Update(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }

 private:
  TNotifyEvent FOnChange;
};

class TPen : public TGraphicsObject {
  VN_CLASS(TPen, TGraphicsObject)
 public:
  TPen() = default;
  void Assign(const TPersistent* source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  int Width() const { return FWidth; }
  void SetWidth(int value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode value);
  // The pen object for the current values (made once per change).
  HPEN Handle() const;

 protected:
  void Changed() override;

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  mutable HPEN FHandle;
};

class TBrush : public TGraphicsObject {
  VN_CLASS(TBrush, TGraphicsObject)
 public:
  TBrush() = default;
  void Assign(const TPersistent* source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  // A pattern bitmap, not owned; it takes precedence over the style.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* value);
  HBRUSH Handle() const;

 protected:
  void Changed() override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  mutable HBRUSH FHandle;
};

class TFont : public TGraphicsObject {
  VN_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  void Assign(const TPersistent* source) override;
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& value);
  // Character height in pixels at PixelsPerInch; negative: without the internal leading.
  int Height() const { return FHeight; }
  void SetHeight(int value);
  // Points: -Height * 72 / PixelsPerInch.
  int Size() const;
  void SetSize(int value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : FPixelsPerInch; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value);
  // Angle of the text in tenths of a degree.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int value);
  LOGFONT LogFont() const;
  HFONT Handle() const;

 protected:
  void Changed() override;

 private:
  AnsiString FName;
  int FHeight;
  int FPixelsPerInch;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TColor FColor = clWindowText;
  TFontPitch FPitch = fpDefault;
  int FOrientation = 0;
  mutable HFONT FHandle;
};
