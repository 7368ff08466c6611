/*
 * Implements straight lines and bulged curves that are stored as two end points, with the angle
 * calculated from them. Bounds, painting, masks and hit tests all work from one centre line, which
 * is built on demand and cached. StorePoint is where a moved end point takes effect: it drops the
 * cached geometry, places the rotation centre again and reports the change. The curve reuses this
 * machinery and replaces mainly the way its centre line, bounds and rotation centre are found.
 */
#include "layout/objects/line_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/geometry_utils.h"
#include "layout/site/draw_site.h"
#include "layout/objects/rect_objects.h"
#include "graphics/canvas_helpers.h"
#include "graphics/curve_geometry.h"
#include "platform/gdi/gdi_path.h"
#include "platform/rtl/numerics.h"

using namespace vn::layout;

namespace {

// DrawTo is not const although CentreLine hands out a const stroke, hence the cast. RequiredState
// first selects the canvas's current pen and brush into its device context.
void DrawStroke(TCanvas& Canvas, const TStroke& Line) {
  Canvas.RequiredState();
  const_cast<TStroke&>(Line).DrawTo(Canvas);
}

}  // namespace

// ---------------------------------------------------------------------------
// TLOLine

VN_PUBLISHED(TLOLine) {
  p.Integer("StartX", &TLOLine::StartX, &TLOLine::SetStartX);
  p.Integer("StartY", &TLOLine::StartY, &TLOLine::SetStartY);
  p.Integer("EndX", &TLOLine::EndX, &TLOLine::SetEndX);
  p.Integer("EndY", &TLOLine::EndY, &TLOLine::SetEndY);
  p.Object("LineColor", &TLOLine::LineColor);
  p.Integer("LineWidth", &TLOLine::LineWidth, &TLOLine::SetLineWidth);
  p.Integer(
      "Angle", [](const TLOLine& o) { return o.Angle(); }, &TLOLine::SetAngle);
}

TLOLine::TLOLine(TComponent* AOwner) : TLabelObject(AOwner), FLineColor(std::make_unique<TColorSpec>()) {
  FLineColor->SetOnChange([this](TObject* Sender) { ColorChanged(Sender); });
}

// The handler captures this object, so it is removed before the members are torn down.
TLOLine::~TLOLine() { FLineColor->SetOnChange(nullptr); }

bool TLOLine::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOBlend>(this, iid, obj) || Offer<IDORotate>(this, iid, obj) || Offer<IDOLine>(this, iid, obj) ||
         Offer<IDORect>(this, iid, obj) || Offer<IDOFrameColor>(this, iid, obj) ||
         Offer<IDODraw>(this, iid, obj) || Offer<IDOEncloseBounds>(this, iid, obj) ||
         TLabelObject::GetInterface(iid, obj);
}

void TLOLine::ColorChanged(TObject*) {
  Changed();
  Invalidate();
}

void TLOLine::SetLineColor(const TColorSpec* Value) { FLineColor->Assign(Value); }

void TLOLine::SetLineWidth(int Value) {
  if (Value == FLineWidth) return;
  FLineWidth = Value;
  // The centre line does not depend on the width, so only the bounds are calculated again. They
  // are marked stale before UpdateBounds so that it cannot pick up the old ones.
  FBoundsValid = false;
  Changed();
  UpdateBounds();
  Invalidate();
}

void TLOLine::DropGeometry() {
  FCentreValid = false;
  FBoundsValid = false;
  FBand.Clear();
}

void TLOLine::StorePoint(TPoint& Field, const TPoint& Point) {
  const TPoint P{ClampLayoutCoordinate(Point.X), ClampLayoutCoordinate(Point.Y)};
  // Compared after clamping, so a point outside the range that lands on the stored one counts as
  // no change.
  if (P == Field) return;
  Field = P;
  // Must precede the next step, because the curve places its centre from its bounds and would
  // otherwise measure the old shape.
  DropGeometry();
  PlaceRotationCentre();
  UpdateBounds();
  Changed();
  Invalidate();
}

void TLOLine::PlaceRotationCentre() {
  // The added 1 rounds halves up: 3 and 6 give (3 + 6 + 1) / 2 = 5.
  FRotator.CX = (FStart.X + FEnd.X + 1) / 2;
  FRotator.CY = (FStart.Y + FEnd.Y + 1) / 2;
}

void TLOLine::SetStartPoint(TPoint Value) { StorePoint(FStart, Value); }
void TLOLine::SetEndPoint(TPoint Value) { StorePoint(FEnd, Value); }

// Whole degrees from start to end point, between -180 and 180: a line from 0,0 to 0,10 gives 90. A
// line of zero length gives 0.
int TLOLine::Angle() const {
  const long double a = std::atan2((long double)(FEnd.Y - FStart.Y), (long double)(FEnd.X - FStart.X));
  return RoundOff(double(a * 180 / std::numbers::pi_v<long double>));
}

void TLOLine::SetAngle(int Value) {
  // While loading, the end points from the stream already determine the angle, and turning them
  // again would move the line.
  if (ComponentState() & csLoading) return;
  const int current = Angle();
  if (Value == current) return;
  // Turns by the difference only: from 30 to 90 means 60 degrees. Both points are transformed with
  // a separate rotator before either is stored, because SetStartPoint already shifts the centre in
  // FRotator.
  TRotator r;
  r.CX = FRotator.CX;
  r.CY = FRotator.CY;
  r.SetAngle(Value - current);
  TPoint s = FStart, e = FEnd;
  r.TransformPoint(s);
  r.TransformPoint(e);
  SetStartPoint(s);
  SetEndPoint(e);
}

void TLOLine::GetRect(TRect& Rect) {
  Rect = {FStart.X, FStart.Y, FEnd.X, FEnd.Y};
  NormalizeRect(Rect);
}

// Sums in 64 bits: the values may come from a damaged file.
void TLOLine::MoveBy(int DX, int DY) {
  auto c = [](int64_t v) { return ClampLayoutCoordinate(v); };
  SetStartPoint({c(int64_t(FStart.X) + DX), c(int64_t(FStart.Y) + DY)});
  SetEndPoint({c(int64_t(FEnd.X) + DX), c(int64_t(FEnd.Y) + DY)});
}

// W and H include the line width: from X 10 to 50 at width 4, a W of 104 puts the right end at 10
// + 104 - 4 = 110. On each axis the end with the smaller coordinate stays; when both are equal,
// the start point moves.
void TLOLine::SetSize(int W, int H) {
  auto c = [](int64_t v) { return ClampLayoutCoordinate(v); };
  TPoint s = FStart, e = FEnd;
  if (FStart.X < FEnd.X)
    e.X = c(int64_t(FStart.X) + W - FLineWidth);
  else
    s.X = c(int64_t(FEnd.X) + W - FLineWidth);
  if (FStart.Y < FEnd.Y)
    e.Y = c(int64_t(FStart.Y) + H - FLineWidth);
  else
    s.Y = c(int64_t(FEnd.Y) + H - FLineWidth);
  SetStartPoint(s);
  SetEndPoint(e);
}

void TLOLine::BuildCentreLine(TStroke& Line) {
  TPoint s = FStart, e = FEnd;
  FRotator.TransformPoint(s);
  FRotator.TransformPoint(e);
  Line.Clear();
  Line.AddPoint(s.X, s.Y, vtMoveTo);
  Line.AddPoint(e.X, e.Y, vtLineTo);
}

const TStroke& TLOLine::CentreLine() {
  if (!FCentreValid) {
    // Cleared here because the curve's builder appends its path without clearing.
    FCentreLine.Clear();
    BuildCentreLine(FCentreLine);
    FCentreValid = true;
  }
  return FCentreLine;
}

void TLOLine::GetBoundsRect(TRect& Rect) {
  if (!FBoundsValid) {
    // Uses the same pen as Paint, so the round caps beyond the end points lie within the bounds.
    FBounds = WidenedBounds(CentreLine(), GeometricPen(FLineWidth, PS_ENDCAP_ROUND, PS_JOIN_MITER));
    FBoundsValid = true;
  }
  Rect = FBounds;
}

void TLOLine::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TRect bounds;
  GetBoundsRect(bounds);
  // The line is not stroked. Its widened shape becomes the clip, and the line colour then paints a
  // whole rectangle through it.
  FBand.Clip(*canvas, CentreLine(), GeometricPen(FLineWidth, PS_ENDCAP_ROUND, PS_JOIN_MITER));
  TRect area = canvas->ClipRect();
  if (IsRectEmpty(area))
    area = bounds;
  else if (!IsRectEmpty(bounds))
    UnionRect(area, area, bounds);
  FLineColor->Paint(*canvas, area);
}

void TLOLine::PaintMask(TBitmap* Mask) {
  if (Mask) StrokeMask(*Mask, CentreLine(), FLineWidth, PS_ENDCAP_ROUND);
}

void TLOLine::DrawOutline(TCanvas* Canvas) {
  if (Canvas) DrawStroke(*Canvas, CentreLine());
}

bool TLOLine::HitTest(TPoint P) {
  TRect bounds;
  GetBoundsRect(bounds);
  // A cheap test that saves drawing for points well away from the line. Past it, the line is drawn
  // into a small bitmap around P and hits if it leaves a pixel there.
  if (!InHitReach(*this, bounds, P)) return false;
  TBitmap bitmap;
  PrepareHitTestBitmap(dynamic_cast<TDrawSite*>(Parent()), bitmap, P, FLineWidth);
  TCanvas& c = bitmap.Canvas();
  HDC dc = c.Handle();
  c.RequiredState();
  // Selected after RequiredState, which would put the canvas's own pen back.
  SelectObject(dc, GeometricPen(c.Pen().Width(), PS_ENDCAP_ROUND, PS_JOIN_MITER));
  StrokeOutline(c, CentreLine());
  return HitPixelSet(bitmap);
}

void TLOLine::AssignTo(TPersistent* Dest) const {
  TLabelObject::AssignTo(Dest);
  auto* d = dynamic_cast<TLOLine*>(Dest);
  if (!d) return;
  d->SetStartPoint(FStart);
  d->SetEndPoint(FEnd);
  d->SetLineColor(FLineColor.get());
  d->SetLineWidth(FLineWidth);
  // Between two plain lines the copied end points already give this angle, so nothing is turned.
  d->SetAngle(Angle());
}

// ---------------------------------------------------------------------------
// TLOCurve

VN_PUBLISHED(TLOCurve) { p.Integer("Bulge", &TLOCurve::Bulge, &TLOCurve::SetBulge); }

bool TLOCurve::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOCurve>(this, iid, obj) || TLOLine::GetInterface(iid, obj);
}

// The bulge moves the middle of the shape away from the line between the end points, so the centre
// is taken from the bounds.
void TLOCurve::PlaceRotationCentre() {
  TRect b;
  GetBoundsRect(b);
  const TPoint c = RectCenter(b);
  FRotator.CX = c.X;
  FRotator.CY = c.Y;
}

void TLOCurve::SetBulge(int Value) {
  if (Value == FBulge) return;
  FBulge = Value;
  DropGeometry();
  Invalidate();
  UpdateBounds();
  Changed();
}

void TLOCurve::GetBulgePos(TPoint& P) { GetBulgePoint(FStart, FEnd, FBulge, P); }

void TLOCurve::SetBulgePos(TPoint Value) {
  // The bulge is derived from the dragged point and both end points; the centre follows because
  // the bounds have changed with it.
  SetBulge(GetBulge(FStart, Value, FEnd));
  PlaceRotationCentre();
}

void TLOCurve::BuildCentreLine(TStroke& Line) {
  TPoint s = FStart, e = FEnd, b;
  GetBulgePos(b);
  FRotator.TransformPoint(s);
  FRotator.TransformPoint(b);
  FRotator.TransformPoint(e);
  // Recorded once on a context of its own; the curve is laid out in logical units.
  TBitmap scratch;
  scratch.SetPixelFormat(pf24bit);
  // One pixel is enough, since GDI records the calls between BeginPath and EndPath and draws
  // nothing.
  scratch.SetSize(1, 1);
  TCanvas& c = scratch.Canvas();
  BeginPath(c.Handle());
  // The sign of the bulge decides at which end the curve starts; a bulge of 0 takes the second
  // order.
  if (FBulge > 0)
    DrawCurve(c, s, b, e);
  else
    DrawCurve(c, e, b, s);
  EndPath(c.Handle());
  Line.AppendPath(c.Handle());
  // Discards the path only after AppendPath has read it from the context.
  AbortPath(c.Handle());
}

void TLOCurve::GetBoundsRect(TRect& Rect) {
  if (!FBoundsValid) {
    FBounds = WidenedBounds(CentreLine(), CanvasPen(LineWidth()));
    FBoundsValid = true;
  }
  Rect = FBounds;
}

void TLOCurve::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TRect bounds;
  GetBoundsRect(bounds);
  // Set before the clip is made: with winding fill, places where the widened curve overlaps itself
  // count as inside, whereas alternate fill could leave gaps.
  SetPolyFillMode(canvas->Handle(), WINDING);
  FBand.Clip(*canvas, CentreLine(), CanvasPen(LineWidth()));
  LineColor().Paint(*canvas, bounds);
}

void TLOCurve::SetSize(int W, int H) {
  TRect b;
  GetBoundsRect(b);
  // Empty bounds give no ratio: the size stays.
  if (RectWidth(b) <= 0 || RectHeight(b) <= 0) return;
  // Scales the distance between the end points by the ratio of new to old bounds: ends 80 apart in
  // bounds 100 wide become 160 apart for a W of 200. The sign is dropped here, and the comparisons
  // below restore the direction by moving the end with the larger coordinate.
  const int dx = std::abs(MulDiv(FStart.X - FEnd.X, W, RectWidth(b)));
  const int dy = std::abs(MulDiv(FStart.Y - FEnd.Y, H, RectHeight(b)));
  TPoint s = FStart, e = FEnd;
  if (s.X >= e.X)
    s.X = e.X + dx;
  else
    e.X = s.X + dx;
  if (s.Y >= e.Y)
    s.Y = e.Y + dy;
  else
    e.Y = s.Y + dy;
  SetStartPoint(s);
  SetEndPoint(e);
}

void TLOCurve::AssignTo(TPersistent* Dest) const {
  TLOLine::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOCurve*>(Dest)) d->SetBulge(FBulge);
}
