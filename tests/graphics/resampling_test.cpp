#include <gtest/gtest.h>

#include <vector>

#include "graphics/resampling.h"

using vn::graphics::PixelPlane;

namespace {

// A top-down grey or colour buffer with 4-byte rows.
struct Buffer {
  std::vector<uint8_t> Data;
  PixelPlane Plane;
  Buffer(int w, int h, int bpp, uint8_t fill = 0) {
    const int stride = ((w * bpp + 31) / 32) * 4;
    Data.assign(size_t(stride) * h, fill);
    Plane = {Data.data(), stride, w, h, bpp};
  }
  Buffer(const Buffer& other) : Data(other.Data), Plane(other.Plane) { Plane.Row0 = Data.data(); }
  uint8_t& At(int x, int y, int ch = 0) { return Plane.Row(y)[x * (Plane.BitsPerPixel / 8) + ch]; }
  std::vector<int> Row(int y) {
    std::vector<int> r;
    for (int x = 0; x < Plane.Width; ++x) r.push_back(At(x, y));
    return r;
  }
  std::vector<int> Column(int x) {
    std::vector<int> r;
    for (int y = 0; y < Plane.Height; ++y) r.push_back(At(x, y));
    return r;
  }
};

Buffer GreyRow(const std::vector<int>& values) {
  Buffer b(int(values.size()), 1, 8);
  for (size_t i = 0; i < values.size(); ++i) b.At(int(i), 0) = uint8_t(values[i]);
  return b;
}

Buffer GreyColumn(const std::vector<int>& values) {
  Buffer b(1, int(values.size()), 8);
  for (size_t i = 0; i < values.size(); ++i) b.At(0, int(i)) = uint8_t(values[i]);
  return b;
}

}  // namespace

TEST(Stretch, TwoPixelsShrinkToTheirAverage) {
  Buffer src(2, 1, 24);
  for (int ch = 0; ch < 3; ++ch) {
    src.At(0, 0, ch) = uint8_t(10 + ch);
    src.At(1, 0, ch) = uint8_t(30 + 3 * ch);
  }
  Buffer dst(1, 1, 24);
  vn::graphics::StretchPlaneRect(dst.Plane, src.Plane, 0, 0, 2, 1, 1, 0);
  EXPECT_EQ(dst.At(0, 0, 0), 20);
  EXPECT_EQ(dst.At(0, 0, 1), 22);
  EXPECT_EQ(dst.At(0, 0, 2), 24);
}

TEST(Stretch, OnePixelEnlargesUniformlyInEveryModeAndEdgeMode) {
  for (int bpp : {8, 24, 32})
    for (int mode = 0; mode <= 2; ++mode)
      for (int edge = 0; edge <= 2; ++edge) {
        Buffer src(1, 1, bpp);
        for (int ch = 0; ch < bpp / 8; ++ch) src.At(0, 0, ch) = uint8_t(77 + 40 * ch);
        Buffer dst(4, 4, bpp);
        vn::graphics::StretchPlaneRect(dst.Plane, src.Plane, 0, 0, 1, 1, mode, edge);
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x)
            for (int ch = 0; ch < bpp / 8; ++ch)
              ASSERT_EQ(dst.At(x, y, ch), 77 + 40 * ch) << "bpp " << bpp << " mode " << mode << " edge " << edge;
      }
}

// Worked values of the 16.16 pipeline: the destination side has no
// half-pixel offset and Q truncates towards zero.
TEST(Stretch, FilteredRowsFollowTheFixedPointRules) {
  struct Case {
    const char* name;
    std::vector<int> source;
    int left, right, width, mode, edge;
    std::vector<int> expected;
  } cases[] = {
      {"linear clamp", {0, 100}, 0, 2, 4, 1, 0, {0, 0, 50, 100}},
      {"linear wrap", {0, 100}, 0, 2, 4, 1, 2, {51, 0, 50, 100}},
      {"linear own pixels", {200, 0, 100, 50}, 1, 3, 4, 1, 1, {101, 0, 50, 100}},
      {"linear clamp inside", {200, 0, 100, 50}, 1, 3, 4, 1, 0, {0, 0, 50, 100}},
      {"cubic clamp", {0, 100}, 0, 2, 4, 2, 0, {0, 0, 50, 100}},
      {"area three to two", {0, 90, 180}, 0, 3, 2, 1, 0, {29, 149}},
      {"nearest", {10, 20, 30}, 0, 3, 5, 0, 0, {10, 10, 20, 30, 30}},
  };
  for (const Case& c : cases) {
    Buffer src = GreyRow(c.source);
    Buffer dst(c.width, 1, 8);
    vn::graphics::StretchPlaneRect(dst.Plane, src.Plane, c.left, 0, c.right, 1, c.mode, c.edge);
    EXPECT_EQ(dst.Row(0), c.expected) << c.name;
  }
}

TEST(Stretch, VerticalFiltersHaveTheirOwnRounding) {
  struct Case {
    std::vector<int> source;
    int height, mode;
    std::vector<int> expected;
  } cases[] = {
      {{0, 100}, 4, 1, {0, 0, 50, 100}}, {{0, 90, 180}, 2, 1, {30, 150}},  // the horizontal filter gives 29, 149
  };
  for (const Case& c : cases) {
    Buffer src = GreyColumn(c.source);
    Buffer dst(1, c.height, 8);
    vn::graphics::StretchPlaneRect(dst.Plane, src.Plane, 0, 0, 1, int(c.source.size()), c.mode, 0);
    EXPECT_EQ(dst.Column(0), c.expected);
  }
}

TEST(Stretch, CubicOvershootIsClampedToBytes) {
  for (bool vertical : {false, true}) {
    std::vector<int> edge = {0, 0, 0, 255, 255, 255};
    Buffer src = vertical ? GreyColumn(edge) : GreyRow(edge);
    Buffer dst(vertical ? 1 : 24, vertical ? 24 : 1, 8);
    vn::graphics::StretchPlaneRect(dst.Plane, src.Plane, 0, 0, src.Plane.Width, src.Plane.Height, 2, 0);
    std::vector<int> out = vertical ? dst.Column(0) : dst.Row(0);
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 255);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_GE(out[i], out[i - 1]) << i;  // no wrap-around
  }
}

TEST(Stretch, BadInputLeavesTheDestinationUntouched) {
  Buffer src(4, 4, 24, 200);
  Buffer dst(3, 3, 24, 9);
  struct {
    int left, top, right, bottom, mode;
  } cases[] = {{-1, 0, 4, 4, 1}, {0, 0, 5, 4, 1}, {0, 1, 4, 5, 0}, {2, 2, 2, 4, 1}, {0, 0, 4, 4, 3}};
  for (auto c : cases)
    vn::graphics::StretchPlaneRect(dst.Plane, src.Plane, c.left, c.top, c.right, c.bottom, c.mode, 0);
  Buffer src16(4, 4, 16, 200), dst16(3, 3, 16, 9);
  vn::graphics::StretchPlaneRect(dst16.Plane, src16.Plane, 0, 0, 4, 4, 0, 0);
  for (uint8_t b : dst.Data) ASSERT_EQ(b, 9);
  for (uint8_t b : dst16.Data) ASSERT_EQ(b, 9);
}

TEST(Blur, UniformAreasStayUnchanged) {
  for (double radius : {1.0, 3.0, 20.0, 21.0, 50.0, 120.0})
    for (int value : {0, 1, 128, 254, 255}) {
      Buffer b(300, 30, 24, uint8_t(value));
      vn::graphics::BlurPlaneRect(b.Plane, 0, 0, 300, 30, radius, radius);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
          ASSERT_EQ(b.At(x, y, 1), value) << "radius " << radius << " at " << x << "," << y;
    }
}

TEST(Blur, RadiusBelowOneSkipsThatDirection) {
  Buffer columns(16, 16, 8), rows(16, 16, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      columns.At(x, y) = x % 2 ? 255 : 0;
      rows.At(x, y) = y % 2 ? 255 : 0;
    }
  const std::vector<uint8_t> untouched = rows.Data;
  vn::graphics::BlurPlaneRect(rows.Plane, 0, 0, 16, 16, 3, 0.5);  // rows only
  EXPECT_EQ(rows.Data, untouched);
  const std::vector<uint8_t> columnsBefore = columns.Data;
  vn::graphics::BlurPlaneRect(columns.Plane, 0, 0, 16, 16, 0.5, 0.5);
  EXPECT_EQ(columns.Data, columnsBefore);
  vn::graphics::BlurPlaneRect(columns.Plane, 0, 0, 16, 16, 3, 0.5);
  EXPECT_NE(columns.Data, columnsBefore);
  EXPECT_NEAR(columns.At(8, 8), 128, 20);
}

TEST(Blur, FixedAndFloatFiltersAgreeAndStaySymmetric) {
  using vn::graphics::kFixedBlurRadiusLimit;
  Buffer fixed(301, 1, 8);
  fixed.At(150, 0) = 255;
  fixed.At(0, 0) = 90;
  Buffer floating = fixed;
  vn::graphics::BlurPlaneRectFixed(fixed.Plane, 0, 0, 301, 1, kFixedBlurRadiusLimit, 0);
  // Just past the limit the float filter runs, with all but the same kernel.
  vn::graphics::BlurPlaneRect(floating.Plane, 0, 0, 301, 1, kFixedBlurRadiusLimit + 1e-9, 0);
  for (int x = 0; x < 301; ++x) ASSERT_NEAR(fixed.At(x, 0), floating.At(x, 0), 1) << x;
  for (int k = 1; k <= 60; ++k) ASSERT_NEAR(fixed.At(150 - k, 0), fixed.At(150 + k, 0), 1) << k;
  EXPECT_GT(fixed.At(150, 0), fixed.At(160, 0));
  EXPECT_GT(fixed.At(160, 0), 0);
}

TEST(Blur, RowsBlurAsTheSameLinesDoAsColumnsInEveryDepth) {
  // Rows are filtered in groups, columns straight in memory: a picture and
  // its transpose must agree, at a group's end and inside a part of the plane.
  for (int bpp : {8, 24, 32})
    for (bool fixed : {true, false}) {
      const int c = bpp / 8;
      Buffer rows(41, 37, bpp), columns(37, 41, bpp);
      for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 41; ++x)
          for (int ch = 0; ch < c; ++ch)
            rows.At(x, y, ch) = columns.At(y, x, ch) = uint8_t((x * 7919 + y * 31 + ch * 97) % 251);
      const double radius = fixed ? 6 : 30;
      auto blur = fixed ? vn::graphics::BlurPlaneRectFixed : vn::graphics::BlurPlaneRect;
      blur(rows.Plane, 3, 2, 40, 36, radius, 0);
      blur(columns.Plane, 2, 3, 36, 40, 0, radius);
      for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 41; ++x)
          for (int ch = 0; ch < c; ++ch)
            ASSERT_EQ(rows.At(x, y, ch), columns.At(y, x, ch))
                << bpp << (fixed ? " fixed" : " float") << " at " << x << "," << y << " channel " << ch;
    }
}

TEST(ClipStretchRects, ClipsBothRectanglesOfAPair) {
  struct Case {
    const char* name;
    TRect destBounds, sourceBounds, destRect, sourceRect;
    bool result;
    TRect clippedDest, clippedSource;
    int32_t scaleX, invScaleX;
  } cases[] = {
      {"half outside at 2:1",
       {0, 0, 100, 100},
       {0, 0, 50, 50},
       {50, 0, 150, 100},
       {0, 0, 50, 50},
       true,
       {50, 0, 100, 100},
       {0, 0, 25, 50},
       131072,
       32768},
      {"same size, dest cut left",
       {0, 0, 10, 10},
       {0, 0, 10, 10},
       {-3, 0, 7, 10},
       {0, 0, 10, 10},
       true,
       {0, 0, 7, 10},
       {3, 0, 10, 10},
       65536,
       65536},
      {"same size, source sticks out",
       {0, 0, 10, 10},
       {0, 0, 10, 10},
       {0, 0, 10, 10},
       {-2, 0, 8, 10},
       true,
       {2, 0, 10, 10},
       {0, 0, 8, 10},
       65536,
       65536},
      {"scaled, source sticks out",
       {0, 0, 100, 100},
       {0, 0, 10, 10},
       {0, 0, 10, 5},
       {-10, 0, 10, 10},
       true,
       {5, 0, 10, 5},
       {0, 0, 10, 10},
       32768,
       131072},
      {"dest outside", {0, 0, 10, 10}, {0, 0, 10, 10}, {20, 0, 30, 10}, {0, 0, 10, 10}, false, {}, {}, 0, 0},
      {"source outside", {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, {20, 0, 30, 10}, false, {}, {}, 0, 0},
      {"empty source", {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, {3, 3, 3, 8}, false, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    TStretchClipRec r;
    r.DestBounds = c.destBounds;
    r.SourceBounds = c.sourceBounds;
    r.DestRect = c.destRect;
    r.SourceRect = c.sourceRect;
    ASSERT_EQ(ClipStretchRects(r), c.result) << c.name;
    if (!c.result) continue;
    EXPECT_EQ(r.ClippedDest, c.clippedDest) << c.name;
    EXPECT_EQ(r.ClippedSource, c.clippedSource) << c.name;
    EXPECT_EQ(r.ScaleX, c.scaleX) << c.name;
    EXPECT_EQ(r.InvScaleX, c.invScaleX) << c.name;
  }
  TRect out{1, 2, 3, 4};
  EXPECT_FALSE(IntersectNonEmptyRect(out, {0, 0, 5, 5}, {5, 0, 9, 5}));
  EXPECT_EQ(out, (TRect{1, 2, 3, 4}));
  EXPECT_TRUE(IntersectNonEmptyRect(out, {0, 0, 5, 5}, {4, 1, 9, 3}));
  EXPECT_EQ(out, (TRect{4, 1, 5, 3}));
}
