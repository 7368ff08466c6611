#pragma once
// Layout objects defined by a rectangle: the rectangle base, the framed and
// filled rectangle (plain or rounded, rotatable) and the ellipse; and the
// one-pixel hit test shared by every outlined object.
#include <memory>

#include "layout/objects/label_object.h"
#include "graphics/fill_style.h"
#include "graphics/transformer.h"

class TDrawSite;

namespace vn::layout {
// A solid black geometric pen; a negative width counts as 0.
HPEN GeometricPen(int Width, uint32_t EndCap, uint32_t Join);
// A solid black pen as a canvas makes it (round ends and joins).
HPEN CanvasPen(int Width);
// The box of the area Pen covers along Outline, one logical unit a pixel;
// (0, 0, 0, 0) when it covers nothing.
TRect WidenedBounds(const TStroke& Outline, const HPEN& Pen);
// The box of the area inside Outline.
TRect OutlineBounds(const TStroke& Outline);
// Combines the canvas's clip with the area inside Outline (Mode RGN_AND,
// RGN_DIFF ...), or with the band Pen covers along it.
void ClipToOutline(TCanvas& Canvas, const TStroke& Outline, int Mode);
// The band a pen covers along an outline, widened on the target and kept for
// the scale and pen it was made for: painting at one zoom widens once.
class TWidenedBand {
 public:
  void Clear() { FValid = false; }
  // Combines the canvas's clip with the band (RGN_AND).
  void Clip(TCanvas& Canvas, const TStroke& Outline, const HPEN& Pen);

 private:
  bool FValid = false;
  int FMode = 0, FPenWidth = 0;
  uint32_t FPenStyle = 0;
  TSize FViewportExt, FWindowExt;
  TStroke FBand;
};
// Strokes Outline with the context's pen as one path (joins included).
void StrokeOutline(TCanvas& Canvas, const TStroke& Outline);
// Marks what a geometric pen of Width covers along Outline as covered
// (palette index 255) in a blending mask.
void StrokeMask(TBitmap& Mask, const TStroke& Outline, int Width, uint32_t EndCapAndJoin);
// False when P lies too far outside Bounds for any hit: the pixel test is skipped.
bool InHitReach(TDrawObject& Object, const TRect& Bounds, TPoint P);
// Whether the pixel of a hit-test bitmap was drawn.
bool HitPixelSet(TBitmap& Bitmap);
// The logical size of N device pixels of the site the object is on; Fallback without one.
int SitePixels(TDrawObject& Object, int N, int Fallback);
}  // namespace vn::layout

class TLORectBase : public TLabelObject,
                    public IDORect,
                    public IDOEncloseBounds,
                    public IDOPosition,
                    public IDODraw {
  VN_CLASS(TLORectBase, TLabelObject)
 public:
  explicit TLORectBase(TComponent* AOwner = nullptr);
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  // The object rectangle in document units, always normalised. Left, Top,
  // Width and Height take the place of the control's pixel bounds in streams.
  const TRect& ObjectRect() const { return FObjectRect; }
  int GetLeft() override { return FObjectRect.Left; }
  int GetTop() override { return FObjectRect.Top; }
  int GetWidth() override { return FObjectRect.Right - FObjectRect.Left; }
  int GetHeight() override { return FObjectRect.Bottom - FObjectRect.Top; }
  void SetLeft(int Value) override;
  void SetTop(int Value) override;
  // A negative value flips the rectangle to the left (upwards).
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  bool KeepsAspectRatio() override { return false; }

  void GetRect(TRect& Rect) override { Rect = FObjectRect; }
  void MoveBy(int DX, int DY) override;
  // The outer size GetBoundsRect reports afterwards.
  void SetSize(int W, int H) override = 0;
  void GetBoundsRect(TRect& Rect) override;
  // Inside the rectangle, right and bottom edges excluded.
  bool HitTest(TPoint LogicalPoint) override;
  void DrawTo(TCanvas* Canvas) override { TLabelObject::DrawTo(Canvas); }
  // With the canvas's current pen (ghosts).
  void DrawOutline(TCanvas* Canvas) override = 0;
  virtual void SetObjectRect(const TRect& Value);

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override {}
  // A new rectangle is stored; bounds and notification follow.
  virtual void ObjectRectChanged() {}

 private:
  TRect FObjectRect{};
};

class TLORect : public TLORectBase, public IDOBlend, public IDOFillColor, public IDOFrameColor, public IDORotate {
  VN_CLASS(TLORect, TLORectBase)
 public:
  explicit TLORect(TComponent* AOwner = nullptr);
  ~TLORect() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD

  int FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(int Value);
  TColorSpec& FrameColor() const { return *FFrameColor; }
  TColorSpec& FillColor() const { return *FFillColor; }
  bool FillInside() const { return FFillInside; }
  void SetFillInside(bool Value);
  bool RoundRect() const { return FRoundRect; }
  void SetRoundRect(bool Value);
  int Angle() const { return FRotator.Angle(); }
  // Turns the outline about the rectangle's centre.
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }
  TRotator& Rotator() { return FRotator; }

  // The setters copy; transparent is the negation of FillInside.
  TColorSpec* GetFrameColor() override { return FFrameColor.get(); }
  void SetFrameColor(TColorSpec* Value) override;
  TColorSpec* GetFillColor() override { return FFillColor.get(); }
  void SetFillColor(TColorSpec* Value) override;
  bool GetTransparent() override { return !FFillInside; }
  void SetTransparent(bool Value) override { SetFillInside(!Value); }

  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  void GetBoundsRect(TRect& Rect) override;
  bool HitTest(TPoint LogicalPoint) override;
  void PaintMask(TBitmap* Mask) override;
  // The rotated outline, built on first use after a change of geometry.
  const TStroke& GetOutline();

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void DefineProperties(TFiler& Filer) override;
  void Paint() override;
  virtual void BuildOutline(TStroke& Outline);
  void ObjectRectChanged() override;
  void DropOutline();
  vn::layout::TWidenedBand& Band() { return FBand; }
  // The area inside the outline painted with FillColor, when there is an inside.
  void PaintFill(TCanvas& Canvas, const TRect& Bounds);
  bool HasFill() const;

 private:
  void ColorChanged(TObject* Sender);
  int FFrameWidth = 10;
  std::unique_ptr<TColorSpec> FFrameColor, FFillColor;
  bool FFillInside = false;
  TRotator FRotator;
  TStroke FOutline;
  vn::layout::TWidenedBand FBand;
  bool FRoundRect = false;
  // Follows the outline and the frame width.
  bool FBoundsValid = false;
  TRect FBounds{};
};

class TLOCircle : public TLORect {
  VN_CLASS(TLOCircle, TLORect)
 public:
  explicit TLOCircle(TComponent* AOwner = nullptr) : TLORect(AOwner) {}

 protected:
  void BuildOutline(TStroke& Outline) override;
  void Paint() override;
};

// Bitmap becomes 1 x 1 with the logical Point on its pixel and a black
// inside-frame pen of LineWidth plus one device pixel of Site (3 without a site).
void PrepareHitTestBitmap(TDrawSite* Site, TBitmap& Bitmap, TPoint Point, int LineWidth);
