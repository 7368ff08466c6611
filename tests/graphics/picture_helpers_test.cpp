/*
 * Checks the helpers that choose a JPEG decoding scale and those that draw a picture into a bitmap
 * or JPEG of a given size. Sources are built in memory, drawn to a target of another size and
 * compared pixel by pixel, with exact colours where the target is a bitmap. The drawing tests run
 * with both TColor(-1) and clNone as the transparent colour, except where enlarging is checked,
 * because the result must not depend on that choice for opaque pictures.
 */
#include <gtest/gtest.h>

#include "graphics/picture_ex.h"
#include "graphics/picture_helpers.h"
#include "picture_test_data.h"

namespace {

vn::test::InitPictureFormats init;

TEST(PictureHelpers, JPEGScaleIsTheStrongestThatStillCoversTheBox) {
  const struct {
    int pw, ph, w, h;
    TJPEGScale want;
  } cases[] = {
      {1600, 1200, 100, 100, jsEighth},    // fitted 100 x 75: 800 < 1600
      {1600, 1200, 300, 300, jsQuarter},   // fitted 300 x 225: 1200 < 1600
      {1600, 1200, 800, 600, jsFullSize},  // exactly twice the box
      {1600, 1200, 799, 599, jsHalf},     {1600, 1200, 2000, 2000, jsFullSize},
  };
  for (const auto& c : cases) EXPECT_EQ(JPEGScaleFor(c.pw, c.ph, c.w, c.h), c.want) << c.w;

  TJPEGImage j;
  TStringStream in(vn::test::JpegOf(vn::test::Gradient(160, 120)));
  j.LoadFromStream(in);
  // For 160 x 120 in a box of 10, 10 * 8 = 80 is below 160, so an eighth will do. In the box of
  // 100 below, 100 * 2 = 200 exceeds 160 and full size remains.
  SetJPEGDraftScale(&j, 10, 10);
  EXPECT_EQ(j.Scale(), jsEighth);
  EXPECT_EQ(j.Performance(), jpBestSpeed);
  EXPECT_FALSE(j.Smoothing());
  SetJPEGQualityScale(&j, 100, 100);
  EXPECT_EQ(j.Scale(), jsFullSize);
  EXPECT_TRUE(j.Smoothing());
}

TEST(PictureHelpers, DrawPictureToBitmapCoversTheWholeTarget) {
  TPictureEx p;
  TSafetyBitmap& b = p.GetSafetyBitmap();
  b.SetPixelFormat(pf24bit);
  b.SetSize(8, 8);
  b.Canvas().Brush().SetColor(clRed);
  b.Canvas().FillRect(TRect{0, 0, 8, 8});
  for (TColor transparent : {TColor(-1), clNone}) {
    TBitmap dest;
    dest.SetPixelFormat(pf24bit);
    dest.SetSize(4, 4);
    // The background is blue and the source all red, so a target pixel the drawing misses would
    // show up as something other than red.
    DrawPictureToBitmap(&p, &dest, transparent, clBlue, false);
    ASSERT_EQ(dest.Width(), 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(dest.Image().PixelColor(x, y), RGB(255, 0, 0));
  }
  // A JPEG thumbnail of the picture.
  TJPEGImage thumb;
  RenderPictureToJPEG(&p, &thumb, 6, 5, TColor(-1), clWhite, true);
  EXPECT_FALSE(thumb.Data().empty());
  EXPECT_EQ(thumb.Width(), 6);
  EXPECT_EQ(thumb.Height(), 5);
}

// A 4 x 2 picture: on the left a checkerboard of A and B, on the right A.
// Reduced to 2 x 1, the left pixel is their mean, the right one A, whatever
// the pixel format (a palette's indexes are never averaged).
TEST(PictureHelpers, DrawPictureToBitmapReducesEveryPixelFormat) {
  const struct {
    int bits;
    COLORREF a, b, mean;
  } cases[] = {
      {1, RGB(0, 0, 0), RGB(255, 255, 255), RGB(127, 127, 127)},
      {4, RGB(255, 0, 0), RGB(0, 0, 255), RGB(127, 0, 127)},
      {8, RGB(200, 10, 10), RGB(10, 10, 200), RGB(105, 10, 105)},
      {15, RGB(255, 0, 0), RGB(0, 0, 255), RGB(127, 0, 127)},
      {16, RGB(255, 0, 0), RGB(0, 255, 0), RGB(127, 127, 0)},
      {24, RGB(250, 20, 0), RGB(0, 40, 250), RGB(125, 30, 125)},
      {32, RGB(250, 20, 0), RGB(0, 40, 250), RGB(125, 30, 125)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    vn::Dib d(4, 2, c.bits);
    // White sits at index 1 between the two colours on purpose: averaging the indexes 0 and 2
    // would give 1, and so white instead of the mean.
    if (c.bits == 8) d.SetColorTable({RGBQuadOf(c.a), RGBQuadOf(RGB(255, 255, 255)), RGBQuadOf(c.b)});
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) d.SetPixel(x, y, d.ColorToValue(x < 2 && (x + y) % 2 ? c.b : c.a));
    // Makes sure the format can hold the colour exactly; otherwise a wrong mean could come from
    // storing the source, not from reducing it.
    ASSERT_EQ(d.PixelColor(1, 0), c.b);
    for (TColor transparent : {clNone, TColor(-1)}) {
      TPictureEx p;
      p.GetSafetyBitmap().SetHandle(std::make_shared<vn::Dib>(d));
      TBitmap dest;
      dest.SetPixelFormat(pf24bit);
      dest.SetSize(2, 1);
      DrawPictureToBitmap(&p, &dest, transparent, clYellow, false);
      // Each target pixel covers a 2 x 2 block with two pixels of each colour. The mean is cut,
      // not rounded: (0 + 255) / 2 gives 127.
      EXPECT_EQ(dest.Image().PixelColor(0, 0), c.mean) << transparent;
      EXPECT_EQ(dest.Image().PixelColor(1, 0), c.a) << transparent;
    }
  }
}

// Enlarging repeats each source pixel evenly.
TEST(PictureHelpers, DrawPictureToBitmapEnlargesEvenly) {
  TPictureEx p;
  vn::Dib d(2, 2, 24);
  // Four different colours in row order, so swapped axes or a flipped image would also fail.
  const COLORREF colors[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)};
  for (int i = 0; i < 4; ++i) d.SetPixel(i % 2, i / 2, d.ColorToValue(colors[i]));
  p.GetSafetyBitmap().SetHandle(std::make_shared<vn::Dib>(d));
  TBitmap dest;
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(4, 4);
  DrawPictureToBitmap(&p, &dest, clNone, clWhite, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dest.Image().PixelColor(x, y), colors[(y / 2) * 2 + x / 2]) << x << "," << y;
}

}  // namespace
