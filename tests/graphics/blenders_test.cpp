/*
 * Runs the alpha-map blenders on small flat-coloured bitmaps and reads single scan-line bytes
 * back, so an expected value follows from one destination, one source and one alpha byte. A Scene
 * owns the three bitmaps and hands their addresses and rectangles to a blender before starting it.
 * The last test needs no Scene, since softening works in place on a single 8-bit map.
 */
#include <gtest/gtest.h>

#include "graphics/blenders.h"

namespace {

void Filled(TBitmap& b, int w, int h, TPixelFormat f, uint8_t v) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
  // Formats other than 32 and 8 bit count as three bytes a pixel. In 32-bit bitmaps the fourth
  // byte is filled too.
  const int ps = f == pf32bit ? 4 : f == pf8bit ? 1 : 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * ps; ++x) b.ScanLine(y)[x] = v;
}

struct Scene {
  TBitmap dest, source, alpha;
  Scene(uint8_t d, uint8_t s, uint8_t a, TPixelFormat f = pf24bit) {
    Filled(dest, 4, 4, f, d);
    Filled(source, 4, 4, f, s);
    Filled(alpha, 4, 4, pf8bit, a);
  }
  void Run(TGRBlendAlphaMap& b, TRect dr = {0, 0, 4, 4}, TRect sr = {0, 0, 4, 4}, TRect ar = {0, 0, 4, 4}) {
    b.Dest = &dest;
    b.Source = &source;
    b.Alpha = &alpha;
    b.DestRect = dr;
    b.SourceRect = sr;
    b.AlphaRect = ar;
    b.Blend();
  }
};

TEST(Blenders, WeightsFromTheTable) {
  const struct {
    uint8_t d, s, a, want;
  } cases[] = {{200, 10, 0, 200},  {10, 200, 255, 200}, {0, 255, 128, 128},
               {255, 0, 128, 127}, {0, 255, 255, 255},  {255, 0, 255, 0}};
  for (const auto& c : cases)
    for (TPixelFormat f : {pf24bit, pf32bit}) {
      Scene s(c.d, c.s, c.a, f);
      TGRBlendAlphaMap b;
      s.Run(b);
      // Byte 4 belongs to pixel 1 in both formats; in 32 bit, byte 7 is that pixel's fourth byte.
      EXPECT_EQ(s.dest.ScanLine(2)[4], c.want) << int(c.d) << " " << int(c.s) << " " << int(c.a);
      if (f == pf32bit) {
        EXPECT_EQ(s.dest.ScanLine(2)[7], c.d);  // the fourth byte stays
      }
    }
  // The second index is source minus destination plus 255. Weight 128 at difference -255 gives
  // -128, kept modulo 256; weight 100 at difference 3 gives 300 / 255, cut to 1.
  EXPECT_EQ(BlendTable()[128][0], uint8_t(-128));
  EXPECT_EQ(BlendTable()[100][255 + 3], 1);
}

TEST(Blenders, RatioScalesTheWeights) {
  const struct {
    int ratio;
    uint8_t a, want;
  } cases[] = {{50, 255, 128}, {100, 128, 128}, {0, 255, 0}, {-20, 255, 0}, {250, 128, 128}};
  // Ratio is a percentage held to 0..100: 50 with alpha 255 gives 128, while 250 acts like 100 and
  // -20 like 0.
  for (const auto& c : cases) {
    Scene s(0, 255, c.a);
    TGRBlendAlphaMapRatio b;
    b.Ratio = c.ratio;
    s.Run(b);
    EXPECT_EQ(s.dest.ScanLine(0)[0], c.want) << c.ratio;
  }
}

TEST(Blenders, ClipsTogetherAndRefusesWhatDoesNotFit) {
  // Half outside the destination: only the inside half, from the matching parts.
  Scene half(0, 255, 255);
  for (int y = 0; y < 4; ++y) half.source.ScanLine(y)[0] = 9;  // source column 0
  TGRBlendAlphaMap b;
  // Destination columns 2 and 3 take source columns 0 and 1, hence the marker 9 at byte 6 and 255
  // at byte 9.
  half.Run(b, {2, 0, 6, 4});
  EXPECT_EQ(half.dest.ScanLine(1)[0], 0);
  EXPECT_EQ(half.dest.ScanLine(1)[2 * 3], 9);
  EXPECT_EQ(half.dest.ScanLine(1)[3 * 3], 255);

  const struct {
    const char* why;
    TPixelFormat sourceFormat;
    TRect dr, sr, ar;
  } refused[] = {
      {"32 over 24 bits", pf32bit, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4}},
      {"alpha one pixel beyond", pf24bit, {0, 0, 5, 4}, {0, 0, 5, 4}, {0, 0, 5, 4}},
      {"empty alpha", pf24bit, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 0, 4}},
      {"sizes differ", pf24bit, {0, 0, 4, 4}, {0, 0, 2, 2}, {0, 0, 4, 4}},
      {"nothing in common", pf24bit, {10, 10, 14, 14}, {0, 0, 4, 4}, {0, 0, 4, 4}},
  };
  for (const auto& r : refused) {
    Scene s(33, 200, 255);
    if (r.sourceFormat != pf24bit) Filled(s.source, 4, 4, pf32bit, 200);
    TGRBlendAlphaMap x;
    // With alpha 255 a blended byte would become 200, so 33 everywhere shows that nothing was
    // written.
    s.Run(x, r.dr, r.sr, r.ar);
    for (int y = 0; y < 4; ++y)
      for (int i = 0; i < 12; ++i) ASSERT_EQ(s.dest.ScanLine(y)[i], 33) << r.why;
  }
}

TEST(Blenders, SoftenedMapKeepsAFlatMapAndBlursAnEdge) {
  TBitmap map, flat;
  Filled(map, 8, 8, pf8bit, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) map.ScanLine(y)[x] = 255;
  SoftenAlphaMap(&map, 1.5L);
  EXPECT_GT(map.ScanLine(4)[3], 0);
  EXPECT_LT(map.ScanLine(4)[4], 255);
  Filled(flat, 5, 5, pf8bit, 90);
  SoftenAlphaMap(&flat, 2);
  EXPECT_EQ(flat.ScanLine(2)[2], 90);
}

}  // namespace
