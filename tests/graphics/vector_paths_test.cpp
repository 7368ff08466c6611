/*
 * Pins down the exact vertices and types that TStroke builds for its shapes and for subdivided
 * lines, then plays strokes into a device context and reads the recorded path back, or draws them
 * into an 8-bit bitmap. The expected values are whole units, so a change of rounding shows at
 * once. Recorded paths come back through ReadPath, and Surface gives bitmaps their format and size
 * before they are drawn on.
 */
#include "graphics/vector_paths.h"

#include <gtest/gtest.h>

#include "graphics/curve_geometry.h"
#include "platform/gdi/gdi_path.h"

namespace {

struct Path {
  std::vector<TPoint> Points;
  std::vector<uint8_t> Types;
};

// The stroke is only a carrier: AppendPath adds the path held by dc to it, and the types that come
// back compare with the GDI PT_ values.
Path ReadPath(HDC dc) {
  TStroke s;
  s.AppendPath(dc);
  return {s.Points(), s.Types()};
}

// Returns b itself for chaining; the caller's bitmap must outlive the canvas taken from it.
TBitmap& Surface(TBitmap& b, int w, int h, TPixelFormat f = pf24bit) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
  return b;
}

}  // namespace

TEST(Stroke, BoundsAndCopies) {
  TStroke s;
  // Without vertices the bounds are all zero, and a single vertex gives a rectangle of no size,
  // not one reaching back to the origin.
  EXPECT_EQ(s.GetBounds(), (TRect{0, 0, 0, 0}));
  s.AddPoint(5, 7, vtMoveTo);
  EXPECT_EQ(s.GetBounds(), (TRect{5, 7, 5, 7}));
  s.AddPoint(-3, 9, vtBezier);
  EXPECT_EQ(s.GetBounds(), (TRect{-3, 7, 5, 9}));
  TStroke t;
  t.Assign(&s);
  EXPECT_EQ(t.Points(), s.Points());
  EXPECT_EQ(t.Types(), s.Types());
  // Growing from two vertices to three must give a zeroed third one, both point and type.
  t.SetCount(3);
  EXPECT_EQ(t.GetPoint(2), (TPoint{0, 0}));
  EXPECT_EQ(t.GetPointType(2), 0);
}

TEST(Stroke, ShapesHaveTheirVertexLists) {
  TStroke s;
  s.AssignRect({1, 2, 30, 40});
  // 6 starts a figure, 2 is a line, and 3 is a line with the close bit set.
  EXPECT_EQ(s.Types(), (std::vector<uint8_t>{6, 2, 2, 3}));
  EXPECT_EQ(s.GetPoint(2), (TPoint{30, 40}));

  // 100 x 60: a = RoundOff(27.614235) = 28, b = RoundOff(16.568541) = 17.
  s.AssignEllipse({0, 0, 100, 60});
  // One start and four quarter curves of three vertices each: 1 + 4 * 3 = 13. Around the centre
  // (50, 30) the control points lie at 50 + 28 = 78 and 30 - 17 = 13.
  ASSERT_EQ(s.GetCount(), 13);
  const std::vector<TPoint> ellipse = {{100, 30}, {100, 13}, {78, 0},  {50, 0},  {22, 0},   {0, 13},  {0, 30},
                                       {0, 47},   {22, 60},  {50, 60}, {78, 60}, {100, 47}, {100, 30}};
  EXPECT_EQ(s.Points(), ellipse);
  EXPECT_EQ(s.GetPointType(0), vtMoveTo);
  EXPECT_EQ(s.GetPointType(11), vtBezier);
  EXPECT_EQ(s.GetPointType(12), vtCloseBezier);

  s.AssignRoundRect({0, 0, 50, 40}, 20);  // r = 10, b = RoundOff(5.522847) = 6
  // The start, then three curve and two line vertices for each corner: 1 + 4 * 5 = 21.
  ASSERT_EQ(s.GetCount(), 21);
  EXPECT_EQ(s.GetPoint(0), (TPoint{50, 10}));
  EXPECT_EQ(s.GetPoint(1), (TPoint{50, 4}));
  EXPECT_EQ(s.GetPoint(2), (TPoint{46, 0}));
  EXPECT_EQ(s.GetPoint(5), (TPoint{10, 0}));
  EXPECT_EQ(s.GetPoint(20), (TPoint{50, 10}));
  EXPECT_EQ(s.Types(), (std::vector<uint8_t>{6, 4, 4, 4, 2, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2, 3}));
  s.AssignRoundRect({0, 0, 50, 40}, 0);
  // A corner size of zero keeps the vertex list; the curve collapses onto the corner.
  EXPECT_EQ(s.GetCount(), 21);
  EXPECT_EQ(s.GetPoint(1), (TPoint{50, 0}));
}

TEST(Stroke, SubdivisionKeepsEveryVertex) {
  struct Case {
    std::vector<TPoint> In;
    std::vector<uint8_t> InTypes;
    std::vector<TPoint> Out;
    std::vector<uint8_t> OutTypes;
  };
  // Lines are cut every 8 units from their start, and the end point follows as a shorter last
  // piece if need be. The closing diagonal from (10, 10) is 14.14 long, so 8 along it is 5.66 on
  // each axis, and 10 - 5.66 = 4.34 gives (4, 4).
  const Case cases[] = {
      {{{0, 0}, {20, 0}}, {6, 2}, {{0, 0}, {8, 0}, {16, 0}, {20, 0}}, {6, 2, 2, 2}},
      {{{0, 0}, {0, 16}}, {6, 2}, {{0, 0}, {0, 8}, {0, 16}}, {6, 2, 2}},
      // A line before a Bézier segment stays, and the segment starts from it.
      {{{0, 0}, {10, 0}, {12, 5}, {14, 5}, {16, 0}},
       {6, 2, 4, 4, 4},
       {{0, 0}, {8, 0}, {10, 0}, {12, 5}, {14, 5}, {16, 0}},
       {6, 2, 2, 4, 4, 4}},
      // A closing line: its segment, then the way back to the start.
      {{{0, 0}, {10, 0}, {10, 10}},
       {6, 2, 3},
       {{0, 0}, {8, 0}, {10, 0}, {10, 8}, {10, 10}, {4, 4}},
       {6, 2, 2, 2, 2, 3}},
      {{{0, 0}, {4, 0}, {4, 4}}, {6, 2, 3}, {{0, 0}, {4, 0}, {4, 4}}, {6, 2, 3}},
  };
  for (const Case& c : cases) {
    TStroke s;
    for (std::size_t i = 0; i < c.In.size(); ++i) s.AddPoint(c.In[i].X, c.In[i].Y, c.InTypes[i]);
    s.SubdivideLines();
    EXPECT_EQ(s.Points(), c.Out);
    EXPECT_EQ(s.Types(), c.OutTypes);
  }
}

TEST(Stroke, ReplayInsideAPathBracket) {
  TBitmap b;
  TCanvas& c = Surface(b, 10, 10).Canvas();
  TStroke empty;
  empty.SelectPath(c);
  const Path p = ReadPath(c.Handle());
  EXPECT_EQ(p.Points, (std::vector<TPoint>{{0, 0}, {0, 0}}));
  EXPECT_EQ(p.Types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO | PT_CLOSEFIGURE}));

  // Bézier segments come back as lines, one per new device pixel, ending on the end point.
  TStroke e;
  e.AssignEllipse({0, 0, 40, 20});
  e.SelectPath(c);
  const Path q = ReadPath(c.Handle());
  ASSERT_GT(q.Points.size(), 20u);
  // The start, at most 63 points for each of the four curves, and the closing vertex.
  ASSERT_LE(q.Points.size(), 1u + 4 * 63 + 1);
  EXPECT_EQ(q.Types.front(), PT_MOVETO);
  EXPECT_EQ(q.Types.back(), PT_LINETO | PT_CLOSEFIGURE);
  for (std::size_t i = 1; i < q.Points.size(); ++i) {
    EXPECT_EQ(q.Types[i] & ~PT_CLOSEFIGURE, PT_LINETO);
    // The last vertex is exempt, since the closing line may end where the curve already has.
    if (i + 1 < q.Points.size()) {
      EXPECT_NE(q.Points[i], q.Points[i - 1]);
    }
  }
  EXPECT_NE(std::find(q.Points.begin(), q.Points.end(), TPoint{20, 0}), q.Points.end());
  EXPECT_NE(std::find(q.Points.begin(), q.Points.end(), TPoint{0, 10}), q.Points.end());
}

TEST(Stroke, RectangleAndArcRecordedWidenedAndMadeARegion) {
  TBitmap b;
  TCanvas& c = Surface(b, 60, 60).Canvas();
  HDC dc = c.Handle();
  // One bracket takes both shapes, so the rectangle's vertices come first and the arc begins a
  // figure of its own.
  BeginPath(dc);
  TStroke r;
  r.AssignRect({10, 10, 30, 30});
  r.DrawTo(c);
  TArcRec arc;
  arc.X = 40;
  arc.Y = 40;
  arc.Radius = 10;
  arc.StartAngle = 0;
  arc.EndAngle = 3.14159265358979L / 2;
  DrawArcPolyline(c, arc);
  EndPath(dc);
  const Path p = ReadPath(dc);
  ASSERT_GE(p.Points.size(), 5u + 2u);
  // The closing vertex leads back to the start explicitly.
  EXPECT_EQ(std::vector<TPoint>(p.Points.begin(), p.Points.begin() + 5),
            (std::vector<TPoint>{{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}));
  EXPECT_EQ(std::vector<uint8_t>(p.Types.begin(), p.Types.begin() + 5),
            (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}));
  EXPECT_EQ(p.Points[5], (TPoint{50, 40}));  // the arc from angle 0 ...
  EXPECT_EQ(p.Types[5], PT_MOVETO);
  EXPECT_EQ(p.Points.back(), (TPoint{40, 50}));    // ... to a quarter turn, towards +Y
  EXPECT_EQ(p.Points.size(), 5u + 1u + 44u + 1u);  // 2-degree steps, then the end

  // WidenPath uses the selected pen, so it has to be chosen first. Four units wide, it reaches
  // about 2 to each side of the path and leaves the middle of the rectangle free.
  SelectObject(dc, CreatePen(PS_SOLID, 4, 0));
  ASSERT_TRUE(WidenPath(dc));
  const std::optional<vn::Region> rgn = PathToRegion(dc);
  ASSERT_TRUE(rgn);
  EXPECT_TRUE(rgn->Contains(10, 20));   // on the rectangle's edge
  EXPECT_FALSE(rgn->Contains(20, 20));  // inside it
  EXPECT_TRUE(rgn->Contains(47, 47));   // on the arc (radius 10 at 45 degrees)
  EXPECT_FALSE(rgn->Contains(40, 40));  // its centre
}

TEST(Stroke, AntialiasedIntoAnAlphaMap) {
  TBitmap b;
  Surface(b, 12, 8, pf8bit);
  // Starting from zero, any coverage found later comes from the stroke.
  for (int y = 0; y < 8; ++y) std::fill_n(b.ScanLine(y), 12, 0);
  TStroke s;
  s.AddPoint(1, 4, vtMoveTo);
  s.AddPoint(10, 4, vtLineTo);
  s.DrawAntialiased(b);
  EXPECT_GT(b.ScanLine(4)[5], 200);
  EXPECT_EQ(b.ScanLine(0)[5], 0);
  EXPECT_EQ(b.ScanLine(4)[11], 0);
  TBitmap rgb;
  Surface(rgb, 4, 4);
  s.DrawAntialiased(rgb);  // not an alpha map: left alone
  EXPECT_EQ(rgb.Image().PixelColor(2, 4 - 4 + 0), 0xFFFFFFu);
}
