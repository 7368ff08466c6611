#include "graphics/curve_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/geometry_utils.h"
#include "platform/gdi/gdi_path.h"
#include "platform/rtl/numerics.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kTwoPi = 2 * kPi;

long double Positive(long double a) {
  while (a < 0) a += kTwoPi;
  return a;
}

long double Normalised(long double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

TPoint TruncPoint(const TArcRec& Arc, int Radius, long double Angle) {
  return {Arc.X + int(Trunc(double(Radius * std::cos(Angle)))),
          Arc.Y + int(Trunc(double(Radius * std::sin(Angle))))};
}

// Whether angle a lies on the arc running from s increasing to e.
bool OnArc(long double s, long double e, long double a) {
  s = Normalised(s);
  e = Normalised(e);
  a = Normalised(a);
  return s <= e ? (a >= s && a <= e) : (a >= s || a <= e);
}

// Pen width 0 for the outline of a band, restored afterwards.
class ThinPen {
 public:
  explicit ThinPen(TCanvas& c) : FCanvas(c), FWidth(c.Pen().Width()) { c.Pen().SetWidth(0); }
  ~ThinPen() { FCanvas.Pen().SetWidth(FWidth); }
  int Width() const { return FWidth; }

 private:
  TCanvas& FCanvas;
  int FWidth;
};

int BandHalf(int penWidth) { return std::max(1, (penWidth + 1) / 2); }

}  // namespace

TPoint GetArcPoint(const TArcRec& Arc, int Radius, long double Angle) {
  return {Arc.X + RoundOff(double(Radius * std::cos(Angle))), Arc.Y + RoundOff(double(Radius * std::sin(Angle)))};
}

void GetArcPoints(TPoint& P1, TPoint& P2, TPoint& P3, const TArcRec& Arc) {
  long double mid = (Arc.StartAngle + Arc.EndAngle) / 2;
  if (Arc.StartAngle > Arc.EndAngle) {
    mid += kPi;
    if (mid >= kTwoPi) mid -= kTwoPi;
  }
  P1 = GetArcPoint(Arc, Arc.Radius, Arc.StartAngle);
  P2 = GetArcPoint(Arc, Arc.Radius, mid);
  P3 = GetArcPoint(Arc, Arc.Radius, Arc.EndAngle);
}

double CircleFromPoints(TPoint& Centre, TPoint P1, TPoint P2, TPoint P3) {
  const double ux = double(P2.X) - P1.X, uy = double(P2.Y) - P1.Y;
  const double vx = double(P3.X) - P1.X, vy = double(P3.Y) - P1.Y;
  const double k = ux * vy - uy * vx;
  if (std::fabs(k) < 0.1) {
    Centre = {int((int64_t(P1.X) + P2.X + P3.X) / 3), int((int64_t(P1.Y) + P2.Y + P3.Y) / 3)};
    return std::hypot(double(P2.X) - Centre.X, double(P2.Y) - Centre.Y);
  }
  const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
  const double ox = (vy * u2 - uy * v2) / (2 * k), oy = (ux * v2 - vx * u2) / (2 * k);
  Centre = {P1.X + RoundOff(ox), P1.Y + RoundOff(oy)};
  return std::hypot(ox, oy);
}

void ArcFromPoints(TArcRec& Arc, TPoint P1, TPoint P2, TPoint P3) {
  TPoint c;
  const double r = CircleFromPoints(c, P1, P2, P3);
  Arc.X = c.X;
  Arc.Y = c.Y;
  Arc.Radius = RoundOff(r);
  if (Arc.Radius < 1) {
    Arc.Radius = 0;
    Arc.StartAngle = Arc.EndAngle = 0;
    return;
  }
  Arc.StartAngle = Positive(std::atan2((long double)(P1.Y - c.Y), (long double)(P1.X - c.X)));
  Arc.EndAngle = Positive(std::atan2((long double)(P3.Y - c.Y), (long double)(P3.X - c.X)));
}

void GetArcBounds(const TArcRec& Arc, TRect& R) {
  const TPoint a = GetArcPoint(Arc, Arc.Radius, Arc.StartAngle), b = GetArcPoint(Arc, Arc.Radius, Arc.EndAngle);
  R = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  auto quadrant = [](long double angle) {
    const int64_t q = Trunc(double(angle / kPi * 2));
    return q < 0 ? 3 : q >= 4 ? 0 : int(q);
  };
  const int rr = RoundOff(Arc.Radius);
  // The extreme met on entering quadrant q.
  auto add = [&](int q) {
    switch (q) {
      case 0: R.Right = std::max(R.Right, Arc.X + rr); break;
      case 1: R.Bottom = std::max(R.Bottom, Arc.Y + rr); break;
      case 2: R.Left = std::min(R.Left, Arc.X - rr); break;
      default: R.Top = std::min(R.Top, Arc.Y - rr); break;
    }
  };
  const int qs = quadrant(Arc.StartAngle), qe = quadrant(Arc.EndAngle);
  if (qs == qe) {
    if (Arc.StartAngle > Arc.EndAngle)
      for (int q = 0; q < 4; ++q) add(q);
    return;
  }
  for (int q = qs; q != qe;) {
    q = (q + 1) % 4;
    add(q);
  }
}

int GetTurnDirection(TPoint P0, TPoint P1, TPoint P2) {
  const double a = (double(P1.X) - P0.X) * (double(P2.Y) - P0.Y);
  const double b = (double(P1.Y) - P0.Y) * (double(P2.X) - P0.X);
  return a < b ? 1 : a > b ? -1 : 0;
}

int GetBulge(TPoint P1, TPoint P2, TPoint P3) {
  const int s = GetTurnDirection(P1, P3, P2);
  if (s == 0) return 0;
  TPoint c;
  const double r = CircleFromPoints(c, P1, P2, P3);
  const double mx = (double(P1.X) + P3.X) / 2, my = (double(P1.Y) + P3.Y) / 2;
  double h = r - std::hypot(mx - c.X, my - c.Y);
  if (h < -1) return 0;
  if (GetTurnDirection(P1, P3, c) == s) h = 2 * r - h;
  const int v = int(Trunc(h));
  return s < 0 ? -v : v;
}

void GetBulgePoint(TPoint P1, TPoint P2, int Bulge, TPoint& P) {
  Bulge = std::clamp(Bulge, -4000, 4000);
  const double dx = double(P2.X) - P1.X, dy = double(P2.Y) - P1.Y, l = std::hypot(dx, dy);
  if (l < 0.1) {
    P = P1;
    return;
  }
  P = {int(Trunc(P1.X + dx / 2 + dy * Bulge / l)), int(Trunc(P1.Y + dy / 2 - dx * Bulge / l))};
}

bool ArcFromBulge(TArcRec& Arc, TPoint P1, TPoint P2, int Bulge) {
  const double dx = double(P2.X) - P1.X, dy = double(P2.Y) - P1.Y, l = std::hypot(dx, dy);
  const double mx = P1.X + dx / 2, my = P1.Y + dy / 2;
  const double e = std::fabs(double(Bulge));
  double cx = mx, cy = my;
  if (e < 1) {
    Arc.Radius = int(Trunc(l / 2));
  } else if (l < 0.9) {
    Arc = TArcRec{};  // defined, though not usable
    return false;
  } else {
    const double m = l * l / (8 * e) + e / 2;
    Arc.Radius = int(Trunc(m));
    const double sigma = Bulge < 0 ? -1 : 1;
    cx = mx + sigma * (m - e) / l * -dy;
    cy = my + sigma * (m - e) / l * dx;
  }
  Arc.X = int(Trunc(cx));
  Arc.Y = int(Trunc(cy));
  Arc.StartAngle = Positive(std::atan2((long double)(P1.Y - cy), (long double)(P1.X - cx)));
  Arc.EndAngle = Positive(std::atan2((long double)(P2.Y - cy), (long double)(P2.X - cx)));
  if (Bulge < 0) std::swap(Arc.StartAngle, Arc.EndAngle);
  return true;
}

void DrawArcPolyline(TCanvas& Canvas, const TArcRec& Arc) {
  constexpr long double step = 0.034906585L;
  long double s = Normalised(Arc.StartAngle);
  const long double e = Normalised(Arc.EndAngle);
  if (s > e) s -= kTwoPi;
  const TPoint p0 = TruncPoint(Arc, Arc.Radius, s);
  Canvas.MoveTo(p0.X, p0.Y);
  for (long double a = s + step; a <= e - step; a += step) {
    const TPoint p = TruncPoint(Arc, Arc.Radius, a);
    Canvas.LineTo(p.X, p.Y);
  }
  const TPoint p1 = TruncPoint(Arc, Arc.Radius, e);
  Canvas.LineTo(p1.X, p1.Y);
}

namespace {

void TraceAt(TCanvas& Canvas, const TArcRec& Arc, int Radius, bool Forward) {
  const long double step = kTwoPi / (Arc.Radius >= 500 ? 90 : 60);
  long double s = Arc.StartAngle;
  const long double e = Arc.EndAngle;
  if (s > e) s -= kTwoPi;
  auto to = [&](long double a) {
    const TPoint p = TruncPoint(Arc, Radius, a);
    Canvas.LineTo(p.X, p.Y);
  };
  if (Forward) {
    to(s);
    for (long double a = s + step; a <= e - step; a += step) to(a);
    to(e);
  } else {
    to(e);
    for (long double a = e - step; a >= s + step; a -= step) to(a);
    to(s);
  }
}

}  // namespace

void TraceArc(TCanvas& Canvas, const TArcRec& Arc, bool Forward) { TraceAt(Canvas, Arc, Arc.Radius, Forward); }

void TraceArcBand(TCanvas& Canvas, const TArcRec& Arc) {
  ThinPen pen(Canvas);
  const int w = pen.Width(), h = BandHalf(w);
  long double s = Arc.StartAngle;
  if (s > Arc.EndAngle) s -= kTwoPi;
  const TPoint p = TruncPoint(Arc, Arc.Radius - h, s);
  Canvas.MoveTo(p.X, p.Y);
  TraceAt(Canvas, Arc, Arc.Radius + h, true);
  TraceAt(Canvas, Arc, Arc.Radius + h - w, false);
}

namespace {

struct FPoint {
  double X, Y;
};

FPoint ParabolaAt(TPoint P1, TPoint P2, TPoint P3, double t) {
  auto f = [t](double a, double b, double c) { return a + t * (4 * b - 3 * a - c) + 2 * t * t * (a + c - 2 * b); };
  return {f(P1.X, P2.X, P3.X), f(P1.Y, P2.Y, P3.Y)};
}

}  // namespace

void DrawParabola(TCanvas& Canvas, TPoint P1, TPoint P2, TPoint P3) {
  Canvas.MoveTo(P1.X, P1.Y);
  for (int k = 1; k <= 7; ++k) {
    const FPoint p = ParabolaAt(P1, P2, P3, k / 8.0);
    Canvas.LineTo(RoundOff(p.X), RoundOff(p.Y));
  }
  Canvas.LineTo(P3.X, P3.Y);
}

void TraceParabolaBand(TCanvas& Canvas, TPoint P1, TPoint P2, TPoint P3) {
  ThinPen pen(Canvas);
  const double d = BandHalf(pen.Width()) + 0.5;
  FPoint pts[9];
  for (int k = 0; k <= 8; ++k) pts[k] = ParabolaAt(P1, P2, P3, k / 8.0);
  // The offset perpendicular to segment k (k .. k + 1).
  TPoint seg[8];
  for (int k = 0; k < 8; ++k) {
    const double dx = pts[k + 1].X - pts[k].X, dy = pts[k + 1].Y - pts[k].Y, l = std::hypot(dx, dy);
    seg[k] = l < 0.01 ? TPoint{} : TPoint{RoundOff(-dy / l * d), RoundOff(dx / l * d)};
  }
  TPoint off[9];
  off[0] = seg[0];
  off[8] = seg[7];
  for (int k = 1; k < 8; ++k) off[k] = {(seg[k - 1].X + seg[k].X + 1) / 2, (seg[k - 1].Y + seg[k].Y + 1) / 2};
  auto side = [&](int k, int sign) {
    return TPoint{RoundOff(pts[k].X) + sign * off[k].X, RoundOff(pts[k].Y) + sign * off[k].Y};
  };
  const TPoint first = side(0, 1);
  Canvas.MoveTo(first.X, first.Y);
  for (int k = 1; k <= 8; ++k) {
    const TPoint p = side(k, 1);
    Canvas.LineTo(p.X, p.Y);
  }
  for (int k = 8; k >= 0; --k) {
    const TPoint p = side(k, -1);
    Canvas.LineTo(p.X, p.Y);
  }
}

namespace {

// The circular arc through the three points, or false when the curve is
// flat or large enough to be drawn as a parabola.
bool CurveArc(TArcRec& arc, TPoint P1, TPoint P2, TPoint P3) {
  if (std::abs(GetBulge(P1, P2, P3)) <= 20) return false;
  ArcFromPoints(arc, P1, P2, P3);
  if (arc.Radius > 7999) return false;
  // The arc runs by increasing angle; turn it round when that misses P2.
  const long double mid = std::atan2((long double)(P2.Y - arc.Y), (long double)(P2.X - arc.X));
  if (!OnArc(arc.StartAngle, arc.EndAngle, mid)) std::swap(arc.StartAngle, arc.EndAngle);
  return true;
}

}  // namespace

void DrawCurve(TCanvas& Canvas, TPoint P1, TPoint P2, TPoint P3) {
  TArcRec arc;
  if (CurveArc(arc, P1, P2, P3))
    DrawArcPolyline(Canvas, arc);
  else
    DrawParabola(Canvas, P1, P2, P3);
}

void TraceCurveBand(TCanvas& Canvas, TPoint P1, TPoint P2, TPoint P3) {
  TArcRec arc;
  if (CurveArc(arc, P1, P2, P3))
    TraceArcBand(Canvas, arc);
  else
    TraceParabolaBand(Canvas, P1, P2, P3);
  CloseFigure(Canvas.Handle());
}
