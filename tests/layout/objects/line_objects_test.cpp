/*
 * Checks straight and curved lines, whose geometry is held by two end points, a width and, for
 * curves, a signed bulge. Angle, size and bounds are worked out from these, so the tests set one
 * side and read the other, then confirm it by hit tests, by painted pixels and by streams. Y grows
 * downwards, which makes positive angles clockwise.
 */
#include "layout/objects/line_objects.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;

// Builds either class from the same values. The colour is fixed to red because the painting tests
// look for it.
template <class T = TLOLine>
std::unique_ptr<T> Line(TPoint a, TPoint b, int width) {
  auto o = std::make_unique<T>();
  o->SetStartPoint(a);
  o->SetEndPoint(b);
  o->SetLineWidth(width);
  o->LineColor().SetColor(clRed);
  return o;
}

TPoint Start(TLOLine& l) {
  TPoint p;
  l.GetStartPoint(p);
  return p;
}
TPoint End(TLOLine& l) {
  TPoint p;
  l.GetEndPoint(p);
  return p;
}

// A line going straight down has angle 90, and one going up to the right has -45. Setting the
// angle turns both ends about the middle: for 0 to 100 that is (50, 0), so at 90 the ends lie 50
// above and 50 below it.
TEST(LineObjects, AngleComesFromTheEndPointsAndTurnsThemAboutTheMiddle) {
  struct Case {
    TPoint a, b;
    int angle;
  } cases[] = {{{0, 0}, {100, 0}, 0}, {{0, 0}, {0, 100}, 90}, {{100, 0}, {0, 0}, 180}, {{0, 0}, {100, -100}, -45}};
  for (const Case& c : cases) EXPECT_EQ(Line(c.a, c.b, 10)->Angle(), c.angle);

  auto l = Line({0, 0}, {100, 0}, 10);
  l->SetAngle(90);
  EXPECT_EQ(Start(*l), (TPoint{50, -50}));
  EXPECT_EQ(End(*l), (TPoint{50, 50}));
  EXPECT_EQ(l->Angle(), 90);

  TLOLine copy;
  copy.Assign(l.get());
  EXPECT_EQ(Start(copy), (TPoint{50, -50}));
  EXPECT_EQ(End(copy), (TPoint{50, 50}));
  EXPECT_EQ(copy.LineWidth(), 10);
}

// The width is taken off the size asked for. Across, 60 less 10 leaves 50, so the end goes to 10 +
// 50 = 60. Down, 4 less 10 gives -6, and the start goes from 20 to 14.
TEST(LineObjects, SetSizeMovesOneEndPerAxis) {
  auto l = Line({10, 20}, {110, 20}, 10);
  l->SetSize(60, 4);
  EXPECT_EQ(End(*l), (TPoint{60, 20}));
  // Without a falling axis the start moves: extent plus width is the size asked for.
  EXPECT_EQ(Start(*l), (TPoint{10, 14}));
  IPtr<IDORect> rect;
  ASSERT_TRUE(QueryObjectInterface(l.get(), rect));
  TRect r;
  rect->GetRect(r);
  // This interface reports the rectangle between the end points, without the line width.
  EXPECT_EQ(r, (TRect{10, 14, 60, 20}));
}

// A width of 20 reaches 10 units past the line on both sides and past both ends. So 9 away is a
// hit and 15 away is not, while (12, 30) is 8 before the start and still in the cap. The line of
// width 0 is hit on its path but not 4 units away.
TEST(LineObjects, BoundsAndHitsFollowTheWidthAndTolerance) {
  ShapeSite s;
  auto& wide = s.Add(Line({20, 30}, {120, 30}, 20));
  auto& hair = s.Add(Line({20, 100}, {120, 100}, 0));
  TRect b;
  wide.GetBoundsRect(b);
  EXPECT_NEAR(b.Left, 10, 1);
  EXPECT_NEAR(b.Top, 20, 1);
  EXPECT_NEAR(b.Right, 130, 1);
  EXPECT_NEAR(b.Bottom, 40, 1);
  struct Case {
    TLOLine* l;
    TPoint p;
    bool hit;
  } cases[] = {
      {&wide, {70, 39}, true},  {&wide, {70, 45}, false},  {&wide, {12, 30}, true},  // round end cap
      {&hair, {70, 100}, true}, {&hair, {70, 104}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.l->HitTest(c.p), c.hit) << c.p.X << "," << c.p.Y;
}

TEST(LineObjects, PaintsTheWidenedLineAtEachScale) {
  for (int scale : {100, 200}) {
    ShapeSite s;
    s.Add(Line({20, 30}, {120, 30}, 20));
    s.Render(scale);
    const int k = scale / 100;
    EXPECT_EQ(s.At(70 * k, 30 * k), clRed);
    EXPECT_EQ(s.At(70 * k, 22 * k), clRed);
    // The edge lies 10 units from the middle: 8 away is painted, 12 away is not, and X 5 is beyond
    // the cap that ends at X 10.
    EXPECT_EQ(s.At(70 * k, 42 * k), clWhite);
    EXPECT_EQ(s.At(5 * k, 30 * k), clWhite);
  }
}

TEST(LineObjects, CurvesBulgeToTheSideOfTheirSign) {
  ShapeSite s(200, 200);
  auto& up = s.Add(Line<TLOCurve>({20, 60}, {180, 60}, 6));
  auto& down = s.Add(Line<TLOCurve>({20, 140}, {180, 140}, 6));
  up.SetBulge(40);
  down.SetBulge(-40);
  TPoint pu, pd;
  up.GetBulgePos(pu);
  down.GetBulgePos(pd);
  EXPECT_EQ(pu.X, 100);
  EXPECT_EQ(pd.X, 100);
  // Opposite sides of their chords.
  EXPECT_EQ((pu.Y - 60) * (pd.Y - 140) < 0, true);
  s.Render(100);
  EXPECT_EQ(s.At(pu.X, pu.Y), clRed);
  EXPECT_EQ(s.At(pd.X, pd.Y), clRed);
  // With a bulge of 40 and a width of 6 the curve stays well clear of its chord.
  EXPECT_EQ(s.At(100, 60), clWhite);  // the chord itself is not drawn
  EXPECT_TRUE(up.HitTest(pu));
  EXPECT_FALSE(up.HitTest({100, 60}));
  IPtr<IDOCurve> curve;
  EXPECT_TRUE(QueryObjectInterface(&up, curve));

  // Dragging the bulge point back onto the chord flattens it.
  up.SetBulgePos({100, 60});
  EXPECT_EQ(up.Bulge(), 0);
}

// Doubling the bounds doubles the chord while the start stays put. The bulge is not scaled with
// it, and the ends are allowed one unit of rounding.
TEST(LineObjects, CurveSetSizeScalesTheChordAndKeepsTheBulge) {
  auto c = Line<TLOCurve>({0, 0}, {100, 50}, 4);
  c->SetBulge(10);
  TRect b;
  c->GetBoundsRect(b);
  c->SetSize(b.Width() * 2, b.Height() * 2);
  EXPECT_EQ(Start(*c), (TPoint{0, 0}));
  EXPECT_NEAR(End(*c).X, 200, 1);
  EXPECT_NEAR(End(*c).Y, 100, 1);
  EXPECT_EQ(c->Bulge(), 10);
}

TEST(LineObjects, StreamsRoundTripByteForByte) {
  auto line = Line({10, 20}, {200, -30}, 12);
  auto curve = Line<TLOCurve>({5, 5}, {90, 40}, 3);
  curve->SetBulge(-25);
  for (TLOLine* o : {line.get(), static_cast<TLOLine*>(curve.get())}) {
    const AnsiString bytes = StreamBytes(o);
    auto back = ReadBack<TLOLine>(bytes);
    ASSERT_TRUE(back);
    // Reading as the base class would accept either kind, so the class itself is compared to make
    // sure a curve comes back as a curve.
    EXPECT_EQ(&back->ClassType(), &o->ClassType());
    EXPECT_EQ(Start(*back), Start(*o));
    EXPECT_EQ(End(*back), End(*o));
    EXPECT_EQ(back->LineWidth(), o->LineWidth());
    EXPECT_EQ(StreamBytes(back.get()), bytes);
    for (const char* name : {"StartX", "StartY", "EndX", "EndY", "LineColor.Color", "LineWidth", "Angle"})
      EXPECT_NE(bytes.find(name), AnsiString::npos) << name;
  }
  // The object read back lives until the end of this statement, so the cast pointer can be used
  // here but not kept.
  EXPECT_EQ(dynamic_cast<TLOCurve*>(ReadBack<TLOLine>(StreamBytes(curve.get())).get())->Bulge(), -25);
}

// Both the end points and the angle are in the stream, although the angle follows from the points.
// On loading, the points win.
TEST(LineObjects, AStoredAngleDoesNotTurnTheLineAgain) {
  auto line = Line({0, 0}, {100, 0}, 10);
  AnsiString bytes = StreamBytes(line.get());
  // "Angle" 0 as Int8; a stale 90 must not move the stored ends.
  const AnsiString now = AnsiString("\x05") + "Angle" + "\x02" + AnsiString(1, '\0');
  const auto at = bytes.find(now);
  ASSERT_NE(at, AnsiString::npos);
  // Overwrites the last byte of the match, which is the value; 90 still fits the one-byte form.
  bytes[at + now.size() - 1] = 90;
  auto back = ReadBack<TLOLine>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Start(*back), (TPoint{0, 0}));
  EXPECT_EQ(End(*back), (TPoint{100, 0}));
}

}  // namespace
