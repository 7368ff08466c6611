#pragma once
// JAN bar codes (EAN-13 and EAN-8) drawn: the painter that puts a symbol's
// modules and digits into a rectangle at any angle, and the layout object.
#include <cstdint>
#include <memory>

#include "layout/objects/rect_objects.h"
#include "layout/symbols/jan_pattern.h"
#include "graphics/fill_style.h"
#include "graphics/text_measure.h"
#include "graphics/transformer.h"
#include "platform/classes/persistent.h"
#include "platform/gdi/types.h"
#include "platform/rtl/ansi_string.h"

class TCanvas;

// Lives for one drawing call.
class TJANCode : public TPersistent {
 public:
  // Draws nothing, not even the background, for a code that is not 13 or 8
  // digits long.
  void Draw(TCanvas& Canvas, const AnsiString& Code, bool ShowFrame, bool ShowNumber, int Angle,
            const TRect& Rect);
  // Module M (0 = left edge of the quiet zone) spread over the width of the
  // symbol's area.
  TRect GetModuleRect(int M) const;
  const TRect& SymbolRect() const { return FRect; }
  int32_t ModuleCount() const { return FModuleCount; }

 private:
  int DrawPattern(const char* Pattern, int M, bool Shortened);
  void DrawBar(const TRect& R, bool Shortened);
  void DrawDigit(char C, int M);

  TRect FRect;
  int32_t FModuleCount = 0;
  TRotator FRotator;
  TCanvas* FCanvas = nullptr;
  bool FShowNumber = false;
};

void DrawJANCode(TCanvas& Canvas, const AnsiString& Code, const TRect& Rect, bool ShowFrame, bool ShowNumber,
                 int Angle);

// The layout object of a JAN code with its digits, at any angle.
class TLOJANCode : public TLORectBase, public IDOFrameColor, public IDOFont, public IDORotate {
  VN_CLASS(TLOJANCode, TLORectBase)
 public:
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  explicit TLOJANCode(TComponent* AOwner = nullptr);
  ~TLOJANCode() override;

  int Angle() const { return FRotator.Angle(); }
  // Also the rotation interface's setter.
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }
  const AnsiString& JANCode() const { return FJANCode; }
  void SetJANCode(const AnsiString& Value);
  TPointBasedFont& Font() const { return *FFont; }
  void SetFont(TFont* Value) override;
  bool ShowNumber() const { return FShowNumber; }
  void SetShowNumber(bool Value);
  bool ShowFrame() const { return FShowFrame; }
  void SetShowFrame(bool Value);

  // The digits' colour; the bars are always black on white.
  TColorSpec* GetFrameColor() override { return FTextColor.get(); }
  void SetFrameColor(TColorSpec* Value) override;
  TFont* GetFont() override { return FFont.get(); }

  bool HitTest(TPoint LogicalPoint) override;
  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  void SetObjectRect(const TRect& Value) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;
  // The object's font selected, then DrawJANCode.
  void Paint() override;

 private:
  TRotator FRotator;
  AnsiString FJANCode;
  std::unique_ptr<TPointBasedFont> FFont;
  bool FShowNumber = true;
  bool FShowFrame = false;
  std::unique_ptr<TColorSpec> FTextColor;
};
