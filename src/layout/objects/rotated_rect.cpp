/*
 * Turns the corners of an upright rectangle and answers geometry questions from them. The box and
 * the hit test hand the corners to a GDI polygon region, while the outline is turned as a stroke
 * and drawn on the canvas. Sizing works backwards from the box.
 */
#include "layout/objects/rotated_rect.h"

#include <algorithm>

#include "graphics/vector_paths.h"
#include "platform/gdi/region.h"
#include "platform/rtl/numerics.h"

namespace vn::layout {

std::array<TPoint, 4> RotatedCorners(const TRect& R, TRotator& Rotator) {
  // The corners go round the edge in order; exchanging two neighbours would make the polygon cross
  // itself.
  std::array<TPoint, 4> p = {TPoint{R.Left, R.Top}, TPoint{R.Right, R.Top}, TPoint{R.Right, R.Bottom},
                             TPoint{R.Left, R.Bottom}};
  for (TPoint& q : p) Rotator.TransformPoint(q);
  return p;
}

TRect RotatedBounds(const TRect& R, TRotator& Rotator) {
  const auto p = RotatedCorners(R, Rotator);
  TRect box;
  GetRgnBox(CreatePolygonRgn(p.data(), 4, WINDING), box);
  // A polygon without area has an empty region, whose box lies at the
  // origin: the corners' own extent keeps such an object where it is.
  if (box.Width() <= 0 || box.Height() <= 0) {
    box = {p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (const TPoint& c : p) {
      box.Left = std::min(box.Left, c.X);
      box.Top = std::min(box.Top, c.Y);
      box.Right = std::max(box.Right, c.X);
      box.Bottom = std::max(box.Bottom, c.Y);
    }
  }
  return box;
}

bool PtInRotatedRect(const TRect& R, TRotator& Rotator, TPoint P) {
  const auto p = RotatedCorners(R, Rotator);
  return PtInRegion(CreatePolygonRgn(p.data(), 4, WINDING), P.X, P.Y);
}

void DrawRotatedOutline(TCanvas& Canvas, const TRect& R, TRotator& Rotator) {
  TStroke stroke;
  stroke.AssignRect(R);
  Rotator.TransformStroke(stroke);
  stroke.DrawTo(Canvas);
}

TSize SizeThroughBounds(const TRect& R, TRotator& Rotator, int W, int H) {
  if (Rotator.Angle() == 0) return {W, H};
  const TRect box = RotatedBounds(R, Rotator);
  if (box.Width() == 0 || box.Height() == 0) return {W, H};
  // Example at a quarter turn: a 100 x 50 rectangle with a 50 x 100 box, asked for 100 x 200, gets
  // 100 * 100 / 50 = 200 and 50 * 200 / 100 = 100.
  return {MulDiv(R.Width(), W, box.Width()), MulDiv(R.Height(), H, box.Height())};
}

}  // namespace vn::layout
