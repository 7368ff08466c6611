/*
 * Stores outlines as two parallel arrays, points and vertex types, and turns them into drawing
 * calls. The shape builders fill the arrays from scratch and AppendPath adds a device context's
 * path to them. DrawTo and DrawAntialiased walk them with an index that advances by one vertex, by
 * a run of lines or by the three vertices of a Bézier. Both walks remember the figure's start,
 * needed to close it, and the point reached so far. Both flatten curves through BezierSteps and
 * skip steps that stay in the same device pixel.
 */
#include "graphics/vector_paths.h"

#include <algorithm>
#include <cmath>

#include "base/geometry_utils.h"
#include "graphics/antialiased_lines.h"
#include "graphics/resampling.h"
#include "platform/gdi/gdi_path.h"
#include "platform/rtl/numerics.h"

VN_PUBLISHED(TStroke) {}

namespace vn::graphics {

// Weights the four points with the cubic Bernstein polynomials. With X values 0, 21, 42 and 63 the
// sum is 63t, so step j lands on X = j. p0 itself is not returned: the caller must already stand
// there.
std::vector<TPoint> BezierSteps(TPoint p0, TPoint p1, TPoint p2, TPoint p3) {
  std::vector<TPoint> out;
  out.reserve(63);
  for (int j = 1; j <= 62; ++j) {
    const long double t = j / 63.0L, s = 1 - t;
    const long double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    const long double x = a * p0.X + b * p1.X + c * p2.X + d * p3.X;
    const long double y = a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y;
    out.push_back({int(std::nearbyintl(x)), int(std::nearbyintl(y))});
  }
  // The end goes in unrounded and uncomputed, so the next segment joins exactly.
  out.push_back(p3);
  return out;
}

}  // namespace vn::graphics

void TStroke::SetCount(int Value) {
  // A negative count would turn into a huge unsigned size in resize.
  Value = std::max(Value, 0);
  FPoints.resize(Value);
  FTypes.resize(Value);
}

void TStroke::AddPoint(int X, int Y, uint8_t Type) {
  FPoints.push_back({X, Y});
  FTypes.push_back(Type);
}

void TStroke::Assign(const TPersistent* Source) {
  // A null source or one of another class leaves the stroke as it is.
  if (const auto* other = dynamic_cast<const TStroke*>(Source)) {
    FPoints = other->FPoints;
    FTypes = other->FTypes;
  }
}

TRect TStroke::GetBounds() const {
  if (FPoints.empty()) return {};
  // Seeded from a vertex, not from zero, so an outline away from the origin is not stretched to
  // include it.
  TRect r{FPoints[0].X, FPoints[0].Y, FPoints[0].X, FPoints[0].Y};
  for (const TPoint& p : FPoints) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

void TStroke::AppendPath(HDC DC) {
  // A size of 0 only asks for the number of points; the result is -1 when DC has no closed path.
  const int n = GetPath(DC, nullptr, nullptr, 0);
  if (n <= 0) return;
  std::vector<TPoint> pts(n);
  std::vector<uint8_t> types(n);
  // Fetched into temporaries, so a failed call leaves both arrays untouched and equally long.
  if (GetPath(DC, pts.data(), types.data(), n) != n) return;
  FPoints.insert(FPoints.end(), pts.begin(), pts.end());
  FTypes.insert(FTypes.end(), types.begin(), types.end());
}

void TStroke::DrawTo(TCanvas& Canvas) {
  HDC dc = Canvas.Handle();
  // An empty stroke still sends a closed figure of no length at the origin, whereas
  // DrawAntialiased draws nothing for it.
  if (FTypes.empty()) {
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 0, 0);
    CloseFigure(dc);
    return;
  }
  const int n = GetCount();
  TPoint start{}, current{};
  for (int i = 0; i < n;) {
    const uint8_t type = FTypes[i];
    if (type == vtMoveTo) {
      MoveToEx(dc, FPoints[i].X, FPoints[i].Y, nullptr);
      start = current = FPoints[i];
      ++i;
    } else if (type == vtLineTo) {
      // Consecutive lines go out in one call. For types 6, 2, 2, 2, 3 the run is i = 1 to j = 4,
      // three points, and the closing vertex is left to the next round.
      int j = i;
      while (j < n && FTypes[j] == vtLineTo) ++j;
      PolylineTo(dc, &FPoints[i], j - i);
      current = FPoints[j - 1];
      i = j;
    } else if (type == vtCloseLine) {
      // The closing vertex is a corner of its own: one line goes to it and a second back to the
      // start. CloseFigure works only inside a path bracket, so the second line closes the figure
      // when drawing directly.
      LineTo(dc, FPoints[i].X, FPoints[i].Y);
      LineTo(dc, start.X, start.Y);
      CloseFigure(dc);
      current = start;
      ++i;
    } else if (type == vtBezier && i + 2 < n) {
      // Never two lines into the same device pixel.
      TPoint last = current;
      LPtoDP(dc, &last, 1);
      const TPoint from = i > 0 ? FPoints[i - 1] : current;
      for (const TPoint& p : vn::graphics::BezierSteps(from, FPoints[i], FPoints[i + 1], FPoints[i + 2])) {
        TPoint d = p;
        LPtoDP(dc, &d, 1);
        // Compared in device pixels but drawn in logical units, because LineTo applies the
        // context's mapping itself.
        if (d == last) continue;
        LineTo(dc, p.X, p.Y);
        last = d;
      }
      current = FPoints[i + 2];
      // The third vertex of the group decides whether the figure closes. AssignEllipse's 13
      // vertices are thus one move and four groups, the last of them closing.
      if (FTypes[i + 2] == vtCloseBezier) {
        LineTo(dc, start.X, start.Y);
        CloseFigure(dc);
        current = start;
      }
      i += 3;
    } else {
      // An unknown type, such as the 0 of unwritten vertices, or a Bézier short of its three
      // vertices ends the drawing; later vertices are ignored.
      CloseFigure(dc);
      return;
    }
  }
}

void TStroke::SelectPath(TCanvas& Canvas) {
  // Between BeginPath and EndPath the calls of DrawTo are recorded instead of painted. DrawTo is
  // virtual, so a descendant's own drawing is what gets recorded.
  BeginPath(Canvas.Handle());
  DrawTo(Canvas);
  EndPath(Canvas.Handle());
}

void TStroke::DrawAntialiased(TBitmap& Bitmap) {
  if (Bitmap.PixelFormat() != pf8bit || Bitmap.Empty()) return;
  HDC dc = Bitmap.Canvas().Handle();
  TAALineAlphaMap aa;
  aa.SetPlane(vn::graphics::PlaneOf(Bitmap));
  // The alpha map works in pixels, so points pass through the canvas's mapping first.
  auto dev = [dc](TPoint p) {
    LPtoDP(dc, &p, 1);
    return p;
  };
  const int n = GetCount();
  TPoint start{}, current{};
  for (int i = 0; i < n;) {
    const uint8_t type = FTypes[i];
    if (type == vtMoveTo) {
      start = current = dev(FPoints[i]);
      aa.MoveTo(current.X, current.Y);
      ++i;
    } else if (type == vtLineTo || type == vtCloseLine) {
      current = dev(FPoints[i]);
      aa.LineTo(current.X, current.Y);
      if (type == vtCloseLine) {
        aa.LineTo(start.X, start.Y);
        current = start;
      }
      ++i;
    } else if (type == vtBezier && i + 2 < n) {
      const TPoint from = i > 0 ? FPoints[i - 1] : TPoint{};
      TPoint last = current;
      for (const TPoint& p : vn::graphics::BezierSteps(from, FPoints[i], FPoints[i + 1], FPoints[i + 2])) {
        const TPoint d = dev(p);
        if (d == last) continue;
        aa.LineTo(d.X, d.Y);
        last = d;
      }
      // The last step is the curve's end, so this is its pixel whether or not a line was needed to
      // reach it.
      current = last;
      if (FTypes[i + 2] == vtCloseBezier) {
        aa.LineTo(start.X, start.Y);
        current = start;
      }
      i += 3;
    } else {
      return;
    }
  }
}

namespace {

// The points every 8 units strictly inside a -> b, rounded to even.
void AddSteps(std::vector<TPoint>& pts, std::vector<uint8_t>& types, TPoint a, TPoint b) {
  // From (0, 0) to (20, 0) this adds (8, 0) and (16, 0). The end b is left to the caller, and a
  // length of 8 or less adds nothing.
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, len = std::hypot(dx, dy);
  if (len <= 8) return;
  const double sx = dx * 8 / len, sy = dy * 8 / len;
  double x = a.X, y = a.Y;
  for (int k = 1; k * 8.0 < len; ++k) {
    // The running sum stays unrounded, so rounding errors do not build up along the line.
    x += sx;
    y += sy;
    pts.push_back({int(Round(x)), int(Round(y))});
    types.push_back(vtLineTo);
  }
}

}  // namespace

void TStroke::SubdivideLines() {
  std::vector<TPoint> pts;
  std::vector<uint8_t> types;
  TPoint start{}, prev{};
  for (int i = 0; i < GetCount(); ++i) {
    const TPoint p = FPoints[i];
    const uint8_t type = FTypes[i];
    if (type == vtLineTo || type == vtCloseLine) {
      AddSteps(pts, types, prev, p);
      pts.push_back(p);
      types.push_back(vtLineTo);
      if (type == vtCloseLine) {
        AddSteps(pts, types, p, start);
        // The closing side is split too, and its last step takes over the closing type. From (0,
        // 20) back to (0, 0) the corner and (0, 12) are plain lines and (0, 4) closes. If no step
        // was added, the corner itself closes.
        types.back() = vtCloseLine;
        prev = start;
        continue;
      }
    } else {
      pts.push_back(p);
      types.push_back(type);
      if (type == vtMoveTo) start = p;
    }
    prev = p;
  }
  FPoints = std::move(pts);
  FTypes = std::move(types);
}

void TStroke::AssignRect(const TRect& R) {
  Clear();
  AddPoint(R.Left, R.Top, vtMoveTo);
  AddPoint(R.Right, R.Top, vtLineTo);
  AddPoint(R.Right, R.Bottom, vtLineTo);
  AddPoint(R.Left, R.Bottom, vtCloseLine);
}

constexpr double kKappa = 0.5522847;

void TStroke::AssignEllipse(const TRect& R) {
  const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  // Distance from an arc's end to its control point: a width of 100 gives 27.6 before rounding.
  const int a = RoundOff(double(R.Right - R.Left) * kKappa / 2),
            b = RoundOff(double(R.Bottom - R.Top) * kKappa / 2);
  Clear();
  // Runs from the right over the top, left and bottom, the opposite direction to AssignRect when Y
  // points down.
  AddPoint(R.Right, cy, vtMoveTo);
  AddPoint(R.Right, cy - b, vtBezier);
  AddPoint(cx + a, R.Top, vtBezier);
  AddPoint(cx, R.Top, vtBezier);
  AddPoint(cx - a, R.Top, vtBezier);
  AddPoint(R.Left, cy - b, vtBezier);
  AddPoint(R.Left, cy, vtBezier);
  AddPoint(R.Left, cy + b, vtBezier);
  AddPoint(cx - a, R.Bottom, vtBezier);
  AddPoint(cx, R.Bottom, vtBezier);
  AddPoint(cx + a, R.Bottom, vtBezier);
  AddPoint(R.Right, cy + b, vtBezier);
  AddPoint(R.Right, cy, vtCloseBezier);
}

void TStroke::AssignRoundRect(const TRect& R, int D) {
  const int r = D / 2, b = RoundOff(double(D) * kKappa / 2);
  const int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  Clear();
  AddPoint(Rt, T + r, vtMoveTo);
  AddPoint(Rt, T + r - b, vtBezier);
  AddPoint(Rt - r + b, T, vtBezier);
  AddPoint(Rt - r, T, vtBezier);
  // Each side starts with a line vertex that repeats the end of the corner's curve, adding a line
  // of no length.
  AddPoint(Rt - r, T, vtLineTo);
  AddPoint(L + r, T, vtLineTo);
  AddPoint(L + r - b, T, vtBezier);
  AddPoint(L, T + r - b, vtBezier);
  AddPoint(L, T + r, vtBezier);
  AddPoint(L, T + r, vtLineTo);
  AddPoint(L, B - r, vtLineTo);
  AddPoint(L, B - r + b, vtBezier);
  AddPoint(L + r - b, B, vtBezier);
  AddPoint(L + r, B, vtBezier);
  AddPoint(L + r, B, vtLineTo);
  AddPoint(Rt - r, B, vtLineTo);
  AddPoint(Rt - r + b, B, vtBezier);
  AddPoint(Rt, B - r + b, vtBezier);
  AddPoint(Rt, B - r, vtBezier);
  AddPoint(Rt, B - r, vtLineTo);
  AddPoint(Rt, T + r, vtCloseLine);
}
