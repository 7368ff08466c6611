#include "graphics/bitmap_rotation.h"

#include <gtest/gtest.h>

namespace {

// Pixel (x, y) holds RGB(x * 10, y * 10, 200).
void Coded(TBitmap& b, int w, int h, TPixelFormat f = pf24bit) {
  b.SetPixelFormat(f);
  b.SetSize(w, h);
  HBITMAP image = b.Handle();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, image->ColorToValue(RGB(x * 10, y * 10, 200)));
}

COLORREF At(const TBitmap& b, int x, int y) { return b.Image().PixelColor(x, y); }

}  // namespace

TEST(BitmapRotation, QuarterTurnsAndTheIdentity) {
  for (TPixelFormat f : {pf24bit, pf32bit, pf16bit}) {
    TBitmap src, dst;
    Coded(src, 3, 2, f);
    RotateBitmap(src, dst, 0, {3, 2}, clWhite);
    ASSERT_EQ(dst.PixelFormat(), f);
    EXPECT_TRUE(dst.Image() == src.Image());
    // 90 degrees clockwise: a 3 x 2 picture becomes 2 x 3 and dest (x, y) = source (y, 1 - x).
    RotateBitmap(src, dst, 90, {3, 2}, clWhite);
    ASSERT_EQ(dst.Width(), 2);
    ASSERT_EQ(dst.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(At(dst, x, y), At(src, y, 1 - x)) << f << " " << x << "," << y;
  }
  TBitmap src, dst;
  Coded(src, 3, 2);
  TRect bounds;
  MapBitmapToQuad(dst, bounds, {0, 0}, {0, 3}, {-2, 3}, {-2, 0}, src, {0, 0, 3, 2}, clWhite);
  EXPECT_EQ(bounds, (TRect{-2, 0, 0, 3}));  // turning clockwise puts the picture left of the origin
}

TEST(BitmapRotation, ThirtyDegreesKeepsBackColourOutside) {
  TBitmap src, dst;
  Coded(src, 20, 10);
  RotateBitmap(src, dst, 30, {20, 10}, clWhite);
  // Corners (0, 0), (17, 10), (12, 19), (-5, 9): a 22 x 19 box.
  ASSERT_EQ(dst.Width(), 22);
  ASSERT_EQ(dst.Height(), 19);
  EXPECT_EQ(At(dst, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(dst, 21, 18), 0xFFFFFFu);
  EXPECT_EQ(At(dst, 21, 0), 0xFFFFFFu);
  EXPECT_EQ(At(dst, 0, 18), 0xFFFFFFu);
  // Box pixel (11, 10) is the point (6.5, 10.5) from the origin; turned back
  // through the corners (17, 10) and (-5, 9) it is source point (10.94, 5.59).
  EXPECT_EQ(At(dst, 11, 10), RGB(100, 50, 200));
  int inside = 0;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 22; ++x) {
      const COLORREF c = At(dst, x, y);
      if (c == 0xFFFFFFu) continue;
      ++inside;
      EXPECT_EQ(GetBValue(c), 200);
      EXPECT_EQ(GetRValue(c) % 10, 0);
      EXPECT_LT(GetRValue(c), 200);
      EXPECT_LT(GetGValue(c), 100);
    }
  EXPECT_NEAR(inside, 200, 12);  // the area of the turned picture
}

TEST(BitmapRotation, UnsupportedAndEmptySources) {
  TBitmap src, dst;
  Coded(dst, 4, 4);
  const vn::Dib before = dst.Image();
  src.SetPixelFormat(pf4bit);
  src.SetSize(5, 5);
  RotateBitmap(src, dst, 30, {5, 5}, clWhite);
  EXPECT_TRUE(dst.Image() == before);  // untouched

  TBitmap empty;
  empty.SetPixelFormat(pf24bit);
  RotateBitmap(empty, dst, 30, {6, 4}, clRed);  // sized and filled, nothing mapped
  EXPECT_EQ(dst.PixelFormat(), pf24bit);
  EXPECT_EQ(dst.Width(), 7);
  EXPECT_EQ(At(dst, 3, 3), 0x0000FFu);

  // Scaling while turning: the texture coordinates stay inside the source.
  Coded(src, 2, 2, pf8bit);
  RotateBitmap(src, dst, 17, {50, 30}, clWhite);
  EXPECT_EQ(dst.PixelFormat(), pf8bit);
}

TEST(BitmapRotation, TransparentPicturesTurnTheirMaskToo) {
  TSafetyBitmap src, dst;
  Coded(src, 20, 10);
  src.Handle()->SetPixel(10, 5, src.Handle()->ColorToValue(RGB(1, 2, 3)));
  src.SetTransparentColor(RGB(1, 2, 3));
  src.SetTransparent(true);
  RotateGraphic(src, dst, 30, {20, 10});
  ASSERT_TRUE(dst.Transparent());
  vn::Dib mask;
  dst.GetMask(mask);
  ASSERT_EQ(mask.Width(), 22);
  ASSERT_EQ(mask.Height(), 19);
  EXPECT_EQ(mask.PixelColor(0, 0), 0xFFFFFFu);  // outside the turned picture
  EXPECT_EQ(mask.PixelColor(21, 18), 0xFFFFFFu);
  EXPECT_EQ(mask.PixelColor(11, 10), 0xFFFFFFu);  // source (10, 5): the transparent colour
  EXPECT_EQ(mask.PixelColor(11, 9), 0u);          // source (10, 4): opaque
  EXPECT_EQ(At(dst, 11, 9), RGB(100, 40, 200));
  EXPECT_EQ(At(dst, 0, 0), 0xFFFFFFu);

  TSafetyBitmap opaque, plain;
  Coded(opaque, 4, 4);
  RotateGraphic(opaque, plain, 90, {4, 4});
  EXPECT_FALSE(plain.Transparent());
}
