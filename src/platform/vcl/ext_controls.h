#pragma once
// Painted controls of the standard set: panels with bevels and a caption,
// bevels, shapes, paint boxes and pictures.
#include <memory>

#include "platform/gdi/graphic.h"
#include "platform/vcl/controls.h"

using TPanelBevel = TBevelCut;
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

namespace vn::vcl {
extern const TEnumInfo PanelBevelInfo;
// Draws a raised or lowered frame of width pixels inside rect and shrinks rect by it.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);
}  // namespace vn::vcl

class TCustomPanel : public TCustomControl {
  VN_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* owner = nullptr);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  // A single line around the panel (outside the bevels).
  bool BorderSingle() const { return FBorderSingle; }
  void SetBorderSingle(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Repaints the whole panel after a resize (else only what was uncovered).
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  // The children share the area inside the border and bevels.
  void AdjustClientRect(TRect& rect) override;

 protected:
  void Paint() override;
  void CMTextChanged() override { Invalidate(); }

 private:
  TPanelBevel FBevelInner = bvNone, FBevelOuter = bvRaised;
  int FBevelWidth = 1, FBorderWidth = 0;
  bool FBorderSingle = false, FFullRepaint = true;
  TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
  VN_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* owner = nullptr) : TCustomPanel(owner) {}
};

class TBevel : public TGraphicControl {
  VN_CLASS(TBevel, TGraphicControl)
 public:
  explicit TBevel(TComponent* owner = nullptr);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  // bvLowered or bvRaised.
  TPanelBevel Style() const { return FStyle; }
  void SetStyle(TPanelBevel Value);

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TPanelBevel FStyle = bvLowered;
};

class TShape : public TGraphicControl {
  VN_CLASS(TShape, TGraphicControl)
 public:
  explicit TShape(TComponent* owner = nullptr);
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TPen* Pen() const { return FPen.get(); }
  TBrush* Brush() const { return FBrush.get(); }

 protected:
  void Paint() override;

 private:
  TShapeType FShape = stRectangle;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

// A rectangle its OnPaint handler draws.
class TPaintBox : public TGraphicControl {
  VN_CLASS(TPaintBox, TGraphicControl)
 public:
  explicit TPaintBox(TComponent* owner = nullptr);
  const TNotifyEvent& OnPaint() const { return FOnPaint; }
  void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }

 protected:
  void Paint() override;

 private:
  TNotifyEvent FOnPaint;
};

// A picture, at its size, centred, or stretched (keeping its proportions).
class TImage : public TGraphicControl {
  VN_CLASS(TImage, TGraphicControl)
 public:
  explicit TImage(TComponent* owner = nullptr);
  TPicture* Picture() const { return FPicture.get(); }
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  // The rectangle the picture is drawn into.
  TRect DestRect() const;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPicture> FPicture;
  bool FCenter = false, FStretch = false, FProportional = false, FTransparent = false;
};
