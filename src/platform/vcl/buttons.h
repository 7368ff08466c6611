#pragma once
// Buttons with pictures: the bitmap button of the standard kinds (each with
// its caption, result and glyph) and the speed button, painted, that stays
// down in a group (GroupIndex, AllowAllUp, Down).
#include <functional>
#include <memory>

#include "platform/gdi/graphic.h"
#include "platform/vcl/std_controls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

namespace vn::vcl {
// The standard caption and result of a kind.
AnsiString BitBtnCaption(TBitBtnKind kind);
TModalResult BitBtnModalResult(TBitBtnKind kind);
// The glyphs of the kinds come from the program's pictures: the provider
// fills glyph (and the number of glyphs side by side) for a kind; true when
// it has one. Without a provider the kinds have no glyph.
using BitBtnGlyphProvider = std::function<bool(TBitBtnKind kind, TBitmap& glyph, int& numGlyphs)>;
void SetBitBtnGlyphProvider(BitBtnGlyphProvider provider);
}  // namespace vn::vcl

class TBitBtn : public TButton {
  VN_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* owner = nullptr);
  ~TBitBtn() override;
  // A kind sets the standard caption, result, default or cancel role and glyph.
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  // Up to four pictures side by side: normal, disabled, pressed, down.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(const TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // bkClose closes the form, bkHelp shows the help context.
  void Click() override;

 private:
  void ApplyGlyph();
  TBitBtnKind FKind = bkCustom;
  std::unique_ptr<TBitmap> FGlyph;
  int FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
};

class TSpeedButton : public TGraphicControl {
  VN_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* owner = nullptr);
  ~TSpeedButton() override;
  // Buttons of one group (GroupIndex > 0) and parent: at most one is down.
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  // Set without a click; a down button of a group without AllowAllUp stays down.
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  // The whole group takes it.
  void SetAllowAllUp(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(const TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Pressed by the mouse right now.
  bool Pushed() const { return FPushed; }
  bool MouseInside() const { return FMouseInside; }
  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  void CMCancelMode(TControl* sender) override;
  void CMTextChanged() override { Invalidate(); }
  // The glyph of a state: 0 up, 1 disabled, 2 pressed, 3 down (the first when missing).
  void DrawGlyph(TCanvas* canvas, int x, int y, int state);

 private:
  void UpdateExclusive();
  int FGroupIndex = 0;
  bool FDown = false, FAllowAllUp = false, FFlat = false, FTransparent = true;
  bool FPushed = false, FDragging = false, FMouseInside = false;
  std::unique_ptr<TBitmap> FGlyph;
  int FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1, FSpacing = 4;
};
