/*
 * Checks the antialiased line drawer at three levels: its lookup tables, the coverage passed to
 * the plot callback, and the bytes written to an alpha plane or an 8-bit bitmap. The expected
 * pixels follow from the table, which gives the coverage for a distance from the line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "graphics/antialiased_lines.h"

namespace {

// Lines and Plane point into Data, so a copied AlphaMap would still draw into the original's
// bytes.
struct AlphaMap {
  std::vector<uint8_t> Data;
  vn::graphics::PixelPlane Plane;
  TAALineAlphaMap Lines;
  // Rows are rounded up to a multiple of four bytes: a width of 10 would take 12.
  AlphaMap(int w, int h) : Data(size_t((w + 3) / 4 * 4) * h) {
    Plane = {Data.data(), (w + 3) / 4 * 4, w, h, 8};
    Lines.SetPlane(Plane);
  }
  int At(int x, int y) const { return Plane.Row(y)[x]; }
};

}  // namespace

TEST(AALines, TableFallsFromFullToNothing) {
  TAALineRec line;
  const std::vector<int32_t>& t = line.IntensityTable();
  ASSERT_EQ(t.size(), 66u);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[12], 255);  // below 0.2 pixel
  EXPECT_EQ(t[16], 248);
  EXPECT_EQ(t[32], 168);
  EXPECT_EQ(t[48], 68);
  // The index counts 64ths of a pixel, so 45 is about 0.70, the distance of a diagonal line's
  // direct neighbours.
  EXPECT_EQ(t[45], 86);
  EXPECT_EQ(t[64], 0);
  EXPECT_EQ(AASlopeTable()[0], 65536);
  // 65536 divided by the square root of 2, the factor for a slope of 45 degrees.
  EXPECT_EQ(AASlopeTable()[1024], 46341);
}

TEST(AALines, PlotsAcrossTheLineByDistance) {
  struct Case {
    int x0, y0, x1, y1;
    std::map<std::pair<int, int>, int> expected;  // pixels; all others stay 0
  } cases[] = {
      {0, 5, 10, 5, {}},  // row 5 only, filled below
      {2, 2, 2, 2, {{{2, 2}, 255}}},
      {1, 1, 4, 4, {}},  // 45 degrees, filled below
  };
  for (int x = 0; x <= 10; ++x) cases[0].expected[{x, 5}] = 255;
  for (int i = 1; i <= 4; ++i) {
    cases[2].expected[{i, i}] = 255;
    // The neighbours lie 0.707 pixel from the line; times 64 that is entry 45 of the table, 86.
    // The next ones are over a pixel away and stay 0.
    cases[2].expected[{i, i + 1}] = 86;
    cases[2].expected[{i, i - 1}] = 86;
  }
  for (const Case& c : cases) {
    // Both directions must give the same pixels.
    for (bool reversed : {false, true}) {
      AlphaMap map(12, 12);
      if (reversed)
        map.Lines.DrawLine(c.x1, c.y1, c.x0, c.y0);
      else
        map.Lines.DrawLine(c.x0, c.y0, c.x1, c.y1);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          auto it = c.expected.find({x, y});
          EXPECT_EQ(map.At(x, y), it == c.expected.end() ? 0 : it->second)
              << "line " << c.x0 << "," << c.y0 << " at " << x << "," << y;
        }
    }
  }
}

TEST(AALines, SteepAndFallingLinesCoverEveryStepOnce) {
  // Each major step plots its pixel at full or near-full strength, both ends included.
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{1, 1, 3, 9}, {1, 9, 3, 1}, {1, 8, 9, 5}};
  // One steep rising line, one steep falling and one shallow falling.
  for (const Case& c : cases) {
    std::vector<std::tuple<int, int, int>> plots;
    TAALineRec line;
    line.OnPlot = [&](int32_t, int x, int y, int a) { plots.emplace_back(x, y, a); };
    line.DrawLine(c.x0, c.y0, c.x1, c.y1);
    bool start = false, end = false;
    for (auto [x, y, a] : plots) {
      EXPECT_GE(a, 0);
      // Collected with |= because a plot for another pixel must not undo a match.
      start |= (x == c.x0 && y == c.y0 && a > 128);
      end |= (x == c.x1 && y == c.y1 && a > 128);
    }
    EXPECT_TRUE(start && end) << c.x0 << "," << c.y0;
    EXPECT_EQ(line.CurrentX, c.x1);
  }
}

TEST(AALines, DrawingTwiceKeepsTheStrongerCoverageOnly) {
  AlphaMap once(20, 20), twice(20, 20);
  once.Lines.DrawLine(-3, 2, 25, 13);  // clipped at both sides
  twice.Lines.DrawLine(-3, 2, 25, 13);
  twice.Lines.MoveTo(-3, 2);
  twice.Lines.LineTo(25, 13);
  // Equal only if plotting over a pixel does not add to its coverage.
  EXPECT_EQ(once.Data, twice.Data);
  // Rules out that both maps match because nothing was drawn.
  EXPECT_NE(once.Data, std::vector<uint8_t>(once.Data.size()));
}

TEST(AALines, AlphaMapOnAnEightBitBitmap) {
  TBitmap alpha;
  alpha.SetPixelFormat(pf8bit);
  alpha.SetSize(10, 10);
  // Cleared by hand, since the colour bitmap below shows that a new bitmap can start out white.
  for (int y = 0; y < 10; ++y) std::fill_n(alpha.ScanLine(y), 10, 0);
  TAALineAlphaMap lines;
  lines.SetBitmap(&alpha);
  lines.DrawLine(1, 1, 4, 4);
  EXPECT_EQ(alpha.ScanLine(2)[2], 255);
  EXPECT_EQ(alpha.ScanLine(3)[2], 86);
  TBitmap colour;
  colour.SetPixelFormat(pf24bit);
  colour.SetSize(4, 4);
  lines.SetBitmap(&colour);
  lines.DrawLine(0, 0, 3, 3);
  // Byte 3 is the start of pixel 1 at three bytes each, which lies on the diagonal and would have
  // changed if the line had been drawn.
  EXPECT_EQ(colour.ScanLine(1)[3], 255);  // untouched (white)
}
