/*
 * Keeps the rectangle, rounded rectangle and ellipse objects and the path helpers they draw,
 * measure and hit-test with. A shape is a rotated outline built on demand from the object
 * rectangle; bounds and the frame's band are derived from it and cached. Painting narrows the clip
 * region to the inside or to the band and then lets a colour paint the whole bounds. Hit tests
 * draw the shape into a one-pixel bitmap and look at that pixel. A change of shape must drop the
 * caches before bounds are asked for again.
 */
#include "layout/objects/rect_objects.h"

#include <algorithm>
#include <climits>

#include "base/geometry_utils.h"
#include "layout/site/draw_site.h"
#include "graphics/canvas_helpers.h"
#include "platform/classes/filer.h"
#include "platform/gdi/gdi_path.h"
#include "platform/rtl/numerics.h"

// ---------------------------------------------------------------------------
// Shared geometry

namespace vn::layout {

// A geometric pen is measured in logical units, so its width follows the mapping of the context.
// Negative widths count as 0.
HPEN GeometricPen(int Width, uint32_t EndCap, uint32_t Join) {
  LOGBRUSH brush;
  brush.lbStyle = BS_SOLID;
  brush.lbColor = 0;
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | EndCap | Join, std::max(Width, 0), brush);
}

// With CreatePen a width of 0 gives a line one device pixel wide at any zoom.
HPEN CanvasPen(int Width) { return CreatePen(PS_SOLID, std::max(Width, 0), 0); }

namespace {

// A context with the identity mapping for measuring paths.
class TScratch {
 public:
  // One pixel is enough: a path records coordinates and is not cut to the size of the bitmap.
  TScratch() {
    FBitmap.SetPixelFormat(pf24bit);
    FBitmap.SetSize(1, 1);
  }
  TCanvas& Canvas() { return FBitmap.Canvas(); }
  HDC DC() { return FBitmap.Canvas().Handle(); }

 private:
  TBitmap FBitmap;
};

void SelectStrokePath(TCanvas& Canvas, const TStroke& Outline) {
  // Replaying a stroke does not change it.
  const_cast<TStroke&>(Outline).SelectPath(Canvas);
}

}  // namespace

// WidenPath replaces the path by the area the pen would cover, so the result includes the frame. A
// pen 10 wide reaches about 5 units beyond each side of an upright rectangle. An empty outline or
// a failed widening gives an empty rectangle.
TRect WidenedBounds(const TStroke& Outline, const HPEN& Pen) {
  if (Outline.GetCount() == 0) return {};
  TScratch scratch;
  HDC dc = scratch.DC();
  // The old pen need not go back, since the context goes away with scratch.
  SelectObject(dc, Pen);
  SelectStrokePath(scratch.Canvas(), Outline);
  if (!WidenPath(dc)) return {};
  TStroke band;
  band.AppendPath(dc);
  return OutlineBounds(band);
}

TRect OutlineBounds(const TStroke& Outline) {
  const int n = Outline.GetCount();
  if (n == 0) return {};
  // The curves as they are drawn, not their control points.
  TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  auto add = [&r](const TPoint& p) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  };
  for (int i = 0; i < n; ++i) {
    const uint8_t type = Outline.GetPointType(i);
    // Point i is the first control point of a curve: i - 1 is its start and i + 2 its end. The i
    // += 2 below and the loop's own step then pass over all three points. A curve cut short at the
    // end of the list is taken point by point.
    if ((type == vtBezier || type == vtCloseBezier) && i > 0 && i + 2 < n) {
      for (const TPoint& p : vn::graphics::BezierSteps(Outline.GetPoint(i - 1), Outline.GetPoint(i),
                                                       Outline.GetPoint(i + 1), Outline.GetPoint(i + 2)))
        add(p);
      i += 2;
    } else {
      add(Outline.GetPoint(i));
    }
  }
  // An outline without extent in either direction, such as a level line, also counts as empty.
  if (r.Left >= r.Right || r.Top >= r.Bottom) return {};
  return r;
}

// RGN_AND leaves only the inside of the outline in the clip region, RGN_DIFF takes the inside out
// of it.
void ClipToOutline(TCanvas& Canvas, const TStroke& Outline, int Mode) {
  SelectStrokePath(Canvas, Outline);
  SelectClipPath(Canvas.Handle(), Mode);
}

// Clips to the area the pen would cover along the outline, widening again only when the mapping or
// the pen differs from the last call. The outline itself is not compared, so the owner must clear
// the band when its outline changes, as TLORect::DropOutline does.
void TWidenedBand::Clip(TCanvas& Canvas, const TStroke& Outline, const HPEN& Pen) {
  HDC dc = Canvas.Handle();
  const vn::Mapping& m = dc->State().Map;
  // Only the mapping mode and the extents count, not the origins: the band is in logical
  // coordinates, so scrolling can reuse it.
  if (!FValid || FMode != m.Mode || !(FViewportExt == m.ViewportExt) || !(FWindowExt == m.WindowExt) ||
      FPenWidth != Pen->Width || FPenStyle != Pen->Style) {
    Canvas.RequiredState();
    // WidenPath works with the pen selected at that moment, so this must come before it.
    const HPEN old = SelectObject(dc, Pen);
    SelectStrokePath(Canvas, Outline);
    FBand.Clear();
    if (WidenPath(dc)) FBand.AppendPath(dc);
    // Drops whatever path is left, also after a failed widening, so that it cannot mix with the
    // next one.
    AbortPath(dc);
    SelectObject(dc, old);
    // Set after a failure too: the empty band is then kept, and no new attempt is made until the
    // key changes or the band is cleared.
    FValid = true;
    FMode = m.Mode;
    FViewportExt = m.ViewportExt;
    FWindowExt = m.WindowExt;
    FPenWidth = Pen->Width;
    FPenStyle = Pen->Style;
  }
  if (FBand.GetCount() == 0) {
    // The callers paint the whole bounds afterwards. Without a band the clip must become empty, or
    // that colour would flood the object.
    IntersectClipRect(dc, 0, 0, 0, 0);
    return;
  }
  ClipToOutline(Canvas, FBand, RGN_AND);
}

// The outline is gathered into one path before stroking, so that the pen's joins apply at its
// corners. It uses the pen current in the context.
void StrokeOutline(TCanvas& Canvas, const TStroke& Outline) {
  HDC dc = Canvas.Handle();
  Canvas.RequiredState();
  BeginPath(dc);
  const_cast<TStroke&>(Outline).DrawTo(Canvas);
  EndPath(dc);
  StrokePath(dc);
}

// Shown pixels get palette index 255, the same value with which PaintMask fills the inside.
void StrokeMask(TBitmap& Mask, const TStroke& Outline, int Width, uint32_t EndCapAndJoin) {
  TCanvas& c = Mask.Canvas();
  HDC dc = c.Handle();
  c.RequiredState();
  LOGBRUSH lb;
  lb.lbStyle = BS_SOLID;
  lb.lbColor = PALETTEINDEX(255);
  const HPEN old = SelectObject(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | EndCapAndJoin, std::max(Width, 0), lb));
  StrokeOutline(c, Outline);
  SelectObject(dc, old);
}

// A cheap test that spares drawing the shape. Without a site the margin is 3 + 2 = 5, so bounds
// from 10 to 50 let 5 to 54 through.
bool InHitReach(TDrawObject& Object, const TRect& Bounds, TPoint P) {
  // Empty bounds rule nothing out; the drawn pixel has to decide.
  if (IsRectEmpty(Bounds)) return true;
  // The hit pen reaches half its tolerance past what is painted; a little more is safe.
  const int margin = SitePixels(Object, 1, 3) + 2;
  return P.X >= Bounds.Left - margin && P.X < Bounds.Right + margin && P.Y >= Bounds.Top - margin &&
         P.Y < Bounds.Bottom + margin;
}

// Black means hit, which matches the black pen set by PrepareHitTestBitmap and the black brush in
// TLORect::HitTest.
bool HitPixelSet(TBitmap& Bitmap) {
  if (Bitmap.Width() < 1 || Bitmap.Height() < 1) return false;
  const uint8_t* px = Bitmap.ScanLine(0);
  return px[0] == 0 && px[1] == 0 && px[2] == 0;
}

// Gives N device pixels in the site's logical units, taken from the X direction alone. An object
// whose parent is not a TDrawSite gets Fallback unchanged.
int SitePixels(TDrawObject& Object, int N, int Fallback) {
  auto* site = dynamic_cast<TDrawSite*>(Object.Parent());
  if (!site) return Fallback;
  TPoint q;
  site->DeviceToLogical(TPoint{N, N}, q);
  return q.X;
}

}  // namespace vn::layout

using namespace vn::layout;

void PrepareHitTestBitmap(TDrawSite* Site, TBitmap& Bitmap, TPoint Point, int LineWidth) {
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(1, 1);
  TCanvas& canvas = Bitmap.Canvas();
  // Point becomes the window origin and so falls on the bitmap's only pixel. Shapes can then be
  // drawn in their own coordinates.
  SetWindowOrgEx(canvas.Handle(), Point.X, Point.Y, nullptr);
  int tolerance = 3;
  if (Site) {
    TPoint q;
    Site->DeviceToLogical(TPoint{1, 1}, q);
    tolerance = q.X;
  }
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psInsideFrame);
  // A negative width (a damaged stream) counts as none.
  canvas.Pen().SetWidth(std::max(LineWidth, 0) + tolerance);
}

// ---------------------------------------------------------------------------
// TLORectBase

VN_PUBLISHED(TLORectBase) {
  p.Integer(
      "Left", [](const TLORectBase& o) { return o.ObjectRect().Left; }, &TLORectBase::SetLeft);
  p.Integer(
      "Top", [](const TLORectBase& o) { return o.ObjectRect().Top; }, &TLORectBase::SetTop);
  p.Integer(
      "Width", [](const TLORectBase& o) { return RectWidth(o.ObjectRect()); }, &TLORectBase::SetWidth);
  p.Integer(
      "Height", [](const TLORectBase& o) { return RectHeight(o.ObjectRect()); }, &TLORectBase::SetHeight);
}

TLORectBase::TLORectBase(TComponent* AOwner) : TLabelObject(AOwner) {}

bool TLORectBase::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDORect>(this, iid, obj) || Offer<IDOEncloseBounds>(this, iid, obj) ||
         Offer<IDOPosition>(this, iid, obj) || Offer<IDODraw>(this, iid, obj) ||
         TLabelObject::GetInterface(iid, obj);
}

// Corners may come in any order and are put right after clamping. The new rectangle is stored
// before ObjectRectChanged, which lets derived classes drop their caches before UpdateBounds and
// Changed run.
void TLORectBase::SetObjectRect(const TRect& Value) {
  TRect r{ClampLayoutCoordinate(Value.Left), ClampLayoutCoordinate(Value.Top), ClampLayoutCoordinate(Value.Right),
          ClampLayoutCoordinate(Value.Bottom)};
  NormalizeRect(r);
  if (r == FObjectRect) return;
  FObjectRect = r;
  ObjectRectChanged();
  UpdateBounds();
  Changed();
}

// Sums in 64 bits: the values may come from a damaged file.
void TLORectBase::SetLeft(int Value) {
  // Clamped before the comparison, so an object already at the limit is not changed by a value
  // beyond it. Near the limit the right edge is clamped as well, and the object gets narrower.
  Value = ClampLayoutCoordinate(Value);
  if (Value != GetLeft())
    SetObjectRect({Value, GetTop(), ClampLayoutCoordinate(int64_t(Value) + GetWidth()), GetTop() + GetHeight()});
}

void TLORectBase::SetTop(int Value) {
  Value = ClampLayoutCoordinate(Value);
  if (Value != GetTop())
    SetObjectRect({GetLeft(), Value, GetLeft() + GetWidth(), ClampLayoutCoordinate(int64_t(Value) + GetHeight())});
}

// A negative width swaps the edges: with the left at 100, a width of -20 gives 80 to 100, so the
// left edge moves.
void TLORectBase::SetWidth(int Value) {
  SetObjectRect({GetLeft(), GetTop(), ClampLayoutCoordinate(int64_t(GetLeft()) + Value), FObjectRect.Bottom});
}

void TLORectBase::SetHeight(int Value) {
  SetObjectRect({GetLeft(), GetTop(), FObjectRect.Right, ClampLayoutCoordinate(int64_t(GetTop()) + Value)});
}

// The two axes are set one after the other, so a diagonal move runs SetObjectRect twice; an axis
// with no change is skipped.
void TLORectBase::MoveBy(int DX, int DY) {
  SetLeft(ClampLayoutCoordinate(int64_t(GetLeft()) + DX));
  SetTop(ClampLayoutCoordinate(int64_t(GetTop()) + DY));
}

void TLORectBase::GetBoundsRect(TRect& Rect) { Rect = FObjectRect; }

bool TLORectBase::HitTest(TPoint P) {
  return P.X >= FObjectRect.Left && P.X < FObjectRect.Right && P.Y >= FObjectRect.Top && P.Y < FObjectRect.Bottom;
}

void TLORectBase::AssignTo(TPersistent* Dest) const {
  TLabelObject::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLORectBase*>(Dest)) d->SetObjectRect(FObjectRect);
}

// ---------------------------------------------------------------------------
// TLORect

VN_PUBLISHED(TLORect) {
  p.Integer("FrameWidth", &TLORect::FrameWidth, &TLORect::SetFrameWidth);
  p.Object("FrameColor", &TLORect::FrameColor);
  p.Object("FillColor", &TLORect::FillColor);
  p.Bool("FillInside", &TLORect::FillInside, &TLORect::SetFillInside);
  p.Integer("Angle", &TLORect::Angle, &TLORect::SetAngle);
  p.Bool("RoundRect", &TLORect::RoundRect, &TLORect::SetRoundRect);
}

TLORect::TLORect(TComponent* AOwner)
    : TLORectBase(AOwner),
      FFrameColor(std::make_unique<TColorSpec>()),
      FFillColor(std::make_unique<TColorSpec>()) {
  FFrameColor->SetOnChange([this](TObject* Sender) { ColorChanged(Sender); });
  FFillColor->SetOnChange([this](TObject* Sender) { ColorChanged(Sender); });
}

TLORect::~TLORect() {
  // Detached first, so that the colours cannot call back into an object being destroyed.
  FFrameColor->SetOnChange(nullptr);
  FFillColor->SetOnChange(nullptr);
}

bool TLORect::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOBlend>(this, iid, obj) || Offer<IDOFillColor>(this, iid, obj) ||
         Offer<IDOFrameColor>(this, iid, obj) || Offer<IDORotate>(this, iid, obj) ||
         TLORectBase::GetInterface(iid, obj);
}

// A colour does not affect the shape, so the outline, band and bounds caches stay.
void TLORect::ColorChanged(TObject*) {
  Changed();
  Invalidate();
}

void TLORect::DefineProperties(TFiler& Filer) {
  TLORectBase::DefineProperties(Filer);
  // Older files name the rounding "Round"; it is read, never written.
  Filer.DefineProperty(
      "Round", [this](TReader& Reader) { SetRoundRect(Reader.ReadBoolean()); }, nullptr, false);
}

void TLORect::SetFrameWidth(int Value) {
  if (Value == FFrameWidth) return;
  FFrameWidth = Value;
  // The outline does not depend on the frame width and is kept. The band notices the new pen width
  // by itself, so only the bounds are marked stale.
  FBoundsValid = false;
  UpdateBounds();
  Invalidate();
  Changed();
}

void TLORect::SetFrameColor(TColorSpec* Value) { FFrameColor->Assign(Value); }
void TLORect::SetFillColor(TColorSpec* Value) { FFillColor->Assign(Value); }

void TLORect::SetFillInside(bool Value) {
  if (Value == FFillInside) return;
  FFillInside = Value;
  Invalidate();
  Changed();
}

void TLORect::SetRoundRect(bool Value) {
  if (Value == FRoundRect) return;
  FRoundRect = Value;
  DropOutline();
  Invalidate();
  Changed();
}

void TLORect::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle(Value);
  // Must come before UpdateBounds, which would otherwise work from the outline at the old angle.
  DropOutline();
  Changed();
  Invalidate();
  UpdateBounds();
}

// The rotation centre follows the rectangle in whole units: edges 0 and 101 give 50. It has to be
// set before an outline is built again, since BuildOutline turns around it.
void TLORect::ObjectRectChanged() {
  const TRect& r = ObjectRect();
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
  DropOutline();
}

void TLORect::DropOutline() {
  FOutline.Clear();
  FBand.Clear();
  FBoundsValid = false;
}

// An outline without points means not built yet. BuildOutline is overridden by TLOCircle, so the
// caching here serves both shapes. The reference shows the current shape only until DropOutline
// empties it.
const TStroke& TLORect::GetOutline() {
  if (FOutline.GetCount() == 0) BuildOutline(FOutline);
  return FOutline;
}

void TLORect::BuildOutline(TStroke& Outline) {
  const TRect& r = ObjectRect();
  // The corner size is a third of the shorter side: 100 x 60 gives 20.
  if (FRoundRect)
    Outline.AssignRoundRect(r, std::min(RectWidth(r), RectHeight(r)) / 3);
  else
    Outline.AssignRect(r);
  FRotator.TransformStroke(Outline);
}

void TLORect::GetBoundsRect(TRect& Rect) {
  if (!FBoundsValid) {
    // Without a frame the area inside the outline is all there is.
    FBounds = FFrameWidth > 0
                  ? WidenedBounds(GetOutline(), GeometricPen(FFrameWidth, PS_ENDCAP_SQUARE, PS_JOIN_MITER))
                  : OutlineBounds(GetOutline());
    FBoundsValid = true;
  }
  Rect = FBounds;
}

// W and H are the wanted outer size. A turned object scales each side by the ratio of the matching
// bounds side: bounds 120 wide asked to be 240 turn a width of 80 into 160.
void TLORect::SetSize(int W, int H) {
  if (Angle() != 0) {
    TRect b;
    GetBoundsRect(b);
    // Empty bounds give no ratio: the size stays.
    if (RectWidth(b) <= 0 || RectHeight(b) <= 0) return;
    const int w = MulDiv(GetWidth(), W, RectWidth(b)), h = MulDiv(GetHeight(), H, RectHeight(b));
    SetWidth(w);
    SetHeight(h);
  } else {
    // Half the frame lies outside on each side, so it is taken off once: 100 with a frame of 10
    // gives a rectangle of 90, painted from -5 to 95.
    SetWidth(W - FFrameWidth);
    SetHeight(H - FFrameWidth);
  }
}

void TLORect::DrawOutline(TCanvas* Canvas) {
  if (!Canvas) return;
  Canvas->RequiredState();
  const_cast<TStroke&>(GetOutline()).DrawTo(*Canvas);
}

// The frame reaches half its width inward from both sides, so one as wide as the shorter side
// leaves no inside to fill.
bool TLORect::HasFill() const {
  return FFrameWidth < RectWidth(ObjectRect()) && FFrameWidth < RectHeight(ObjectRect()) && FFillInside;
}

void TLORect::PaintFill(TCanvas& Canvas, const TRect& Bounds) {
  if (!HasFill()) return;
  // Held until the end of the method, so that clipping to the inside does not carry over to the
  // frame that Paint draws next.
  IPtr<IUnknown> clip = SaveClipRegion(&Canvas);
  ClipToOutline(Canvas, GetOutline(), RGN_AND);
  FFillColor->Paint(Canvas, Bounds);
}

void TLORect::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TCanvas& c = *canvas;
  TRect bounds;
  GetBoundsRect(bounds);
  // On a site the frame is painted at least 2 device pixels wide, so a thin one stays visible when
  // zoomed out. The bounds and the mask keep the real width.
  const int cw = std::max(FFrameWidth, SitePixels(*this, 2, FFrameWidth));
  PaintFill(c, bounds);
  if (FFrameWidth <= 0) return;
  if (FRoundRect) {
    // The widened path can overlap itself; with WINDING the overlapped parts stay in the clip
    // region instead of becoming holes.
    SetPolyFillMode(c.Handle(), WINDING);
    FBand.Clip(c, GetOutline(), GeometricPen(cw, PS_ENDCAP_SQUARE, PS_JOIN_MITER));
  } else {
    // A band cw wide centred on the edge.
    const TRect& r = ObjectRect();
    // For an odd cw the extra unit goes to the right and bottom: cw = 5 gives b = 2, so the left
    // side runs from Left - 2 to Left + 3 and the right side from Right - 2 to Right + 3, both 5
    // wide.
    const int b = cw / 2;
    TStroke band;
    band.AssignRect({r.Left - b, r.Top - b, r.Right + cw - b, r.Bottom + cw - b});
    FRotator.TransformStroke(band);
    ClipToOutline(c, band, RGN_AND);
    const TRect inner{r.Left + cw - b, r.Top + cw - b, r.Right - b, r.Bottom - b};
    // A frame wider than the rectangle covers it whole.
    if (inner.Left < inner.Right && inner.Top < inner.Bottom) {
      band.AssignRect(inner);
      FRotator.TransformStroke(band);
      ClipToOutline(c, band, RGN_DIFF);
    }
  }
  // Only the band is left in the clip region, so painting the whole bounds colours just the frame.
  FFrameColor->Paint(c, bounds);
}

void TLORect::PaintMask(TBitmap* Mask) {
  if (!Mask) return;
  if (FFrameWidth > 0) StrokeMask(*Mask, GetOutline(), FFrameWidth, PS_ENDCAP_SQUARE | PS_JOIN_MITER);
  if (HasFill()) {
    TCanvas& c = Mask->Canvas();
    IPtr<IUnknown> clip = SaveClipRegion(&c);
    ClipToOutline(c, GetOutline(), RGN_AND);
    TRect bounds;
    GetBoundsRect(bounds);
    // The clip region gives the fill its shape, so the rectangle can simply be the whole bounds.
    FillRect(c.Handle(), bounds, CreateSolidBrush(PALETTEINDEX(255)));
  }
}

bool TLORect::HitTest(TPoint P) {
  TRect bounds;
  GetBoundsRect(bounds);
  if (!InHitReach(*this, bounds, P)) return false;
  TBitmap bitmap;
  PrepareHitTestBitmap(dynamic_cast<TDrawSite*>(Parent()), bitmap, P, FFrameWidth);
  TCanvas& c = bitmap.Canvas();
  HDC dc = c.Handle();
  // An object without a frame can be hit anywhere inside even when it is not filled; otherwise its
  // thin edge would be the only place to pick it.
  if (FFillInside || FFrameWidth == 0) {
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBlack);
    c.RequiredState();
    const_cast<TStroke&>(GetOutline()).SelectPath(c);
    StrokeAndFillPath(dc);
  } else {
    StrokeOutline(c, GetOutline());
  }
  return HitPixelSet(bitmap);
}

// The colours are assigned by content, so the destination keeps its own colour objects and the
// change handlers attached to them.
void TLORect::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  auto* d = dynamic_cast<TLORect*>(Dest);
  if (!d) return;
  d->SetFrameWidth(FFrameWidth);
  d->SetFrameColor(FFrameColor.get());
  d->SetFillColor(FFillColor.get());
  d->SetFillInside(FFillInside);
  d->SetAngle(FRotator.Angle());
  d->SetRoundRect(FRoundRect);
}

// ---------------------------------------------------------------------------
// TLOCircle

VN_PUBLISHED(TLOCircle) {}

// Only the outline differs from TLORect; the bounds, fill, mask and hit test are inherited and
// work from this ellipse.
void TLOCircle::BuildOutline(TStroke& Outline) {
  Outline.AssignEllipse(ObjectRect());
  Rotator().TransformStroke(Outline);
}

// The frame is clipped through the cached band even at angle 0, since its inner and outer edges
// cannot be given as two rectangles as in TLORect::Paint.
void TLOCircle::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TCanvas& c = *canvas;
  TRect bounds;
  GetBoundsRect(bounds);
  PaintFill(c, bounds);
  if (FrameWidth() <= 0) return;
  SetPolyFillMode(c.Handle(), WINDING);
  // The frame at its own width: no on-screen minimum.
  Band().Clip(c, GetOutline(), CanvasPen(FrameWidth()));
  FrameColor().Paint(c, bounds);
}
