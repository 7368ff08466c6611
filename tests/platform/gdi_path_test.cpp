#include "platform/gdi/gdi_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dc_canvas.h"

namespace {

using Canvas = vn::test::DcCanvas;
using vn::test::Join;

struct Vertices {
  std::vector<TPoint> Points;
  std::vector<uint8_t> Types;
};

Vertices Read(HDC dc) {
  Vertices v;
  const int n = GetPath(dc, nullptr, nullptr, 0);
  if (n <= 0) return v;
  v.Points.resize(n);
  v.Types.resize(n);
  EXPECT_EQ(GetPath(dc, v.Points.data(), v.Types.data(), n), n);
  return v;
}


}  // namespace

TEST(GdiPath, RecordsFiguresWithVertexTypes) {
  Canvas c(20, 20);
  EXPECT_EQ(GetPath(*c, nullptr, nullptr, 0), -1);  // no path yet
  ASSERT_TRUE(BeginPath(*c));
  EXPECT_EQ(GetPath(*c, nullptr, nullptr, 0), -1);  // still open
  Rectangle(*c, 1, 2, 8, 9);
  MoveToEx(*c, 3, 3, nullptr);
  MoveToEx(*c, 4, 4, nullptr);  // a second move replaces the first
  LineTo(*c, 10, 4);
  LineTo(*c, 10, 10);
  CloseFigure(*c);
  LineTo(*c, 12, 12);  // a new figure starts at the current position
  const TPoint bez[3] = {{13, 12}, {14, 13}, {14, 14}};
  PolyBezierTo(*c, bez, 3);
  MoveToEx(*c, 0, 0, nullptr);  // a trailing move is no figure
  ASSERT_TRUE(EndPath(*c));
  EXPECT_FALSE(CloseFigure(*c));
  // Nothing was drawn while the bracket was open.
  EXPECT_EQ(c.Rows().find('#'), std::string::npos);

  const Vertices v = Read(*c);
  const std::vector<TPoint> points = {{1, 2},   {8, 2},   {8, 9},   {1, 9},   {4, 4},   {10, 4},
                                      {10, 10}, {10, 10}, {12, 12}, {13, 12}, {14, 13}, {14, 14}};
  const std::vector<uint8_t> types = {PT_MOVETO,
                                      PT_LINETO,
                                      PT_LINETO,
                                      PT_LINETO | PT_CLOSEFIGURE,
                                      PT_MOVETO,
                                      PT_LINETO,
                                      PT_LINETO | PT_CLOSEFIGURE,
                                      PT_MOVETO,
                                      PT_LINETO,
                                      PT_BEZIERTO,
                                      PT_BEZIERTO,
                                      PT_BEZIERTO};
  EXPECT_EQ(v.Points, points);
  EXPECT_EQ(v.Types, types);
  TPoint small[2];
  uint8_t smallTypes[2];
  EXPECT_EQ(GetPath(*c, small, smallTypes, 2), -1);
  // Reading does not consume the path; aborting does.
  EXPECT_EQ(GetPath(*c, nullptr, nullptr, 0), 12);
  EXPECT_TRUE(AbortPath(*c));
  EXPECT_EQ(GetPath(*c, nullptr, nullptr, 0), -1);
  EXPECT_FALSE(StrokePath(*c));
}

TEST(GdiPath, FillModesDecideTheRegion) {
  // Two nested squares drawn the same way round: a hole in alternate mode only.
  Canvas c(10, 10);
  for (int mode : {ALTERNATE, WINDING}) {
    SetPolyFillMode(*c, mode);
    BeginPath(*c);
    Rectangle(*c, 0, 0, 10, 10);
    Rectangle(*c, 3, 3, 7, 7);
    EndPath(*c);
    const std::optional<vn::Region> rgn = PathToRegion(*c);
    ASSERT_TRUE(rgn);
    EXPECT_EQ(rgn->Box(), (TRect{0, 0, 10, 10}));
    EXPECT_TRUE(rgn->Contains(1, 1));
    EXPECT_EQ(rgn->Contains(5, 5), mode == WINDING);
    EXPECT_EQ(GetPath(*c, nullptr, nullptr, 0), -1);  // consumed
  }
}

TEST(GdiPath, WidenedRectangleAndEllipseBecomeBands) {
  Canvas c(40, 40);
  SetMapMode(*c, MM_ANISOTROPIC);  // two logical units per pixel
  SetWindowExtEx(*c, 2, 2, nullptr);
  SetViewportExtEx(*c, 1, 1, nullptr);
  BeginPath(*c);
  Rectangle(*c, 10, 10, 50, 50);
  Ellipse(*c, 10, 10, 70, 70);
  EndPath(*c);
  const Vertices before = Read(*c);
  ASSERT_EQ(before.Types.size(), 4u + 13u);
  EXPECT_EQ(before.Types[4], PT_MOVETO);
  EXPECT_EQ(before.Types.back(), PT_BEZIERTO | PT_CLOSEFIGURE);

  LOGBRUSH lb;
  SelectObject(*c, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 4, lb));
  ASSERT_TRUE(WidenPath(*c));
  const Vertices wide = Read(*c);
  ASSERT_FALSE(wide.Types.empty());
  for (uint8_t t : wide.Types)
    EXPECT_TRUE((t & ~PT_CLOSEFIGURE) == PT_MOVETO || (t & ~PT_CLOSEFIGURE) == PT_LINETO);
  const std::optional<vn::Region> rgn = PathToRegion(*c);
  ASSERT_TRUE(rgn);
  // The square's edge runs at pixel 5 and the band is 2 pixels wide.
  EXPECT_EQ(rgn->Box(), (TRect{4, 4, 36, 36}));
  EXPECT_TRUE(rgn->Contains(4, 15));
  EXPECT_TRUE(rgn->Contains(5, 15));
  EXPECT_FALSE(rgn->Contains(7, 15));
  EXPECT_FALSE(rgn->Contains(15, 15));  // inside both figures: not covered by the pen
  EXPECT_TRUE(rgn->Contains(20, 5));    // top of the circle's band
  EXPECT_TRUE(rgn->Contains(35, 20));   // right of the circle's band
  EXPECT_FALSE(rgn->Contains(35, 35));  // outside the circle
}

TEST(GdiPath, StrokeFillAndClip) {
  Canvas c(8, 6);
  SelectObject(*c, GetStockBrush(BLACK_BRUSH));
  SelectObject(*c, GetStockPen(NULL_PEN));
  BeginPath(*c);
  MoveToEx(*c, 1, 1, nullptr);
  LineTo(*c, 7, 1);
  LineTo(*c, 7, 5);  // left open: filling closes it
  LineTo(*c, 1, 5);
  EndPath(*c);
  ASSERT_TRUE(FillPath(*c));
  EXPECT_EQ(c.Rows(), Join({"........", ".######.", ".######.", ".######.", ".######.", "........"}));

  Canvas s(8, 6);
  SelectObject(*s, GetStockPen(BLACK_PEN));
  BeginPath(*s);
  Rectangle(*s, 1, 1, 7, 5);
  EndPath(*s);
  ASSERT_TRUE(StrokePath(*s));
  EXPECT_EQ(s.Rows(), Join({"........", ".#######", ".#.....#", ".#.....#", ".#.....#", ".#######"}));

  Canvas k(8, 6);
  BeginPath(*k);
  Rectangle(*k, 2, 2, 5, 4);
  EndPath(*k);
  ASSERT_TRUE(SelectClipPath(*k, RGN_AND));
  FillRect(*k, {0, 0, 8, 6}, GetStockBrush(BLACK_BRUSH));
  EXPECT_EQ(k.Rows(), Join({"........", "........", "..###...", "..###...", "........", "........"}));
}

TEST(GdiPath, StrokeAndFillFollowTheMapping) {
  // The same figure as above, two units right and one down in logical units.
  for (bool fill : {true, false}) {
    Canvas c(8, 6);
    SetWindowOrgEx(*c, 2, 1, nullptr);
    SelectObject(*c, GetStockBrush(BLACK_BRUSH));
    SelectObject(*c, GetStockPen(fill ? NULL_PEN : BLACK_PEN));
    BeginPath(*c);
    Rectangle(*c, 3, 2, 9, 6);
    EndPath(*c);
    ASSERT_TRUE(fill ? FillPath(*c) : StrokePath(*c));
    EXPECT_EQ(c.Rows(), fill ? Join({"........", ".######.", ".######.", ".######.", ".######.", "........"})
                             : Join({"........", ".#######", ".#.....#", ".#.....#", ".#.....#", ".#######"}));
  }
}
