/*
 * Checks the geometry of label faces and how they are painted: derived rectangles, regions with
 * and without the centre hole, outlines, trim lines and clipping. Geometry is compared as numbers
 * or through region queries, painting by reading single pixels of a small bitmap. Most expected
 * values follow from two rules: the bleed widens the face by the margin on each side, and it
 * narrows the hole by the same amount.
 */
#include "layout/faces/face_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "layout/faces/face_shapes.h"
#include "graphics/vector_paths.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/graphic.h"

namespace {

// Faces do not copy: each test fills its own.
TFaceInfo& Set(TFaceInfo& f, TFaceShape shape, TRect r, int margin = 0) {
  // Hands back the face it was given, so a call can stand inside another expression.
  f.SetFaceShape(shape);
  f.SetRect(r);
  f.SetFaceMargin(margin);
  return f;
}

// Takes ownership of the region CreateRegion returns. Without a canvas the region is in document
// units, with one in device units.
std::unique_ptr<vn::Region> Region(const TFaceInfo& f, TCanvas* canvas, bool withHole) {
  return std::unique_ptr<vn::Region>(f.CreateRegion(canvas, withHole));
}

// A white bitmap with a black pen and a red brush, so the colour of a pixel tells whether it was
// outlined, filled or left alone.
struct TestBitmap {
  TBitmap b;
  explicit TestBitmap(int w, int h) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas().Pen().SetColor(clBlack);
    b.Canvas().Brush().SetColor(clRed);
  }
  TCanvas& C() { return b.Canvas(); }
  TColor At(int x, int y) { return b.Canvas().Pixels(x, y); }
};

TEST(FaceInfo, NewFaceAndDerivedRectangles) {
  TFaceInfo f;
  EXPECT_EQ(f.CutCenterWidth(), 410);
  EXPECT_EQ(f.CutCenterHeight(), 410);
  EXPECT_EQ(f.RoundSize(), 100);
  EXPECT_EQ(f.FaceShape(), fsRect);
  EXPECT_EQ(f.CenterShape(), csEllipse);
  EXPECT_EQ(f.FaceMargin(), 0);
  EXPECT_TRUE(f.FacePurpose().empty());
  EXPECT_FALSE(f.HasCenterHole());

  f.SetFaceMargin(20);
  f.SetRect({0, 0, 910, 550});
  TRect bleed;
  f.GetBleedRect(bleed);
  EXPECT_EQ(bleed, (TRect{-20, -20, 930, 570}));
  // Cleared first, so that the rectangle checked next can only come from SetBleedRect taking the
  // margin off again.
  f.SetRect({});
  f.SetBleedRect(bleed);
  EXPECT_EQ(f.Rect(), (TRect{0, 0, 910, 550}));

  // An odd difference truncates: (911 - 410) / 2 = 250.
  f.SetRect({100, 0, 1011, 600});
  TRect hole, bleedHole;
  f.GetCenterHoleRect(hole);
  // Across, the hole starts at 100 + 250 = 350 and ends 410 further on, at 760; down, (600 - 410)
  // / 2 = 95.
  EXPECT_EQ(hole, (TRect{350, 95, 760, 505}));
  f.GetBleedCenterHoleRect(bleedHole);
  // The margin of 20 set above comes off each side of the hole: 350 becomes 370 and 760 becomes
  // 740.
  EXPECT_EQ(bleedHole, (TRect{370, 115, 740, 485}));
}

TEST(FaceInfo, HolesAssignAndLegacyFaceTypes) {
  // Indexed by the value of the shape, so the entries must stay in the order of the enumeration.
  const bool holes[] = {false, true, false, false, true, true};
  for (int s = fsRect; s <= fsBarrelCD; ++s) {
    TFaceInfo f;
    EXPECT_EQ(Set(f, TFaceShape(s), {}).HasCenterHole(), holes[s]) << s;
  }

  TFaceInfo a;
  // Each property gets a value that differs from its default, so one that Assign forgot would
  // show.
  Set(a, fsBarrelCD, {1, 2, 3, 4}, 5);
  a.SetCutCenterWidth(6);
  a.SetCutCenterHeight(7);
  a.SetFacePurpose("CD");
  a.SetCenterShape(csBarrel);
  a.SetRoundSize(8);
  TFaceInfo b;
  b.Assign(&a);
  EXPECT_EQ(b.Rect(), a.Rect());
  EXPECT_EQ(b.FaceShape(), fsBarrelCD);
  EXPECT_EQ(b.FaceMargin(), 5);
  EXPECT_EQ(b.CutCenterWidth(), 6);
  EXPECT_EQ(b.CutCenterHeight(), 7);
  EXPECT_EQ(b.FacePurpose(), "CD");
  EXPECT_EQ(b.CenterShape(), csBarrel);
  EXPECT_EQ(b.RoundSize(), 8);
  TBitmap other;
  EXPECT_THROW(b.Assign(&other), EConvertError);

  const struct {
    int Kind;
    TFaceShape Shape;
    const char* Purpose;
  } cases[] = {{0, fsRect, ""},         {1, fsDoughnut, "CD"},   {2, fsRect, "CDCover"}, {3, fsRect, "CDCaseTray"},
               {4, fsRect, "MOSquare"}, {5, fsRect, "MOSquare"}, {6, fsEllipse, ""},     {7, fsRoundRect, ""},
               {8, fsRectCD, "keep"},   {-1, fsRectCD, "keep"}};
  for (const auto& c : cases) {
    TFaceInfo f;
    // No kind in the table produces this shape or this purpose, so the last two rows prove that an
    // unknown kind changes neither, and the empty purposes prove that the old one is cleared.
    Set(f, fsRectCD, {});
    f.SetFacePurpose("keep");
    f.SetFaceType(c.Kind);
    EXPECT_EQ(f.FaceShape(), c.Shape) << c.Kind;
    EXPECT_EQ(f.FacePurpose(), c.Purpose) << c.Kind;
  }
  EXPECT_EQ(TFaceInfo::GetShapeCaptions(), "角ラベル,CDラベル,丸ラベル,角丸ラベル,名刺CDラベル,樽CDラベル"_sj);
}

std::vector<std::pair<TPoint, uint8_t>> BarrelVertices(const TRect& r) {
  // A path records geometry and not pixels, so a bitmap of one pixel is enough.
  TestBitmap t(1, 1);
  AddBarrelPath(t.C(), r);
  TStroke s;
  s.AppendPath(t.C().Handle());
  // The vertices have been copied by now; this discards the path left in the device context.
  AbortPath(t.C().Handle());
  std::vector<std::pair<TPoint, uint8_t>> v;
  for (int i = 0; i < s.GetCount(); ++i) v.push_back({s.GetPoint(i), s.GetPointType(i)});
  return v;
}

TEST(FaceShapes, BarrelIsCutFlatByTheLongerEdges) {
  // Wide: f = sqrt(500^2 - 300^2) = 400.
  auto v = BarrelVertices({0, 0, 1000, 600});
  ASSERT_GT(v.size(), 10u);
  // The path starts at the lower left and ends at the lower right, so closing the figure draws the
  // flat bottom edge. The circle has its centre at x = 500, which gives 500 - 400 = 100 and 500 +
  // 400 = 900.
  EXPECT_EQ(v.front().first, (TPoint{100, 600}));
  EXPECT_EQ(v.front().second, vtMoveTo);
  EXPECT_EQ(v.back().first, (TPoint{900, 600}));
  int moves = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const TPoint p = v[i].first;
    // The lowest bit marks the closing of a figure and is masked off before the types are
    // compared.
    moves += (v[i].second & ~1) == vtMoveTo;
    EXPECT_TRUE(p.X >= 0 && p.X <= 1000 && p.Y >= 0 && p.Y <= 600) << p.X << "," << p.Y;
    if (p.Y == 0) {
      EXPECT_TRUE(p.X == 100 || p.X == 900) << p.X;
    }
    if (p.X == 900 && p.Y == 0) {
      EXPECT_EQ(v[i].second & ~1, vtLineTo);  // the flat top edge
    }
  }
  EXPECT_EQ(moves, 1);

  // Tall: the same barrel turned.
  v = BarrelVertices({0, 0, 600, 1000});
  EXPECT_EQ(v.front().first, (TPoint{0, 100}));
  EXPECT_EQ(v.back().first, (TPoint{0, 900}));

  // Square: a full circle.
  for (const auto& [p, type] : BarrelVertices({0, 0, 400, 400}))
    EXPECT_NEAR(std::hypot(p.X - 200.0, p.Y - 200.0), 200.0, 2.0) << p.X << "," << p.Y;
}

TEST(FaceInfo, RegionsFollowTheShapeAndTheHole) {
  const TRect r{0, 0, 1000, 600};
  const struct {
    TFaceShape Shape;
    bool Corner;   // (3, 3)
    bool Centre;   // (500, 300)
    bool FlatTop;  // (500, 2)
    bool Side;     // (3, 300)
  } cases[] = {{fsRect, true, true, true, true},       {fsEllipse, false, true, true, true},
               {fsRoundRect, false, true, true, true}, {fsDoughnut, false, false, true, true},
               {fsRectCD, false, false, true, true},   {fsBarrelCD, false, false, true, true}};
  for (const auto& c : cases) {
    TFaceInfo f;
    Set(f, c.Shape, r);
    // The hole covers 400 to 600 across and 200 to 400 down, so the centre point lies in it and
    // the three others do not.
    f.SetCutCenterWidth(200);
    f.SetCutCenterHeight(200);
    auto rgn = Region(f, nullptr, true);
    EXPECT_EQ(rgn->Contains(3, 3), c.Corner) << c.Shape;
    EXPECT_EQ(rgn->Contains(500, 300), c.Centre) << c.Shape;
    EXPECT_EQ(rgn->Contains(500, 2), c.FlatTop) << c.Shape;
    EXPECT_EQ(rgn->Contains(3, 300), c.Side) << c.Shape;
    // Without the hole the centre belongs to every shape.
    EXPECT_TRUE(Region(f, nullptr, false)->Contains(500, 300)) << c.Shape;
  }
  // The barrel's flat edges end at x = 100 and x = 900.
  TFaceInfo b;
  auto barrel = Region(Set(b, fsBarrelCD, r), nullptr, false);
  // At y = 2 the left arc lies at 500 - sqrt(500^2 - 298^2), about 98.5, so 110 is inside and 80
  // outside. At y = 597 the right arc lies near 902.
  EXPECT_TRUE(barrel->Contains(110, 2));
  EXPECT_FALSE(barrel->Contains(80, 2));
  EXPECT_FALSE(barrel->Contains(920, 597));

  // The bleed widens the face and narrows the hole; a barrel hole is cut too.
  TFaceInfo cd;
  Set(cd, fsDoughnut, {0, 0, 600, 600}, 20);
  cd.SetCutCenterWidth(100);
  cd.SetCutCenterHeight(100);
  auto withBleed = Region(cd, nullptr, true);
  EXPECT_EQ(withBleed->Box(), (TRect{-20, -20, 620, 620}));
  // The hole of 100 runs from 250 to 350 and, less the bleed of 20, from 270 to 330: 268 is still
  // face, 275 is hole.
  EXPECT_TRUE(withBleed->Contains(300, 268));
  EXPECT_FALSE(withBleed->Contains(300, 275));
  cd.SetCenterShape(csBarrel);
  EXPECT_FALSE(Region(cd, nullptr, true)->Contains(300, 300));

  // Degenerate faces give empty regions, not failures.
  for (TFaceShape shape : {fsBarrelCD, fsEllipse, fsRoundRect}) {
    TFaceInfo empty;
    Set(empty, shape, {10, 10, 10, 10});
    EXPECT_TRUE(Region(empty, nullptr, true)->IsEmpty()) << shape;
  }
}

TEST(FaceInfo, RegionWithACanvasIsInDeviceUnits) {
  TestBitmap t(200, 200);
  // 10 document units to the pixel.
  SetMapMode(t.C().Handle(), MM_ANISOTROPIC);
  // The extents take effect only in a mapping mode that allows them, so the mode has to be set
  // first.
  SetWindowExtEx(t.C().Handle(), 10, 10, nullptr);
  SetViewportExtEx(t.C().Handle(), 1, 1, nullptr);
  TFaceInfo f;
  Set(f, fsRoundRect, {100, 200, 1100, 800}, 10);
  f.SetRoundSize(400);
  auto rgn = Region(f, &t.C(), true);
  // The bleed rectangle is (90, 190, 1110, 810) in document units; divided by 10 this is the box
  // expected here.
  EXPECT_EQ(rgn->Box(), (TRect{9, 19, 111, 81}));
  // The corner is 40 pixels wide: (12, 22) lies outside it, (30, 50) inside.
  EXPECT_FALSE(rgn->Contains(12, 22));
  EXPECT_TRUE(rgn->Contains(30, 50));
}

TEST(FaceInfo, DrawPaintsShapeHoleAndMark) {
  TFaceInfo f;
  Set(f, fsDoughnut, {50, 50, 150, 150}, 10);
  f.SetCutCenterWidth(60);
  f.SetCutCenterHeight(60);
  {
    TestBitmap t(200, 200);
    // Drawn at the origin: the bleed box, 40 to 160, moves to 0 to 120. The hole of 60, less 10 on
    // each side, is 40 wide and lands on 40 to 80.
    f.Draw(t.C(), true, false);
    EXPECT_EQ(t.At(60, 20), clRed);    // the bleed ring
    EXPECT_EQ(t.At(5, 5), clWhite);    // outside the ellipse
    EXPECT_EQ(t.At(60, 40), clBlack);  // the hole's outline, (40, 40, 80, 80)
    EXPECT_EQ(t.At(60, 60), clRed);    // the hole is painted with the brush
    t.C().Brush().SetColor(clWhite);
    // Without an outline, the white brush alone shows where the hole is painted.
    t.C().Pen().SetStyle(psClear);
    TFaceInfo moved;
    moved.Assign(&f);
    // DrawCenterHole has no option to draw at the origin, so a copy of the face is moved there;
    // its hole then lies on the one drawn above.
    moved.SetBleedRect({0, 0, 120, 120});
    moved.DrawCenterHole(t.C());
    EXPECT_EQ(t.At(60, 60), clWhite);
    EXPECT_EQ(t.At(60, 20), clRed);
  }
  {
    TestBitmap t(200, 200);
    f.Draw(t.C(), false, true);
    // The arms pass x = 51 and y = 51 but end before x = 45, which still shows the fill.
    EXPECT_EQ(t.At(100, 100 - 49), clBlack);  // the cross at the hole's centre
    EXPECT_EQ(t.At(100 - 49, 100), clBlack);
    EXPECT_EQ(t.At(45, 100), clRed);
  }
  {
    // A barrel is stroked and filled with the canvas's tools, its hole too.
    TestBitmap t(200, 200);
    TFaceInfo b;
    Set(b, fsBarrelCD, {0, 0, 200, 120});
    // The hole is square, so its barrel is a circle, from 80 to 120 across and 40 to 80 down.
    b.SetCutCenterWidth(40);
    b.SetCutCenterHeight(40);
    b.SetCenterShape(csBarrel);
    b.Draw(t.C(), false, false);
    EXPECT_EQ(t.At(100, 5), clRed);
    EXPECT_EQ(t.At(2, 2), clWhite);
    EXPECT_EQ(t.At(100, 40), clBlack);  // the top of the hole
    EXPECT_EQ(t.At(100, 60), clRed);
  }
}

TEST(FaceInfo, TrimLineOnlyWithABleed) {
  TFaceInfo f;
  Set(f, fsRect, {50, 50, 150, 150});
  TestBitmap t(200, 200);
  t.C().Brush().SetStyle(bsClear);
  f.DrawTrimLine(t.C(), false);
  // The samples are 5 apart and the face edges lie at 50 and 150, so a line drawn there would be
  // hit.
  for (int x = 0; x < 200; x += 5)
    for (int y = 0; y < 200; y += 5) ASSERT_EQ(t.At(x, y), clWhite) << x << "," << y;
  f.SetFaceMargin(10);
  f.DrawTrimLine(t.C(), true);
  // At the origin the cut line lies 10 units inside the bleed.
  EXPECT_EQ(t.At(10, 50), clBlack);
  EXPECT_EQ(t.At(50, 10), clBlack);
  // The clear brush leaves the inside unpainted, and the pixel at 9 shows that the line is not
  // drawn further out.
  EXPECT_EQ(t.At(50, 50), clWhite);
  EXPECT_EQ(t.At(50, 9), clWhite);
}

// A label painted through its face's clip at 1/10 scale: only the face,
// less its hole, receives paint.
TEST(FaceInfo, ClipLimitsPaintingToTheFace) {
  const struct {
    TFaceShape Shape;
    TPoint Inside, Outside;
  } cases[] = {{fsRect, {2, 2}, {70, 70}},
               {fsRoundRect, {30, 5}, {0, 0}},
               {fsEllipse, {30, 2}, {2, 2}},
               {fsDoughnut, {30, 5}, {30, 30}}};
  for (const auto& c : cases) {
    TestBitmap t(80, 80);
    SetMapMode(t.C().Handle(), MM_ANISOTROPIC);
    SetWindowExtEx(t.C().Handle(), 10, 10, nullptr);
    SetViewportExtEx(t.C().Handle(), 1, 1, nullptr);
    TFaceInfo f;
    Set(f, c.Shape, {0, 0, 600, 600});
    f.SetCutCenterWidth(200);
    f.SetCutCenterHeight(200);
    std::unique_ptr<vn::Region> rgn = Region(f, &t.C(), true);
    // Clip regions are in device units, which is why the region was made with the canvas.
    SelectClipRgn(t.C().Handle(), rgn.get());
    t.C().Pen().SetStyle(psClear);
    // Covers the whole bitmap, 80 x 80 pixels at this scale, so the clip alone decides what turns
    // red.
    t.C().FillRect({0, 0, 800, 800});
    SetMapMode(t.C().Handle(), MM_TEXT);  // read back in pixels, unclipped
    SelectClipRgn(t.C().Handle(), nullptr);
    EXPECT_EQ(t.At(c.Inside.X, c.Inside.Y), clRed) << c.Shape;
    EXPECT_EQ(t.At(c.Outside.X, c.Outside.Y), clWhite) << c.Shape;
  }
}

}  // namespace
