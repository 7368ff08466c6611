#include "graphics/curve_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/vector_paths.h"
#include "platform/gdi/gdi_path.h"

namespace {
constexpr long double kPi = std::numbers::pi_v<long double>;
}

TEST(CurveGeometry, CircleArcAndBulgeAgree) {
  const TPoint p1{-10, 0}, p2{0, 10}, p3{10, 0};
  TPoint c;
  EXPECT_DOUBLE_EQ(CircleFromPoints(c, p1, p2, p3), 10);
  EXPECT_EQ(c, (TPoint{0, 0}));
  EXPECT_EQ(GetBulge(p1, p2, p3), -10);
  TPoint q;
  GetBulgePoint(p1, p3, -10, q);
  EXPECT_EQ(q, p2);
  TArcRec arc;
  ASSERT_TRUE(ArcFromBulge(arc, p1, p3, -10));
  EXPECT_EQ(arc.Radius, 10);
  EXPECT_EQ((TPoint{arc.X, arc.Y}), (TPoint{0, 0}));
  EXPECT_NEAR(double(arc.StartAngle), 0, 1e-12);  // swapped for the negative bulge
  EXPECT_NEAR(double(arc.EndAngle), double(kPi), 1e-12);

  ArcFromPoints(arc, p1, p2, p3);
  EXPECT_NEAR(double(arc.StartAngle), double(kPi), 1e-12);
  EXPECT_NEAR(double(arc.EndAngle), 0, 1e-12);
  TPoint a, m, b;
  GetArcPoints(a, m, b, arc);  // start > end: the middle is half a turn on
  EXPECT_EQ(a, p1);
  EXPECT_EQ(m, (TPoint{0, -10}));
  EXPECT_EQ(b, p3);

  // A major arc: the centre lies on P2's side of the chord.
  EXPECT_EQ(GetBulge({-6, 8}, {0, -10}, {6, 8}), 18);
}

TEST(CurveGeometry, DegenerateInputs) {
  TPoint c;
  EXPECT_EQ(GetBulge({0, 0}, {5, 5}, {10, 10}), 0);  // collinear
  EXPECT_DOUBLE_EQ(CircleFromPoints(c, {0, 0}, {3, 3}, {9, 9}), std::sqrt(2.0));
  EXPECT_EQ(c, (TPoint{4, 4}));  // the centroid

  TArcRec arc;
  ASSERT_TRUE(ArcFromBulge(arc, {0, 0}, {20, 0}, 0));  // half circle on the chord
  EXPECT_EQ(arc.Radius, 10);
  EXPECT_EQ((TPoint{arc.X, arc.Y}), (TPoint{10, 0}));
  arc.Radius = 77;
  EXPECT_FALSE(ArcFromBulge(arc, {0, 0}, {0, 0}, 10));
  EXPECT_EQ(arc.Radius, 0);

  TPoint p;
  GetBulgePoint({3, 4}, {3, 4}, 50, p);
  EXPECT_EQ(p, (TPoint{3, 4}));
  GetBulgePoint({0, 0}, {10, 0}, 100000, p);  // clamped to 4000
  EXPECT_EQ(p, (TPoint{5, -4000}));
  EXPECT_EQ(GetTurnDirection({0, 0}, {10, 0}, {10, 10}), -1);
  EXPECT_EQ(GetTurnDirection({0, 0}, {10, 0}, {10, -10}), 1);
  EXPECT_EQ(GetTurnDirection({0, 0}, {10, 0}, {20, 0}), 0);
}

TEST(CurveGeometry, ArcBounds) {
  struct Case {
    long double Start, End;
    TRect Bounds;
  };
  const Case cases[] = {
      {0.1L, 0.2L, {110, 101, 110, 102}},           // inside one quadrant
      {0.2L, 0.1L, {90, 90, 110, 110}},             // the same quadrant the long way round
      {kPi / 4, 3 * kPi / 4, {93, 107, 107, 110}},  // passes the bottom
      {7 * kPi / 4, kPi / 4, {107, 93, 110, 107}},  // through angle 0
  };
  for (const Case& c : cases) {
    TArcRec arc;
    arc.X = arc.Y = 100;
    arc.Radius = 10;
    arc.StartAngle = c.Start;
    arc.EndAngle = c.End;
    TRect r;
    GetArcBounds(arc, r);
    EXPECT_EQ(r, c.Bounds) << double(c.Start) << " " << double(c.End);
  }
}

TEST(CurveGeometry, CurvesChooseParabolaOrArc) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(200, 200);
  TCanvas& c = b.Canvas();
  auto record = [&](auto draw) {
    BeginPath(c.Handle());
    draw();
    EndPath(c.Handle());
    TStroke s;
    s.AppendPath(c.Handle());
    AbortPath(c.Handle());
    return s.Points();
  };
  // Collinear: a straight polyline of eight pieces.
  const auto flat = record([&] { DrawCurve(c, {0, 0}, {40, 0}, {80, 0}); });
  ASSERT_EQ(flat.size(), 9u);
  for (int k = 0; k <= 8; ++k) EXPECT_EQ(flat[k], (TPoint{10 * k, 0}));
  // A half circle bending either way passes through its middle point.
  for (int side : {1, -1}) {
    const TPoint mid{100, 100 + 50 * side};
    const auto arc = record([&] { DrawCurve(c, {50, 100}, mid, {150, 100}); });
    ASSERT_GT(arc.size(), 80u);
    bool near = false;
    for (const TPoint& p : arc) near |= std::abs(p.X - mid.X) <= 1 && std::abs(p.Y - mid.Y) <= 1;
    EXPECT_TRUE(near) << side;
  }
  // A band is a closed outline around the curve.
  c.Pen().SetWidth(6);
  BeginPath(c.Handle());
  TraceCurveBand(c, {50, 100}, {100, 150}, {150, 100});
  EndPath(c.Handle());
  EXPECT_EQ(c.Pen().Width(), 6);
  const std::optional<vn::Region> rgn = PathToRegion(c.Handle());
  ASSERT_TRUE(rgn);
  EXPECT_TRUE(rgn->Contains(100, 149));
  EXPECT_FALSE(rgn->Contains(100, 140));
  EXPECT_FALSE(rgn->Contains(100, 158));
}
