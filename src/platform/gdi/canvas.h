#pragma once
// The framework canvas: a device context with a pen, brush, font and copy
// mode that it selects before each drawing call, change events around every
// drawing, and the drawing methods in logical units.
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/graphics_objects.h"

class TGraphic;

using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND,
                    cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT, cmSrcPaint = SRCPAINT,
                    cmWhiteness = WHITENESS;

namespace vn {
// Text output of a canvas, installed by the font engine; without it text
// measures 0 and draws nothing.
struct CanvasTextHooks {
  std::function<void(HDC dc, int x, int y, const AnsiString& text)> TextOut;
  std::function<void(HDC dc, const TRect& rect, int x, int y, const AnsiString& text)> TextRect;
  std::function<TSize(HDC dc, const AnsiString& text)> TextExtent;
};
void SetCanvasTextHooks(CanvasTextHooks hooks);
}  // namespace vn

class TCanvas : public TPersistent {
  VN_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  // The context; a canvas that makes its own does so on first use.
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  const TPen& Pen() const { return FPen; }
  const TBrush& Brush() const { return FBrush; }
  const TFont& Font() const { return FFont; }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TPoint PenPos();
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor color);
  // The clip box in logical units.
  TRect ClipRect();

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int l, int t, int r, int b, int w, int h);
  void Ellipse(int l, int t, int r, int b);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void PolyBezier(const std::vector<TPoint>& points);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);
  void TextOut(int x, int y, const AnsiString& text);
  void TextRect(const TRect& r, int x, int y, const AnsiString& text);
  TSize TextExtent(const AnsiString& text);
  int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
  int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

  // Drops the selected tools; they are selected again on the next drawing.
  void Refresh();
  void Lock() { ++FLockCount; }
  void Unlock() { --FLockCount; }
  int LockCount() const { return FLockCount; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

  virtual void Changing();
  virtual void Changed();
  // Selects the tools that changed since they were last selected, for calls
  // made on the handle itself (a path stroked with the canvas's pen).
  void RequiredState();

 protected:
  virtual void CreateHandle() {}
  // One drawing call between the change events, with the tools selected.
  template <typename F>
  void Drawing(F draw) {
    Changing();
    RequiredState();
    draw();
    Changed();
  }

 private:
  HDC FHandle = nullptr;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TCopyMode FCopyMode = cmSrcCopy;
  bool FPenValid = false, FBrushValid = false, FFontValid = false;
  int FLockCount = 0;
  TNotifyEvent FOnChange, FOnChanging;
};

// A canvas that owns a context it was given.
class TOwnedDCCanvas : public TCanvas {
 public:
  explicit TOwnedDCCanvas(std::unique_ptr<vn::DeviceContext> dc) : FDC(std::move(dc)) { SetHandle(FDC.get()); }
  ~TOwnedDCCanvas() override { SetHandle(nullptr); }

 private:
  std::unique_ptr<vn::DeviceContext> FDC;
};
