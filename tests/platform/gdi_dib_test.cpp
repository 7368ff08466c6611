/*
 * Checks colour parsing and lookup, then the pixel storage of Dib and its bridge to Qt. A COLORREF
 * becomes a stored value through ColorToValue, SetPixel packs it into a padded row, and PixelColor
 * turns it back under the current masks. Row order is a property of the memory, so pixel
 * coordinates stay the same when it changes. The Qt tests separate views, which share that memory,
 * from images that can be made for layouts with no view.
 */
#include <gtest/gtest.h>

#include "platform/gdi/dib.h"
#include "platform/gdi/dib_qt.h"

using vn::Dib;

TEST(GdiColors, ResolvesSystemAndFlaggedColours) {
  EXPECT_EQ(uint32_t(clBtnFace), 0x8000000Fu);
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(0x02F0F0F0), 0xF0F0F0u);  // palette-relative flag dropped
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(GetBValue(ColorToRGB(clBlue)), 255);
}

TEST(GdiColors, ParsesAndNamesColours) {
  // Decimal text may be negative: -2147483633 is 0x8000000F as a signed 32-bit number, which is
  // clBtnFace.
  struct Case {
    const char* text;
    TColor color;
  } cases[] = {{"clBlack", clBlack},  {"clbtnface", clBtnFace}, {"$007f7fff", 0x7F7FFF},
               {"$1FFFFFFF", clNone}, {"255", clRed},           {"-2147483633", clBtnFace}};
  for (const auto& c : cases) EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
  EXPECT_EQ(ColorToString(clSilver), "clSilver");
  EXPECT_EQ(ColorToString(0x3F7FBF), "$003F7FBF");
  for (const char* bad : {"", "$", "clNoSuch", "$12G", "1x"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
}

TEST(GdiDib, RowsArePaddedAndOrdered) {
  struct Case {
    int width, bits, stride;
  } cases[] = {{1, 1, 4},  {33, 1, 8}, {7, 4, 4},   {9, 4, 8},  {5, 8, 8},
               {3, 15, 8}, {3, 16, 8}, {5, 24, 16}, {3, 32, 12}};
  // Rows round up to whole 4-byte units: 5 pixels of 24 bits take 15 bytes, so the stride is 16.
  for (const auto& c : cases) {
    Dib d(c.width, 2, c.bits);
    EXPECT_EQ(d.Stride(), c.stride) << c.width << "x" << c.bits;
    EXPECT_EQ(d.ImageSize(), std::size_t(2 * c.stride));
  }
  Dib up(2, 3, 24, false);
  up.SetPixel(0, 0, 0x112233);
  // Bottom-up: the top row is the last one in memory.
  EXPECT_EQ(up.ScanLine(0), up.Bits() + 2 * up.Stride());
  EXPECT_EQ(up.Bits()[2 * up.Stride()], 0x33);  // blue byte first
  // Changing the order must move the rows too, or Pixel(0, 0) would now read the old bottom row.
  up.SetTopDown(true);
  EXPECT_EQ(up.ScanLine(0), up.Bits());
  EXPECT_EQ(up.Pixel(0, 0), 0x112233u);
  EXPECT_THROW(up.ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(Dib(1, 1, 12), EInvalidGraphicOperation);
  EXPECT_THROW(Dib(Dib::kMaxSide + 1, 1, 1), EInvalidGraphicOperation);
}

TEST(GdiDib, PixelsKeepTheirPlaceInEveryDepth) {
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    Dib d(9, 2, bits);
    // At 1 bit the pattern leaves v at 0, so that depth shows whether setting pixel 7 spills into
    // pixel 8.
    const uint32_t v = d.ValueMask() & 0x5A5A5A5Au;
    d.SetPixel(8, 1, v);
    d.SetPixel(7, 1, d.ValueMask());
    EXPECT_EQ(d.Pixel(8, 1), v) << bits;
    EXPECT_EQ(d.Pixel(7, 1), d.ValueMask()) << bits;
    EXPECT_EQ(d.Pixel(6, 1), 0u) << bits;
    EXPECT_EQ(d.Pixel(8, 0), 0u) << bits;
  }
  Dib mono(9, 1, 1);
  mono.SetPixel(0, 0, 1);
  EXPECT_EQ(mono.ScanLine(0)[0], 0x80);  // leftmost pixel is the high bit
}

TEST(GdiDib, ConvertsBetweenDepths) {
  Dib src(4, 1, 24);
  const COLORREF colors[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(200, 200, 200)};
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, src.ColorToValue(colors[x]));
  const Dib c32 = src.Converted(32), back = c32.Converted(24);
  EXPECT_TRUE(back == src);
  const Dib grey = src.Converted(8);
  EXPECT_EQ(grey.Pixel(3, 0), 200u);
  const Dib mono = src.Converted(1);
  // Red falls below the black and white threshold and the light grey above it.
  const uint32_t expectMono[4] = {0, 1, 0, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(mono.Pixel(x, 0), expectMono[x]) << x;
  const Dib c565 = src.Converted(16), c555 = src.Converted(15);
  EXPECT_EQ(c565.PixelColor(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(c565.Pixel(2, 0), 0xF800u);
  EXPECT_EQ(c555.Pixel(1, 0), 0x7FFFu);
  Dib c444(1, 1, 16);
  c444.SetMasks(0xF00, 0x0F0, 0x00F);
  // Four-bit channels scale to the full range: 0xF gives 255, 8 gives 8 * 17 = 136.
  c444.SetPixel(0, 0, 0xF80);
  EXPECT_EQ(c444.PixelColor(0, 0), RGB(255, 136, 0));
}

TEST(GdiDib, QtViewsShareTheMemory) {
  for (int bits : {1, 8, 15, 16, 24, 32}) {
    Dib d(5, 3, bits);
    QImage view = vn::DibView(d);
    ASSERT_FALSE(view.isNull()) << bits;
    EXPECT_EQ(view.constBits(), d.Bits());
    // Written after the view was made, so a copy would still show the old pixel.
    d.SetPixel(4, 2, d.ColorToValue(RGB(255, 255, 255)));
    EXPECT_EQ(view.pixel(4, 2), qRgb(255, 255, 255)) << bits;
  }
  Dib four(5, 3, 4), up(5, 3, 24, false);
  EXPECT_TRUE(vn::DibView(four).isNull());
  EXPECT_TRUE(vn::DibView(up).isNull());
  four.SetPixel(1, 1, 12);  // stock blue
  EXPECT_EQ(vn::DibToImage(four).pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_TRUE(vn::DibFromImage(vn::DibToImage(four)) == four.Converted(24));
}
