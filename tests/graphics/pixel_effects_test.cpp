/*
 * Runs the pixel effects on small bitmaps and compares the bytes with values worked out by hand,
 * by the formula or by another effect. Make fills a source with a repeatable pattern, Apply
 * connects source and destination and executes the effect over the whole source, and Row copies a
 * line out for comparison. The tests leave sizing the destination to the effect. Pixels are
 * addressed as bytes in the order blue, green, red.
 */
#include <gtest/gtest.h>

#include "graphics/pixel_effects.h"

namespace {

void Make(TBitmap& b, int w, int h, TPixelFormat f, uint32_t seed = 7) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
  // Bytes per pixel; whatever is neither 32 nor 8 bit counts as 24 bit, so other formats must not
  // be passed.
  const int ps = f == pf32bit ? 4 : f == pf8bit ? 1 : 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * ps; ++x) b.ScanLine(y)[x] = uint8_t((x * 31 + y * 57 + seed * 13) % 256);
}

template <class E>
void Apply(E& e, TBitmap& src, TBitmap& dst) {
  e.Source = &src;
  e.Dest = &dst;
  e.Rect = TRect{0, 0, src.Width(), src.Height()};
  e.Execute();
}

// Copies only the bytes of the pixels, not the padding at the end of a scan line, whose content is
// not defined. Meant for 24 and 32 bit bitmaps.
std::vector<uint8_t> Row(TBitmap& b, int y) {
  const int ps = b.PixelFormat() == pf32bit ? 4 : 3;
  return std::vector<uint8_t>(b.ScanLine(y), b.ScanLine(y) + b.Width() * ps);
}

TEST(PixelEffects, TablesFollowTheFormulas) {
  EXPECT_EQ(Div9Table()[4], 0);
  EXPECT_EQ(Div9Table()[5], 1);  // 5/9 rounds up
  EXPECT_EQ(Div9Table()[13], 1);
  EXPECT_EQ(Div9Table()[14], 2);
  // Nine bytes add up to 2295 at most. The table goes on to 2303, where 255.9 would round to 256
  // and must be held at 255 to fit a byte.
  EXPECT_EQ(Div9Table()[2295], 255);
  EXPECT_EQ(Div9Table()[2303], 255);

  const auto same = vn::graphics::BrightnessContrastTable(0, 0);
  for (int j = 0; j < 256; ++j) EXPECT_EQ(same[size_t(j)], j);
  const auto dark = vn::graphics::BrightnessContrastTable(-50, 0);
  // Half the range is taken off: 1.0 - 0.5 = 0.5, and 127.5 rounds up to 128. Black would fall
  // below zero and stays at 0.
  EXPECT_EQ(dark[255], 128);
  EXPECT_EQ(dark[0], 0);
  const auto hard = vn::graphics::BrightnessContrastTable(0, 100);
  EXPECT_EQ(hard[127], 0);
  EXPECT_EQ(hard[128], 255);                                              // 128/255 reaches 0.5
  const auto clipped = vn::graphics::BrightnessContrastTable(300, -300);  // limited to 1 and -1
  // Contrast at its lower limit flattens every level to the middle, so even black at full
  // brightness gives 128.
  EXPECT_EQ(clipped[0], 128);

  // A pure red tint runs from black through red to white.
  const auto red = vn::graphics::MonoToneTable(clRed);
  EXPECT_EQ(red[0], RGB(0, 0, 0));
  EXPECT_EQ(red[255], RGB(255, 255, 255));
  EXPECT_GE(GetRValue(red[128]), 254);  // truncation may lose the last level
  EXPECT_LT(GetGValue(red[128]), 3);
  EXPECT_EQ(GetGValue(red[128]), GetBValue(red[128]));
}

TEST(PixelEffects, MonotoneOfAGreyGivesTheLuminance) {
  TBitmap src, dst;
  Make(src, 5, 3, pf24bit);
  TGREffectMonoTone e;
  e.RefColor = RGB(128, 128, 128);
  Apply(e, src, dst);
  const auto grey = vn::graphics::MonoToneTable(e.RefColor);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t* s = src.ScanLine(y) + x * 3;
      // The weights for blue, green and red add up to 256, so the shift by 8 brings white back to
      // exactly 255.
      const int lum = (29 * s[0] + 150 * s[1] + 77 * s[2]) >> 8;
      const uint8_t* d = dst.ScanLine(y) + x * 3;
      EXPECT_EQ(d[0], d[1]);
      EXPECT_EQ(d[1], d[2]);
      EXPECT_EQ(d[0], GetRValue(grey[size_t(lum)]));
      EXPECT_NEAR(d[0], lum, 1);
    }
}

TEST(PixelEffects, UnsupportedSourcesLeaveTheDestinationAlone) {
  TBitmap src, dst;
  Make(src, 4, 4, pf8bit);
  // The destination differs from the source in size and pattern, so both resizing it and writing
  // to it would be noticed.
  Make(dst, 2, 2, pf24bit, 99);
  const auto before = Row(dst, 1);
  TGREffectBlur blur;
  TGREffectBrightnessContrast bc;
  TGREffectMonoTone mono;
  for (TGREffector* e : std::initializer_list<TGREffector*>{&blur, &bc, &mono}) Apply(*e, src, dst);
  EXPECT_EQ(dst.Width(), 2);
  EXPECT_EQ(Row(dst, 1), before);
}

TEST(PixelEffects, BlurRepeatsEdgesAndEndsInTheDestination) {
  // With a side of one pixel, neighbours are missing on both sides at once. Repeating the edge
  // keeps the sum at 9 * 77, hence 77; counting them as zero would darken it.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{6, 1}}) {
    TBitmap src, dst;
    src.SetPixelFormat(pf24bit);
    src.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) src.ScanLine(y)[x] = 77;
    TGREffectBlur e;
    Apply(e, src, dst);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) ASSERT_EQ(dst.ScanLine(y)[x], 77);
  }
  // A 3x3 block: the centre is the mean of all nine, a corner counts itself four times.
  TBitmap src, one, zero, two, twice;
  src.SetPixelFormat(pf24bit);
  src.SetSize(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) src.ScanLine(y)[x] = uint8_t((y * 3 + x / 3) * 10);
  TGREffectBlur e1, e0, e2, again;
  Apply(e1, src, one);
  // A count of 0 must still do one pass, as the default does, and a count of 2 must equal blurring
  // the blurred result again.
  e0.BlurCount = 0;
  Apply(e0, src, zero);
  e2.BlurCount = 2;
  Apply(e2, src, two);
  Apply(again, one, twice);
  EXPECT_EQ(one.ScanLine(1)[3], 40);
  EXPECT_EQ(one.ScanLine(0)[0], Div9Table()[4 * 0 + 2 * 10 + 2 * 30 + 40]);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(Row(one, y), Row(zero, y));
    EXPECT_EQ(Row(two, y), Row(twice, y));
  }
  // A rectangle inside the source is read from its corner.
  TBitmap part;
  TGREffectBlur r;
  r.Source = &src;
  r.Dest = &part;
  // One pixel, (1, 1), whose value and whose mean of nine are both 40. The check thus fixes where
  // reading starts, not which neighbours are used.
  r.Rect = TRect{1, 1, 2, 2};
  r.Execute();
  ASSERT_EQ(part.Width(), 1);
  EXPECT_EQ(part.ScanLine(0)[0], 40);
}

TEST(PixelEffects, ColourChangeMatchesWholePixelWords) {
  TBitmap src, dst;
  src.SetPixelFormat(pf32bit);
  src.SetSize(3, 1);
  uint8_t* p = src.ScanLine(0);
  // The first two pixels have the same colour but differ in the fourth byte. Only the one with 0
  // there matches, because all 32 bits are compared; in 24 bit bitmaps the three colour bytes
  // decide.
  const uint8_t px[12] = {0x30, 0x20, 0x10, 0, 0x30, 0x20, 0x10, 9, 1, 2, 3, 4};  // B,G,R,x
  std::copy(px, px + 12, p);
  TGREffectColorChange e;
  e.FromColor = RGB(0x10, 0x20, 0x30);
  e.ToColor = RGB(0xAA, 0xBB, 0xCC);
  Apply(e, src, dst);
  const std::vector<uint8_t> want = {0xCC, 0xBB, 0xAA, 0, 0x30, 0x20, 0x10, 9, 1, 2, 3, 4};
  EXPECT_EQ(Row(dst, 0), want);

  TBitmap s24, d24;
  Make(s24, 2, 1, pf24bit);
  s24.ScanLine(0)[0] = 0x30, s24.ScanLine(0)[1] = 0x20, s24.ScanLine(0)[2] = 0x10;
  Apply(e, s24, d24);
  EXPECT_EQ(d24.ScanLine(0)[0], 0xCC);
  EXPECT_EQ(d24.ScanLine(0)[3], s24.ScanLine(0)[3]);
}

TEST(PixelEffects, UnsharpMaskIsTwiceTheSourceLessTheBlurInRange) {
  TBitmap src, blurred, sharp;
  Make(src, 7, 5, pf24bit);
  TGREffectBlur b;
  b.BlurCount = 3;
  Apply(b, src, blurred);
  TGREffectUnsharpMask u;
  // A strength of 3.4 must act like three whole blur passes, the count used for the comparison.
  u.Strength = 3.4L;
  Apply(u, src, sharp);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 21; ++x)
      ASSERT_EQ(sharp.ScanLine(y)[x], std::clamp(2 * src.ScanLine(y)[x] - blurred.ScanLine(y)[x], 0, 255));
}

TEST(PixelEffects, ProgressOpensOnePhaseAndStepsEvery64Rows) {
  struct Counter : TPhasedProgressBase {
    int begins = 0, ends = 0, max = 0;
    void SetPosition(int) override {}
    void SetRange(int, int, int) override {}
    void BeginPhase(int Min, int Max) override {
      ++begins;
      max = Max;
      // Passes the call on so that the base class keeps its own state while the counters observe
      // it.
      TPhasedProgressBase::BeginPhase(Min, Max);
    }
    void EndPhase() override {
      ++ends;
      TPhasedProgressBase::EndPhase();
    }
  } progress;
  TBitmap src, dst;
  Make(src, 2, 130, pf24bit);
  TGREffectBlur e;
  e.BlurCount = 2;
  e.Progress = &progress;
  Apply(e, src, dst);
  EXPECT_EQ(progress.begins, 1);
  EXPECT_EQ(progress.ends, 1);
  // A pass over 130 rows makes 130 / 64 + 1 = 3 steps, so two passes share one phase of 6 and do
  // not open one each.
  EXPECT_EQ(progress.max, 2 * (130 / 64 + 1));
}

}  // namespace
