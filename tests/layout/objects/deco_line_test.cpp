/*
 * Tests a line painted with repeated copies of a picture tile, turned to the line's direction and
 * stretched so that whole tiles fill its length. SetTile gives the tile a blue start, a green top
 * and a red bottom, so single pixels show where each copy begins and which way it faces. The
 * object keeps its rendering between paints, and one test fixes which changes discard it.
 */
#include "layout/objects/deco_line.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/shape_site.h"
#include "layout/picture_objects_fixture.h"

namespace {

using vn::test::ReadBack;
using vn::test::ShapeSite;
using vn::test::StreamBytes;
using namespace vn::test::pictures;

// 90 x 30: green upper half, red lower half, the first 9 columns blue.
void SetTile(TPicture& p) {
  vn::Dib d(90, 30, 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 90; ++x) d.SetPixel(x, y, d.ColorToValue(x < 9 ? 0xFF0000 : y < 15 ? 0x00FF00 : 0x0000FF));
  SetPicturePixels(p, d);
}

std::unique_ptr<TLODecoLineV3> Line(TPoint a, TPoint b, int width) {
  auto l = std::make_unique<TLODecoLineV3>();
  // The order of the points matters: tiles start at a and run towards b.
  l->SetStartPoint(a);
  l->SetEndPoint(b);
  l->SetLineWidth(width);
  SetTile(l->Image());
  return l;
}

TEST(DecoLine, WholeTilesShareTheLength) {
  struct Case {
    int length;
    std::vector<int> tileStarts;  // x of each tile's first column
  } cases[] = {{1000, {50, 383, 717}}, {100, {50}}};
  // At width 100 a 90 x 30 tile would be 300 long. A length of 1000 takes three, stretched to
  // about 333 each, hence the starts 50, 383 and 717. A length of 100 is shorter than one tile and
  // still gets one, squeezed.
  for (const Case& c : cases) {
    ShapeSite s(1100, 200);
    s.Add(Line({50, 100}, {50 + c.length, 100}, 100));
    s.Render(100);
    for (int x : c.tileStarts) EXPECT_EQ(s.At(x + 4, 100), clBlue) << c.length << " " << x;
    int blue = 0;
    for (int x = 40; x < 60 + c.length; ++x) blue += s.At(x, 100) == clBlue;
    // Each tile's blue tenth, stretched with the tile.
    EXPECT_NEAR(blue, c.length / 10, 4) << c.length;
    EXPECT_EQ(s.At(50 + c.length / 2 + 20, 80), clLime) << c.length;  // the tile's top above the line
    EXPECT_EQ(s.At(50 + c.length / 2 + 20, 120), clRed) << c.length;
    EXPECT_EQ(s.At(50 + c.length + 10, 100), clWhite) << c.length;
  }
}

TEST(DecoLine, VerticalLineTurnsTheStrip) {
  ShapeSite s;
  s.Add(Line({100, 20}, {100, 120}, 40));
  s.Render(100);
  EXPECT_EQ(s.At(100, 24), clBlue);  // the tile starts at the start point
  EXPECT_EQ(s.At(110, 80), clLime);  // its top turned to the right
  EXPECT_EQ(s.At(90, 80), clRed);
  EXPECT_EQ(s.At(130, 80), clWhite);
}

TEST(DecoLine, WidthIsAtLeastOneAndEmptyTilesPaintNothing) {
  // Zero and negative widths are raised to 1.
  for (int w : {0, -5}) {
    TLODecoLineV3 l;
    l.SetLineWidth(w);
    EXPECT_EQ(l.LineWidth(), 1) << w;
  }
  ShapeSite s;
  auto l = Line({10, 10}, {150, 10}, 20);
  l->Image().Assign(nullptr);
  s.Add(std::move(l));
  s.Add(Line({60, 60}, {60, 60}, 20));  // no length
  EXPECT_EQ(InkBox(s.Render(100).Image()), TRect{});
}

TEST(DecoLine, MoveKeepsTheRenderingAndEndPointsRebuildIt) {
  ShapeSite s;
  auto& l = s.Add(Line({10, 50}, {150, 50}, 30));
  // The cache exists only after a paint, so the checks on it need this one first.
  s.Render(100);
  ASSERT_TRUE(l.RenderCacheBuilt());
  l.MoveBy(5, 7);
  EXPECT_TRUE(l.RenderCacheBuilt());
  s.Render(100);
  // The start moved from (10, 50) to (15, 57), which puts the blue part under this point.
  EXPECT_EQ(s.At(17, 57), clBlue);  // drawn at the new place
  l.SetEndPoint({160, 57});
  EXPECT_FALSE(l.RenderCacheBuilt());
  // Painting again rebuilds the cache; otherwise the next check would pass on the flag left false
  // by the change before.
  s.Render(100);
  l.SetLineWidth(31);
  EXPECT_FALSE(l.RenderCacheBuilt());
  s.Render(100);
  SetTile(l.Image());
  EXPECT_FALSE(l.RenderCacheBuilt());
}

TEST(DecoLine, FitsSixTilesAtTheirPrintedSize) {
  TLODecoLineV3 l;
  SetTile(l.Image());
  l.SetStartPoint({40, 40});
  FitDecoLineToImage(&l);
  TPoint a, b;
  l.GetStartPoint(a);
  l.GetEndPoint(b);
  EXPECT_EQ(a, (TPoint{0, 0}));
  // Six tiles of 127 each give 762, and 127 to 42 keeps roughly the tile's 3 to 1 shape. The line
  // is also moved to the origin, whatever its start was.
  EXPECT_EQ(b, (TPoint{762, 0}));
  EXPECT_EQ(l.LineWidth(), 42);
}

TEST(DecoLine, StreamsByteForByte) {
  auto l = Line({10, 20}, {200, 90}, 25);
  l->SetSelectNo(77);
  const AnsiString bytes = StreamBytes(l.get());
  auto back = ReadBack<TLODecoLineV3>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->SelectNo(), 77);
  EXPECT_EQ(back->LineWidth(), 25);
  EXPECT_EQ(back->Image().Width(), 90);
  EXPECT_EQ(StreamBytes(back.get()), bytes);
  TLODecoLineV3 copy;
  copy.Assign(l.get());
  EXPECT_EQ(StreamBytes(&copy), bytes);
  // The older class name must still load as the current class.
  auto aliased = ReadBack<TLODecoLineV3>(WithClassName(bytes, "TLODecoLineV3", "TLODecoLine"));
  ASSERT_TRUE(aliased);
  EXPECT_EQ(aliased->SelectNo(), 77);
}

}  // namespace
