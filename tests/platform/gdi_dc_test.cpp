/*
 * Pins down, pixel by pixel, what the GDI-style context functions draw and return. Most tests draw
 * through a small Canvas: *c is its context, c.bits its pixels, and Rows() a text picture with #
 * for black, . for white and o for the red used as background. Each row ends in a newline, so
 * pixel (x, y) is at y * (width + 1) + x. Contexts keep their tools, modes, mapping and clip
 * between calls, so the order of calls within a test matters. The last two tests send the same
 * calls to a path recorder and to a Qt painter instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/dc_qt.h"
#include "support/dc_canvas.h"

namespace {

using Canvas = vn::test::DcCanvas;
using vn::test::Join;

}  // namespace

TEST(GdiDc, LinesAndRectanglesFollowThePixelRules) {
  Canvas c(7, 5);
  MoveToEx(*c, 0, 0, nullptr);
  LineTo(*c, 4, 0);  // leaves out (4, 0)
  // Right and bottom are exclusive: the outline takes columns 1 and 4 and rows 1 and 3, and the
  // white brush fills between them.
  Rectangle(*c, 1, 1, 5, 4);
  EXPECT_EQ(c.Rows(), Join({"####...", ".####..", ".#..#..", ".####..", "......."}));

  Canvas n(6, 4);
  SelectObject(*n, GetStockPen(NULL_PEN));
  SelectObject(*n, GetStockBrush(BLACK_BRUSH));
  Rectangle(*n, 0, 0, 4, 3);  // without a pen one pixel smaller
  // FillRect uses no pen and covers its rectangle in full: columns 4 and 5 of rows 0 and 1, as
  // against columns 0 to 2 for the Rectangle call with right edge 4.
  FillRect(*n, {4, 0, 6, 2}, GetStockBrush(BLACK_BRUSH));
  EXPECT_EQ(n.Rows(), Join({"###.##", "###.##", "......", "......"}));
}

TEST(GdiDc, PolygonsEllipsesAndWidePens) {
  Canvas c(6, 6);
  SelectObject(*c, GetStockPen(NULL_PEN));
  SelectObject(*c, GetStockBrush(BLACK_BRUSH));
  const TPoint square[4] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  Polygon(*c, square, 4);  // fills 1..4
  EXPECT_EQ(c.Rows(), Join({"......", ".####.", ".####.", ".####.", ".####.", "......"}));

  Canvas e(9, 9);
  Ellipse(*e, 0, 0, 9, 9);
  const std::string rows = e.Rows();
  EXPECT_EQ(rows[4 * 10 + 0], '#');  // the outline touches left and right ...
  EXPECT_EQ(rows[4 * 10 + 8], '#');
  EXPECT_EQ(rows[0 * 10 + 0], '.');  // ... but not the corners
  EXPECT_EQ(rows[4 * 10 + 4], '.');  // white brush inside

  Canvas w(9, 5);
  // A pen three wide is centred on the line, so y = 2 covers rows 1 to 3. Column 4 is tested
  // because it lies away from both ends and their caps.
  SelectObject(*w, CreatePen(PS_SOLID, 3, 0));
  MoveToEx(*w, 2, 2, nullptr);
  LineTo(*w, 6, 2);
  const std::string wide = w.Rows();
  for (int y : {1, 2, 3}) EXPECT_EQ(wide[y * 10 + 4], '#') << y;
  EXPECT_EQ(wide[0 * 10 + 4], '.');

  Canvas f(6, 6);
  // PS_INSIDEFRAME keeps the whole pen width within the rectangle. A centred pen would put part of
  // the two pixels outside the canvas and leave a thinner frame.
  SelectObject(*f, CreatePen(PS_INSIDEFRAME, 2, 0));
  SelectObject(*f, GetStockBrush(NULL_BRUSH));
  Rectangle(*f, 0, 0, 6, 6);
  EXPECT_EQ(f.Rows(), Join({"######", "######", "##..##", "##..##", "######", "######"}));
}

TEST(GdiDc, PenModesAndStyles) {
  Canvas c(8, 3);
  SetROP2(*c, R2_XORPEN);
  SelectObject(*c, CreatePen(PS_SOLID, 0, 0xFFFFFF));
  MoveToEx(*c, 0, 0, nullptr);
  LineTo(*c, 8, 0);  // white xor white = black
  MoveToEx(*c, 0, 1, nullptr);
  LineTo(*c, 4, 1);
  MoveToEx(*c, 0, 1, nullptr);
  LineTo(*c, 4, 1);  // twice: back to white
  SetROP2(*c, R2_NOT);
  MoveToEx(*c, 0, 2, nullptr);
  LineTo(*c, 2, 2);
  EXPECT_EQ(c.Rows(), Join({"########", "........", "##......"}));
  // The mode applies to the brush's inside as well as to the outline. A pixel drawn by both in one
  // call would be inverted twice and show as a white hole in the first picture.
  for (int mode : {R2_XORPEN, R2_NOT}) {
    Canvas r(4, 3);
    SetROP2(*r, mode);
    SelectObject(*r, CreatePen(PS_SOLID, 0, 0xFFFFFF));
    SelectObject(*r, GetStockBrush(WHITE_BRUSH));
    Rectangle(*r, 0, 0, 4, 3);
    EXPECT_EQ(r.Rows(), Join({"####", "####", "####"})) << mode;
    Rectangle(*r, 0, 0, 4, 3);  // every pixel once: the second time undoes the first
    EXPECT_EQ(r.Rows(), Join({"....", "....", "...."})) << mode;
  }

  // Lines from far outside come through without walking all of their length.
  Canvas far(4, 4), wideFar(5, 2);
  SelectObject(*far, CreatePen(PS_DOT, 0, 0));
  // The two ends are 4000000000 apart, more than a 32-bit int holds, so lengths along the line
  // need wider arithmetic.
  MoveToEx(*far, -2000000000, 1, nullptr);
  LineTo(*far, 2000000000, 1);
  // Row 1 starts at index 5. Where the dots fall after so long a run is left open, but gaps are
  // three pixels long, so four columns must show some black.
  EXPECT_NE(far.Rows().substr(5, 4).find('#'), std::string::npos);
  EXPECT_EQ(far.Rows().substr(0, 5), "....\n");
  SelectObject(*wideFar, CreatePen(PS_SOLID, 3, 0));
  MoveToEx(*wideFar, 2, -2000000000, nullptr);
  LineTo(*wideFar, 2, 2000000000);
  EXPECT_EQ(wideFar.Rows(), Join({".###.", ".###."}));

  Canvas d(8, 2);
  // A dotted line is three pixels on and three off, and the pattern starts afresh at each
  // MoveToEx. An opaque background paints the gaps red, a transparent one leaves them white.
  SelectObject(*d, CreatePen(PS_DOT, 0, 0));
  SetBkColor(*d, RGB(255, 0, 0));
  MoveToEx(*d, 0, 0, nullptr);
  LineTo(*d, 8, 0);  // gaps take the background colour
  SetBkMode(*d, TRANSPARENT);
  MoveToEx(*d, 0, 1, nullptr);
  LineTo(*d, 8, 1);
  EXPECT_EQ(d.Rows(), Join({"###ooo##", "###...##"}));
}

TEST(GdiDc, EdgesAndFocusFrames) {
  Canvas c(4, 3);
  TRect r{0, 0, 4, 3};
  // BF_ADJUST moves each side of r in by the edge just drawn, one pixel for a single inner edge,
  // and leaves the room inside it to the caller.
  DrawEdge(*c, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r, (TRect{1, 1, 3, 2}));
  EXPECT_EQ(c.bits->PixelColor(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.bits->PixelColor(3, 0), GetSysColor(COLOR_BTNSHADOW));  // the dark side wins the corner
  EXPECT_EQ(c.bits->PixelColor(1, 2), GetSysColor(COLOR_BTNSHADOW));
  Canvas f(4, 3);
  DrawFocusRect(*f, {0, 0, 4, 3});
  // The frame takes the border pixels whose x + y is even, such as (3, 1), and inverts them. That
  // is why the same call again removes it.
  EXPECT_EQ(f.Rows(), Join({"#.#.", "...#", "#.#."}));
  DrawFocusRect(*f, {0, 0, 4, 3});
  EXPECT_EQ(f.Rows(), Join({"....", "....", "...."}));
  Canvas g(5, 5);
  // The last two arguments are separate thicknesses: two pixels for the left and right sides, one
  // for the top and bottom.
  FrameRgn(*g, CreateRectRgn(0, 0, 5, 5), GetStockBrush(BLACK_BRUSH), 2, 1);
  EXPECT_EQ(g.Rows(), Join({"#####", "##.##", "##.##", "##.##", "#####"}));
}

TEST(GdiDc, SolidFillsOnEveryDepth) {
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    Canvas c(5, 2, bits);
    FillRect(*c, {1, 0, 4, 1}, CreateSolidBrush(0));
    PatBlt(*c, 0, 1, 2, 1, BLACKNESS);
    // Columns 2 to 4 are still white and turn black when inverted, which completes the row that
    // BLACKNESS began.
    PatBlt(*c, 2, 1, 3, 1, DSTINVERT);
    EXPECT_EQ(c.Rows(), Join({".###.", "#####"})) << bits;
    PatBlt(*c, 0, 0, 5, 2, WHITENESS);
    // Raw values are compared, not colours: on palette depths a pixel is an index, and the fill
    // has to set it to the mask value.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(c.bits->Pixel(x, 1), c.bits->ValueMask()) << bits;
  }
}

TEST(GdiDc, HatchBrushesUseBackgroundWhenOpaque) {
  Canvas c(8, 8);
  SetBkColor(*c, RGB(255, 0, 0));
  // The lines of the cross lie in the last row and column of the 8 x 8 tile, so (7, 0) and all of
  // row 7 are black while (0, 0) is a gap.
  FillRect(*c, {0, 0, 8, 8}, CreateHatchBrush(HS_CROSS, 0));
  const std::string rows = c.Rows();
  EXPECT_EQ(rows.substr(7 * 9, 8), "########");
  EXPECT_EQ(rows[0 * 9 + 7], '#');
  EXPECT_EQ(rows[0 * 9 + 0], 'o');  // FillRect paints the background too
  Canvas t(8, 8);
  SetBkMode(*t, TRANSPARENT);
  SelectObject(*t, GetStockPen(NULL_PEN));
  SelectObject(*t, CreateHatchBrush(HS_HORIZONTAL, 0));
  // Without a pen the rectangle is one pixel smaller, so 9 x 9 is what fills the 8 x 8 canvas. The
  // transparent background leaves the gaps white.
  Rectangle(*t, 0, 0, 9, 9);
  EXPECT_EQ(t.Rows()[0], '.');
  EXPECT_EQ(t.Rows().substr(7 * 9, 8), "########");
}

TEST(GdiDc, DocumentUnitsLandOnDevicePixels) {
  // 0.1 mm units on a 96 dpi device: 25400 / 9600 reduced to 127 / 48 at 100 %.
  struct Case {
    int scale;
    // 127 units are half an inch, 48 pixels at 100 %. The height is 64 * 48 / 127 = 24.2, so 24,
    // and at 200 % 48.4, so 48. Added to the origin (10, 20) this gives bottoms of 44 and 68.
    TRect expect;
  } cases[] = {{100, {10, 20, 58, 44}}, {200, {10, 20, 106, 68}}};
  for (const auto& k : cases) {
    Canvas c(120, 80);
    SetMapMode(*c, MM_ANISOTROPIC);
    SetWindowExtEx(*c, 127, 127, nullptr);
    SetViewportExtEx(*c, 48 * k.scale / 100, 48 * k.scale / 100, nullptr);
    SetViewportOrgEx(*c, 10, 20, nullptr);
    FillRect(*c, {0, 0, 127, 64}, GetStockBrush(BLACK_BRUSH));  // 12.7 mm x 6.4 mm
    // The start values lie outside the canvas, so a blank picture gives a box that matches no
    // case. r and b are kept exclusive like those of a TRect.
    int l = 999, t = 999, r = -1, b = -1;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x)
        if (c.bits->PixelColor(x, y) == 0) {
          l = std::min(l, x);
          t = std::min(t, y);
          r = std::max(r, x + 1);
          b = std::max(b, y + 1);
        }
    EXPECT_EQ((TRect{l, t, r, b}), k.expect) << k.scale;
  }
}

TEST(GdiDc, MappingConvertsBothWaysWithRounding) {
  Canvas c(4, 4);
  // MM_TEXT is fixed at one unit per pixel. Extents take effect only once a scalable mode is
  // selected, so the mode has to be set first.
  SetWindowExtEx(*c, 3, 3, nullptr);  // ignored in MM_TEXT
  TSize ext;
  GetWindowExtEx(*c, &ext);
  EXPECT_EQ(ext, (TSize{1, 1}));
  SetMapMode(*c, MM_ANISOTROPIC);
  SetWindowExtEx(*c, 3, 3, nullptr);
  SetViewportExtEx(*c, 2, -2, nullptr);
  SetWindowOrgEx(*c, 1, 1, nullptr);
  SetViewportOrgEx(*c, 100, 100, nullptr);
  // Device x is (x - 1) * 2 / 3 + 100, and y has the sign turned round. For (-2, 0) that is -3 * 2
  // / 3 = -2, so 98, and -1 * -2 / 3 = 0.67, rounded to 1, so 101.
  TPoint pts[4] = {{1, 1}, {4, 4}, {2, 2}, {-2, 0}};  // 1 -> 0.67 rounds up, -3 -> -2
  LPtoDP(*c, pts, 4);
  EXPECT_EQ(pts[0], (TPoint{100, 100}));
  EXPECT_EQ(pts[1], (TPoint{102, 98}));
  EXPECT_EQ(pts[2], (TPoint{101, 99}));
  EXPECT_EQ(pts[3], (TPoint{98, 101}));
  TPoint back{102, 98};
  DPtoLP(*c, &back, 1);
  EXPECT_EQ(back, (TPoint{4, 4}));
  // A window extent is a divisor in the mapping, so zero is refused.
  EXPECT_FALSE(SetWindowExtEx(*c, 0, 1, nullptr));
  SetMapMode(*c, MM_ISOTROPIC);
  // The window extent comes first because the viewport is fitted to it: with a square window, 50 x
  // 200 is cut to 50 x 50 so that units stay equally long both ways.
  SetWindowExtEx(*c, 100, 100, nullptr);
  SetViewportExtEx(*c, 50, 200, nullptr);
  GetViewportExtEx(*c, &ext);
  EXPECT_EQ(ext, (TSize{50, 50}));
}

TEST(GdiDc, ClipRegionsAreDevicePixelsAndSaved) {
  Canvas c(8, 4);
  vn::Region rgn;
  // 0 means that no clip region is set, which differs from an empty one. The clip box is then the
  // whole bitmap.
  EXPECT_EQ(GetClipRgn(*c, rgn), 0);
  TRect box;
  EXPECT_EQ(GetClipBox(*c, box), SIMPLEREGION);
  EXPECT_EQ(box, (TRect{0, 0, 8, 4}));
  const int level = SaveDC(*c);
  IntersectClipRect(*c, 1, 0, 7, 4);
  ExcludeClipRect(*c, 3, 0, 5, 2);
  // The clip stays on device columns 1 to 6. With the origin moved by two, the same columns read
  // as -1 to 5 in the logical box below.
  SetViewportOrgEx(*c, 2, 0, nullptr);  // moves drawing, not the clip
  EXPECT_EQ(GetClipBox(*c, box), COMPLEXREGION);
  EXPECT_EQ(box, (TRect{-1, 0, 5, 4}));
  // This rectangle ends at device column 1, exclusive, just where the clip begins. The next one
  // reaches device columns 0 and 1 and so touches it.
  EXPECT_FALSE(RectVisible(*c, {-5, 0, -1, 4}));
  EXPECT_TRUE(RectVisible(*c, {-2, 0, -0, 1}));
  // In device pixels this covers the whole canvas, so the picture shows the clip itself, with the
  // excluded notch in columns 3 and 4 of the upper two rows.
  FillRect(*c, {-2, 0, 8, 4}, GetStockBrush(BLACK_BRUSH));
  EXPECT_EQ(c.Rows(), Join({".##..##.", ".##..##.", ".######.", ".######."}));
  EXPECT_EQ(GetClipRgn(*c, rgn), 1);
  // Regions read back are in device pixels: (1, 0) is inside, although the same pixel is -1 in
  // logical units.
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  EXPECT_FALSE(PtInRegion(rgn, 3, 0));
  EXPECT_TRUE(RestoreDC(*c, level));
  EXPECT_EQ(GetClipRgn(*c, rgn), 0);
  TPoint org;
  GetViewportOrgEx(*c, &org);
  EXPECT_EQ(org, (TPoint{0, 0}));
  EXPECT_FALSE(RestoreDC(*c, -1));  // nothing saved any more

  SaveDC(*c);
  SaveDC(*c);
  SelectObject(*c, GetStockBrush(BLACK_BRUSH));
  // A negative level counts back from the newest save. -2 undoes both saves at once, so the stock
  // white brush returns and the level is 0.
  EXPECT_TRUE(RestoreDC(*c, -2));
  EXPECT_EQ(GetCurrentBrush(*c), GetStockBrush(WHITE_BRUSH));
  EXPECT_EQ(c.dc->SaveLevel(), 0);

  const vn::Region only = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(*c, &only);
  // Outside the clip a pixel can be neither written nor read, and both calls answer CLR_INVALID.
  EXPECT_EQ(SetPixel(*c, 3, 3, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(*c, 3, 3), CLR_INVALID);
  SelectClipRgn(*c, nullptr);
  // The black comes from the FillRect above: RestoreDC brings back settings, not pixels.
  EXPECT_EQ(GetPixel(*c, 3, 3), 0u);
}

TEST(GdiDc, ShapesOfAbsurdSizeGiveBoundedRegions) {
  // Shapes a damaged document may hold: kept within the reach of regions,
  // built without a scratch picture of the whole shape.
  const int huge = 1 << 30;
  // The bar is 2 to the power of 31 wide, which overflows an int when right minus left is taken.
  const TPoint bar[4] = {{-huge, 0}, {huge, 0}, {huge, 3}, {-huge, 3}};
  const vn::Region poly = CreatePolygonRgn(bar, 4, WINDING);
  EXPECT_TRUE(PtInRegion(poly, 0, 1));
  EXPECT_TRUE(PtInRegion(poly, 30000, 2));
  const TRect box = poly.Box();
  // Coordinates are cut to about 32768 on either side of zero. Only the overlong axis suffers: top
  // and bottom stay exact.
  EXPECT_LE(box.Right - box.Left, 2 * 32768 + 2);
  EXPECT_EQ(box.Top, 0);
  EXPECT_EQ(box.Bottom, 3);
  const vn::Region tall = CreateEllipticRgn(-2, -huge, 2, huge);
  EXPECT_TRUE(PtInRegion(tall, 0, -20000));
  EXPECT_LE(tall.Box().Bottom - tall.Box().Top, 2 * 32768 + 2);
}

TEST(GdiDc, StraightEdgedShapesGiveOneRectanglePerBand) {
  // A frame taller than one scratch strip: its rows join across the strips,
  // and the region is the one rectangle arithmetic makes (clip paths of
  // printed labels are written from these rectangles).
  const TPoint frame[8] = {{0, 0},       {3000, 0},    {3000, 5000}, {0, 5000},
                           {1000, 1000}, {2000, 1000}, {2000, 4000}, {1000, 4000}};
  const int counts[2] = {4, 4};
  // Both rings run the same way round, so WINDING would fill the hole. ALTERNATE counts two
  // crossings there and leaves it out.
  const vn::Region r = CreatePolyPolygonRgn(frame, counts, 2, ALTERNATE);
  vn::Region expected;
  CombineRgn(expected, CreateRectRgn(0, 0, 3000, 5000), CreateRectRgn(1000, 1000, 2000, 4000), RGN_DIFF);
  // One rectangle above the hole, one below it and one on each side. A seam left between strips
  // would raise the count.
  EXPECT_EQ(r.Rects().size(), 4u);
  EXPECT_TRUE(EqualRgn(r, expected));

  // Rectangles given as polygons, each way round and with a closing corner,
  // cover the pixels the same rectangle with one more point on an edge does.
  struct Case {
    std::vector<TPoint> corners;
  };
  const int huge = 1 << 30;
  const Case cases[] = {
      {{{5, 5}, {9, 5}, {9, 9}, {5, 9}}},
      {{{9, 9}, {9, 5}, {5, 5}, {5, 9}, {9, 9}}},
      {{{-7, 3}, {-7, -4}, {2, -4}, {2, 3}}},
      {{{0, 0}, {4, 0}, {4, 0}, {4, 1}, {0, 1}}},
      {{{-huge, 0}, {huge, 0}, {huge, 3}, {-huge, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<TPoint> bent = c.corners;
    const TPoint a = bent[0], b = bent[1];
    // The midpoint of the first edge, summed in 64 bits so that two large coordinates cannot
    // overflow. That edge is parallel to an axis in each case, so a rounded midpoint still lies on
    // it: (-7, 3) to (-7, -4) gives (-7, 0).
    bent.insert(bent.begin() + 1, TPoint{int((int64_t(a.X) + b.X) / 2), int((int64_t(a.Y) + b.Y) / 2)});
    const vn::Region fast = CreatePolygonRgn(c.corners.data(), int(c.corners.size()), ALTERNATE);
    EXPECT_TRUE(EqualRgn(fast, CreatePolygonRgn(bent.data(), int(bent.size()), ALTERNATE))) << c.corners[0].X;
    EXPECT_EQ(fast.Rects().size(), 1u);
  }
  const TPoint notARectangle[4] = {{0, 0}, {4, 0}, {4, 4}, {1, 3}};
  // Having four corners does not make a rectangle: the bounding box holds (0, 3), but the last
  // corner at (1, 3) leaves it outside the shape.
  EXPECT_FALSE(PtInRegion(CreatePolygonRgn(notARectangle, 4, WINDING), 0, 3));
}

TEST(GdiDc, RegionsCombineAndFill) {
  // The regions overlap in the square from 2 to 4. Of the points tested, (1, 1) is in a alone, (3,
  // 3) in both and (5, 5) in b alone, which tells the five modes apart.
  const vn::Region a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6);
  struct Case {
    int mode, type;
    bool at11, at33, at55;
  } cases[] = {{RGN_AND, SIMPLEREGION, false, true, false},
               {RGN_OR, COMPLEXREGION, true, true, true},
               {RGN_XOR, COMPLEXREGION, true, false, true},
               {RGN_DIFF, COMPLEXREGION, true, false, false},
               {RGN_COPY, SIMPLEREGION, true, true, false}};
  for (const auto& k : cases) {
    vn::Region r;
    EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.type) << k.mode;
    EXPECT_EQ(PtInRegion(r, 1, 1), k.at11) << k.mode;
    EXPECT_EQ(PtInRegion(r, 3, 3), k.at33) << k.mode;
    EXPECT_EQ(PtInRegion(r, 5, 5), k.at55) << k.mode;
  }
  vn::Region none;
  // 9 is no combine mode, and the call reports that through its return value.
  EXPECT_EQ(CombineRgn(none, a, b, 9), RGN_ERROR);
  // A self-overlapping star: its centre is inside only when winding.
  const TPoint star[5] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  // The outline goes round the centre twice. ALTERNATE takes an even count as outside, WINDING
  // takes a count other than zero as inside.
  EXPECT_FALSE(PtInRegion(CreatePolygonRgn(star, 5, ALTERNATE), 10, 10));
  EXPECT_TRUE(PtInRegion(CreatePolygonRgn(star, 5, WINDING), 10, 10));
  vn::Region e = CreateEllipticRgn(0, 0, 10, 10);
  EXPECT_TRUE(PtInRegion(e, 5, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  OffsetRgn(e, 10, 0);
  TRect box;
  EXPECT_EQ(GetRgnBox(e, box), COMPLEXREGION);
  EXPECT_EQ(box.Left, 10);
  EXPECT_LE(box.Right, 20);

  Canvas c(4, 2);
  SetMapMode(*c, MM_ANISOTROPIC);
  SetWindowExtEx(*c, 1, 1, nullptr);
  SetViewportExtEx(*c, 2, 2, nullptr);
  // Unlike a clip region, this one goes through the mapping: one unit becomes 2 x 2 pixels.
  // InvertRect then turns columns 2 and 3 black in the same way.
  FillRgn(*c, CreateRectRgn(0, 0, 1, 1), GetStockBrush(BLACK_BRUSH));  // logical units
  InvertRect(*c, {1, 0, 2, 1});
  EXPECT_EQ(c.Rows(), Join({"####", "####"}));
}

TEST(GdiDc, TernaryOperationsOnEveryDepth) {
  // With pattern $F0, source $CC and dest $AA the result is the code itself.
  const uint32_t rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, MERGEPAINT, DSPDxax, PATINVERT};
  for (uint32_t rop : rops) {
    // Bits 16 to 23 of an operation are its truth table. SRCAND is 0x8800C6, so its code is 0x88,
    // which is also 0xCC & 0xAA.
    const uint8_t code = uint8_t(rop >> 16);
    for (int bits : {8, 24}) {
      Canvas d(1, 1, bits, RGB(0xAA, 0xAA, 0xAA)), s(1, 1, bits, RGB(0xCC, 0xCC, 0xCC));
      SelectObject(*d, CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0)));
      BitBlt(*d, 0, 0, 1, 1, *s, 0, 0, rop);
      EXPECT_EQ(d.bits->PixelColor(0, 0), RGB(code, code, code)) << std::hex << rop << " " << bits;
    }
    // On mono bitmaps pixel i holds pattern, source and dest as the bits of i.
    Canvas d(8, 1, 1), s(8, 1, 1);
    vn::Dib pattern(8, 1, 1);
    for (int i = 0; i < 8; ++i) {
      // Pattern, source and dest are bits 2, 1 and 0 of i, so the result at pixel i is bit i of
      // the code. For SRCAND, source and dest are both set at 3 and 7 only, the bits of 0x88.
      pattern.SetPixel(i, 0, (i >> 2) & 1);
      s.bits->SetPixel(i, 0, (i >> 1) & 1);
      d.bits->SetPixel(i, 0, i & 1);
    }
    SelectObject(*d, CreatePatternBrush(pattern));
    BitBlt(*d, 0, 0, 8, 1, *s, 0, 0, rop);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(d.bits->Pixel(i, 0), uint32_t((code >> i) & 1)) << std::hex << rop << " " << i;
  }
}

TEST(GdiDc, TernaryOperationsAlongColourRows) {
  // Every pixel and channel differs, widths cover whole eight-byte steps and
  // their ends, and the copy starts off the rows' first pixels.
  const uint8_t codes[] = {0x88, 0xEE, 0x66, 0x33, 0xBB, 0x44, 0x11, 0xC0, 0xE2, 0x1E, 0xB8};
  for (int bits : {24, 32})
    for (int width : {1, 2, 3, 8, 9, 17}) {
      for (uint8_t code : codes) {
        Canvas d(width + 2, 2, bits), s(width + 1, 2, bits);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < width + 2; ++x) {
            // Bits past the colour in 32-bit pixels too: the source's are no colour.
            d.bits->SetPixel(x, y, 0x9A000000u * (bits == 32) + uint32_t(x * 0x0B1D07 + y * 0x310F23) % 0xFFFFFF);
            if (x <= width)
              s.bits->SetPixel(x, y,
                               0x5C000000u * (bits == 32) +
                                   uint32_t(x * 0x2A0713 + y * 0x07C3E1 + 0x123456) % 0xFFFFFF);
          }
        // A copy, as the blit overwrites the values that the expected results are computed from.
        const vn::Dib before = *d.bits;
        const COLORREF brush = RGB(0x3C, 0xA5, 0x69);
        SelectObject(*d, CreateSolidBrush(brush));
        // From x = 1 the source has width pixels left, so destination columns 1 to width change.
        // Column 0 and column width + 1 must keep their old values, marker byte included.
        BitBlt(*d, 1, 0, width + 4, 2, *s, 1, 0, uint32_t(code) << 16);  // clipped by the source's width
        const uint32_t p = d.bits->ColorToValue(brush);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < width + 2; ++x) {
            const uint32_t old = before.Pixel(x, y);
            // The source's top byte is masked off before the operation, since it would otherwise
            // mix into the result.
            const uint32_t want = x >= 1 && x <= width ? vn::Rop3(code, p, s.bits->Pixel(x, y) & 0xFFFFFF, old) &
                                                             d.bits->ValueMask()
                                                       : old;
            ASSERT_EQ(d.bits->Pixel(x, y), want)
                << std::hex << int(code) << std::dec << " " << bits << " w" << width << " @" << x << "," << y;
          }
      }
    }
}

TEST(GdiDc, MonoAndColourConvertThroughContextColours) {
  Canvas mono(2, 1, 1), colour(2, 1, 24);
  mono.bits->SetPixel(0, 0, 0);
  SetTextColor(*colour, RGB(255, 0, 0));
  SetBkColor(*colour, RGB(0, 0, 255));
  BitBlt(*colour, 0, 0, 2, 1, *mono, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.bits->PixelColor(0, 0), RGB(255, 0, 0));  // 0 -> text colour
  EXPECT_EQ(colour.bits->PixelColor(1, 0), RGB(0, 0, 255));  // 1 -> background colour
  // In the other direction the source context's background decides. Pixel 0 is red by now and
  // becomes 1, the blue pixel 1 becomes 0.
  SetBkColor(*colour, RGB(255, 0, 0));
  Canvas back(2, 1, 1);
  BitBlt(*back, 0, 0, 2, 1, *colour, 0, 0, SRCCOPY);  // equal to the source background -> 1
  EXPECT_EQ(back.bits->Pixel(0, 0), 1u);
  EXPECT_EQ(back.bits->Pixel(1, 0), 0u);
  vn::Dib table(2, 1, 1);
  // Entry 0 is green. The context's text colour is still red, so a green result shows that the
  // table was used and not the context colours.
  table.SetColorTable({{0, 255, 0, 0}, {255, 255, 255, 0}});
  StretchDIBits(*colour, 0, 0, 1, 1, 0, 0, 1, 1, table, SRCCOPY);  // its own colour table
  EXPECT_EQ(colour.bits->PixelColor(0, 0), RGB(0, 255, 0));
}

TEST(GdiDc, StretchingSamplesCentresAndMirrors) {
  Canvas s(4, 1);
  // Red is the source column plus one, so the expected lists can be read as source positions.
  const COLORREF cols[4] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)};
  for (int x = 0; x < 4; ++x) s.bits->SetPixel(x, 0, s.bits->ColorToValue(cols[x]));
  // Destination pixel u takes source column (2u + 1) * sw / (2w), rounded down, counted from sx.
  // Four columns onto two give 1 and 3, so reds 2 and 4; two onto three give 0, 1, 1, so 2, 3, 3.
  // A negative width on either side mirrors.
  struct Case {
    int x, w, sx, sw;
    std::vector<int> expect;  // red of each destination pixel
  } cases[] = {{0, 8, 0, 4, {1, 1, 2, 2, 3, 3, 4, 4}},
               {0, 2, 0, 4, {2, 4}},
               {0, 4, 0, 4, {1, 2, 3, 4}},
               {4, -4, 0, 4, {4, 3, 2, 1}},
               {0, 4, 4, -4, {4, 3, 2, 1}},
               {0, 3, 1, 2, {2, 3, 3}}};
  for (const auto& k : cases) {
    Canvas d(int(k.expect.size()), 1);
    SetStretchBltMode(*d, COLORONCOLOR);
    StretchBlt(*d, k.x, 0, k.w, 1, *s, k.sx, 0, k.sw, 1, SRCCOPY);
    for (std::size_t i = 0; i < k.expect.size(); ++i)
      EXPECT_EQ(GetRValue(d.bits->PixelColor(int(i), 0)), k.expect[i]) << k.w << "/" << k.sw << " @" << i;
  }
  // Bottom-up rows count from the bottom in StretchDIBits.
  vn::Dib up(1, 2, 24, false);
  up.SetPixel(0, 1, 0x0000FF);  // bottom row, blue
  Canvas d(1, 1);
  StretchDIBits(*d, 0, 0, 1, 1, 0, 0, 1, 1, up, SRCCOPY);
  EXPECT_EQ(d.bits->PixelColor(0, 0), RGB(0, 0, 255));
}

TEST(GdiDc, StretchedCopiesMoveEveryChannelBetweenDepths) {
  // Every channel of every source pixel differs, so that a byte taken from a
  // neighbour shows; enlarged rows repeat, mirrored ones run backwards.
  auto colourAt = [](int x, int y) { return RGB(10 + x * 40 + y, 20 + y * 50 + x, 30 + x * 7 + y * 11); };
  struct Case {
    // Enlarged over the canvas, shrunk in the middle, mirrored across, flipped upright, and larger
    // than the canvas on all sides.
    int x, y, w, h;
  } cases[] = {{0, 0, 7, 5}, {1, 1, 2, 1}, {8, 0, -7, 5}, {0, 5, 7, -4}, {-3, -2, 11, 9}};
  for (int sb : {24, 32})
    for (int db : {24, 32})
      for (const Case& k : cases) {
        Canvas s(3, 2, sb);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 3; ++x) s.bits->SetPixel(x, y, s.bits->ColorToValue(colourAt(x, y)));
        Canvas d(8, 6, db);
        // Marks the spare fourth byte. Copied pixels must set it to 0, and pixels outside the copy
        // or the clip must keep 0x5A.
        if (db == 32)
          for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) d.bits->ScanLine(y)[4 * x + 3] = 0x5A;
        const vn::Region clip = CreateRectRgn(0, 0, 6, 6);
        SelectClipRgn(*d, &clip);
        StretchBlt(*d, k.x, k.y, k.w, k.h, *s, 0, 0, 3, 2, SRCCOPY);
        // A negative extent reaches back from its start: x = 8 with width -7 covers columns 1 to
        // 7. The smaller end and the absolute size describe both directions.
        const int x0 = std::min(k.x, k.x + k.w), y0 = std::min(k.y, k.y + k.h);
        const int aw = std::abs(k.w), ah = std::abs(k.h);
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 8; ++x) {
            const int u = x - x0, v = y - y0;
            const bool inside = x < 6 && u >= 0 && u < aw && v >= 0 && v < ah;
            COLORREF want = 0xFFFFFF;
            if (inside) {
              // Same centre rule as above, for three columns and two rows. At width 7, u = 3 gives
              // 7 * 3 / 14 = 1, the middle column. Mirroring then turns the source index round.
              const int sx = (2 * u + 1) * 3 / (2 * aw), sy = (2 * v + 1) * 2 / (2 * ah);
              want = colourAt(k.w < 0 ? 2 - sx : sx, k.h < 0 ? 1 - sy : sy);
            }
            const std::string at = std::to_string(sb) + "->" + std::to_string(db) + " case " +
                                   std::to_string(&k - cases) + " @" + std::to_string(x) + "," + std::to_string(y);
            EXPECT_EQ(d.bits->PixelColor(x, y), want) << at;
            if (db == 32) {
              EXPECT_EQ(d.bits->ScanLine(y)[4 * x + 3], inside ? 0 : 0x5A) << at;
            }
          }
      }
}

TEST(GdiDc, BlitWithinOneBitmapReadsTheOldPixels) {
  for (int bits : {8, 24, 32}) {
    Canvas c(5, 1, bits);
    for (int x = 0; x < 5; ++x) c.bits->SetPixel(x, 0, c.bits->ColorToValue(RGB(x * 10, x * 10, x * 10)));
    // Source and destination overlap. A plain copy from left to right would read pixels it has
    // just written and spread the 0 of column 0 over the row.
    BitBlt(*c, 1, 0, 4, 1, *c, 0, 0, SRCCOPY);  // scroll right by one
    for (int x = 1; x < 5; ++x) EXPECT_EQ(GetRValue(c.bits->PixelColor(x, 0)), (x - 1) * 10) << bits << " @" << x;
  }
  Canvas wide(3, 1, 24), deep(3, 1, 32, RGB(9, 8, 7));
  BitBlt(*wide, 1, 0, 3, 1, *deep, 0, 0, SRCCOPY);  // clipped at the right edge
  EXPECT_EQ(wide.bits->PixelColor(0, 0), 0xFFFFFFu);
  EXPECT_EQ(wide.bits->PixelColor(2, 0), RGB(9, 8, 7));
}

TEST(GdiDc, ContextsKnowTheirDevice) {
  auto printerBits = CreateBitmap(10, 10, 24);
  auto printer = CreateBitmapDC(printerBits, 600, DT_RASPRINTER);
  // A compatible context takes resolution and technology from its reference, so text measured in
  // it fits the printer, not the screen.
  auto band = CreateCompatibleDC(printer.get());
  EXPECT_EQ(GetDeviceCaps(band.get(), LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(band.get(), TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(printer.get(), HORZRES), 10);
  EXPECT_EQ(GetDeviceCaps(band.get(), HORZRES), 10);  // the reference's, not the 1 x 1 bitmap's
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_TRUE(Rectangle(screen, 0, 0, 10, 10));  // draws nothing, fails nothing
  ReleaseDC(nullptr, screen);
  auto mem = CreateCompatibleDC(nullptr);
  // A new memory context holds a one-bit bitmap until another is selected. Only black and white
  // exist there, and 200 is nearer to white.
  EXPECT_EQ(GetCurrentBitmap(mem.get())->BitCount(), 1);
  EXPECT_EQ(GetNearestColor(mem.get(), RGB(200, 200, 200)), RGB(255, 255, 255));
}

TEST(GdiDc, OpenPathTakesTheFiguresInstead) {
  // Keeps one entry per call, for a curve its end point only. CloseFigure marks the last entry, so
  // it needs a figure with at least one point.
  struct Recorder : vn::PathRecorder {
    std::vector<std::pair<TPoint, uint8_t>> pts;
    bool open = false;
    bool FigureOpen() const override { return open; }
    void MoveTo(TPoint p) override { pts.push_back({p, PT_MOVETO}), open = true; }
    void LineTo(TPoint p) override { pts.push_back({p, PT_LINETO}); }
    void BezierTo(TPoint, TPoint, TPoint p) override { pts.push_back({p, PT_BEZIERTO}); }
    void CloseFigure() override { pts.back().second |= PT_CLOSEFIGURE, open = false; }
  } rec;
  Canvas c(4, 4);
  // The context holds a plain pointer to rec, so it is reset below before drawing is judged.
  // Between the two calls nothing reaches the bitmap.
  c.dc->SetPath(&rec);
  MoveToEx(*c, 1, 1, nullptr);
  LineTo(*c, 3, 1);
  Rectangle(*c, 0, 0, 2, 2);
  Ellipse(*c, 0, 0, 4, 4);
  c.dc->SetPath(nullptr);
  EXPECT_EQ(c.Rows(), Join({"....", "....", "....", "...."}));
  ASSERT_EQ(rec.pts.size(), 2u + 4u + 5u);
  EXPECT_EQ(rec.pts[1].first, (TPoint{3, 1}));
  EXPECT_EQ(rec.pts[5].second, PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_EQ(rec.pts[10].second, PT_BEZIERTO | PT_CLOSEFIGURE);
}

TEST(GdiDc, PainterDevicesTakeFiguresFillsAndCopies) {
  QImage page(8, 4, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The painter lives in this inner block so that it has finished before the page's pixels are
    // read. It is declared before the context, which uses it and is destroyed first.
    QPainter painter(&page);
    vn::DeviceContext dc(std::make_shared<vn::PainterDevice>(&painter, 8, 4, 300));
    EXPECT_EQ(GetDeviceCaps(&dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(&dc, LOGPIXELSY), 300);
    FillRect(&dc, {0, 0, 2, 4}, GetStockBrush(BLACK_BRUSH));
    SelectObject(&dc, GetStockBrush(NULL_BRUSH));
    Rectangle(&dc, 3, 0, 6, 4);
    Canvas red(1, 1, 24, RGB(255, 0, 0));
    EXPECT_TRUE(BitBlt(&dc, 7, 0, 1, 1, *red, 0, 0, SRCCOPY));
    // A painter device takes plain copies but refuses operations that combine with what is already
    // on the page, and the caller learns that from the result.
    EXPECT_FALSE(BitBlt(&dc, 7, 0, 1, 1, *red, 0, 0, SRCAND));  // raster-only codes
  }
  EXPECT_EQ(page.pixel(1, 3), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(2, 3), qRgb(255, 255, 255));
  // The null brush leaves the inside alone: column 3 is outline and black, column 4 stays white.
  EXPECT_EQ(page.pixel(3, 2), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(4, 2), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(7, 0), qRgb(255, 0, 0));
}
