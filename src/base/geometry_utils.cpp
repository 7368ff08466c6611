#include "base/geometry_utils.h"

#include <utility>

#include "platform/rtl/numerics.h"

void NormalizeRect(TRect& R) {
  if (R.Right < R.Left) std::swap(R.Left, R.Right);
  if (R.Bottom < R.Top) std::swap(R.Top, R.Bottom);
}

bool RectInRect(const TRect& Inner, const TRect& Outer) {
  TRect overlap;
  IntersectRect(overlap, Inner, Outer);
  return overlap == Inner;
}

TPoint ClampPointToRect(const TPoint& P, const TRect& R) {
  TPoint q = P;
  if (q.X < R.Left)
    q.X = R.Left;
  else if (q.X > R.Right)
    q.X = R.Right;
  if (q.Y < R.Top)
    q.Y = R.Top;
  else if (q.Y > R.Bottom)
    q.Y = R.Bottom;
  return q;
}

TRect CenterRectAt(const TRect& R, const TPoint& P) {
  const TPoint c = RectCenter(R);
  TRect moved = R;
  OffsetRect(moved, P.X - c.X, P.Y - c.Y);
  return moved;
}

namespace {
bool IsEmptySource(int sw, int sh) { return sw == 0 || sh == 0; }
TRect Sized(const TRect& source, int w, int h) {
  return {source.Left, source.Top, source.Left + w, source.Top + h};
}
}  // namespace

TRect FitRectSize(const TRect& Source, int W, int H) {
  const int sw = RectWidth(Source), sh = RectHeight(Source);
  if (IsEmptySource(sw, sh)) return Sized(Source, 0, 0);
  int width = MulDiv(sw, H, sh), height = H;
  if (width > W) {
    height = MulDiv(sh, W, sw);
    width = W;
  }
  return Sized(Source, width, height);
}

TRect CoverRectSize(const TRect& Source, int W, int H) {
  const int sw = RectWidth(Source), sh = RectHeight(Source);
  if (IsEmptySource(sw, sh)) return Sized(Source, 0, 0);
  int width = MulDiv(H, sw, sh), height = H;
  if (width < W) {
    height = MulDiv(W, sh, sw);
    width = W;
  }
  return Sized(Source, width, height);
}

TRect FitRect(const TRect& Source, const TRect& Target) {
  return CenterRectAt(FitRectSize(Source, RectWidth(Target), RectHeight(Target)), RectCenter(Target));
}

TRect CoverRect(const TRect& Source, const TRect& Target) {
  return CenterRectAt(CoverRectSize(Source, RectWidth(Target), RectHeight(Target)), RectCenter(Target));
}

TRect ScaleRectBetween(const TRect& OldLabel, const TRect& Bounds, const TRect& NewLabel, bool KeepAspect) {
  const int ow = RectWidth(OldLabel), oh = RectHeight(OldLabel);
  if (ow == 0 || oh == 0) return Bounds;
  const double rx = double(RectWidth(NewLabel)) / ow, ry = double(RectHeight(NewLabel)) / oh;
  const double w = RectWidth(Bounds), h = RectHeight(Bounds);
  TRect r;
  r.Left = int(Round((w / 2 + Bounds.Left - OldLabel.Left) * rx + NewLabel.Left - w * rx / 2));
  r.Top = int(Round((h / 2 + Bounds.Top - OldLabel.Top) * ry + NewLabel.Top - h * ry / 2));
  r.Right = r.Left + int(Round(w * rx));
  r.Bottom = r.Top + int(Round(h * ry));
  return KeepAspect ? FitRect(Bounds, r) : r;
}

int RoundOff(double X) { return static_cast<int>(X >= 0 ? Trunc(X + 0.5) : Trunc(X - 0.5)); }
