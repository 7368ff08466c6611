#include <gtest/gtest.h>

#include "base/picture_utils.h"
#include "platform/gdi/canvas.h"

namespace {

// Four columns: red, green, blue, white; two rows.
void Stripe(TBitmap& b) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 2);
  const TColor cols[] = {clRed, clLime, clBlue, clWhite};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.Canvas().SetPixels(x, y, cols[x]);
}

TEST(PictureParts, StretchDrawPartCopiesOnlyThePart) {
  TBitmap source;
  Stripe(source);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(4, 2);
  target.Canvas().Brush().SetColor(clBlack);
  target.Canvas().FillRect(TRect{0, 0, 4, 2});
  StretchDrawPart(target.Canvas(), TRect{0, 0, 4, 2}, source, TRect{1, 0, 3, 2});  // green and blue, doubled
  EXPECT_EQ(target.Image().PixelColor(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(target.Image().PixelColor(1, 1), RGB(0, 255, 0));
  EXPECT_EQ(target.Image().PixelColor(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(target.Image().PixelColor(3, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetMapMode(source.Canvas().Handle()), MM_TEXT);                        // the source's mapping is back
  StretchDrawPart(target.Canvas(), TRect{0, 0, 4, 2}, source, TRect{1, 0, 1, 2});  // empty: nothing
  EXPECT_EQ(target.Image().PixelColor(0, 0), RGB(0, 255, 0));
}

TEST(PictureParts, ShrinkGraphicAveragesTheCoveredPixels) {
  TBitmap source;
  Stripe(source);
  TBitmap dest;
  dest.SetSize(2, 1);
  ShrinkGraphic(source, dest);
  EXPECT_EQ(dest.PixelFormat(), pf24bit);
  EXPECT_EQ(dest.Image().PixelColor(0, 0), RGB(127, 127, 0));    // red and green
  EXPECT_EQ(dest.Image().PixelColor(1, 0), RGB(127, 127, 255));  // blue and white
  TBitmap one;
  one.SetSize(3, 1);  // uneven: columns 0 | 1 | 2-3
  ShrinkGraphic(source, one);
  EXPECT_EQ(one.Image().PixelColor(2, 0), RGB(127, 127, 255));
  TBitmap wider;
  wider.SetSize(8, 3);  // enlarging reads nothing out of range
  ShrinkGraphic(source, wider);
  EXPECT_EQ(wider.Image().PixelColor(7, 2), RGB(255, 255, 255));
}

}  // namespace
