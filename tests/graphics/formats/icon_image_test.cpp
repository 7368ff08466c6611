/*
 * Builds icon files in memory and checks how they are decoded, chosen by size, drawn and refused.
 * Image describes a square picture with two colours and a transparent 2 x 2 corner, IcoFile turns
 * such pictures into a file, and IconOf loads it. The tests then read single pixels of the colours
 * and the mask, or of a bitmap drawn over a lime ground, where the corner must let the ground
 * through.
 */
#include <gtest/gtest.h>

#include "graphics/formats/stored_pictures.h"
#include "graphics/picture_files.h"
#include "graphics/icon_test_data.h"
#include "graphics/picture_test_data.h"

namespace {

using vn::test::IcoFile;
using vn::test::IcoImage;

vn::test::InitPictureFormats init;

// The stream is gone when this returns, so later DecodeImage calls work from what the icon holds
// itself.
std::unique_ptr<TIcon> IconOf(const std::string& Bytes) {
  auto icon = std::make_unique<TIcon>();
  TStringStream s(Bytes);
  icon->LoadFromStream(s);
  return icon;
}

// 8 x 8: the top-left 2 x 2 transparent, the left half the first colour,
// the right half the second.
IcoImage Image(int Bits, uint32_t Left, uint32_t Right, int Side = 8) {
  IcoImage im;
  im.W = im.H = Side;
  im.Bits = Bits;
  if (Bits <= 8) {
    im.Palette = {Left, Right};
    im.Pixel = [Side](int x, int) { return x < Side / 2 ? 0u : 1u; };
  } else {
    // Colour values are 0xRRGGBB. At 32 bits the top byte is alpha, so visible pixels get 0xFF
    // there and the corner becomes 0 altogether. The lambdas capture by value because they outlive
    // this call inside the returned description.
    const uint32_t a = Bits == 32 ? 0xFF000000u : 0;
    im.Pixel = [=](int x, int y) { return x < 2 && y < 2 && Bits == 32 ? 0u : (x < Side / 2 ? Left : Right) | a; };
  }
  im.Clear = [](int x, int y) { return x < 2 && y < 2; };
  return im;
}

TEST(Icon, EveryDepthDecodesWithItsMask) {
  vn::Dib gradient = vn::test::Gradient(8, 8);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      gradient.SetPixel(x, y, gradient.ColorToValue(x < 4 ? RGB(0xCC, 0x22, 0x11) : RGB(0x11, 0x22, 0xCC)));
  vn::Dib withAlpha = gradient.Converted(32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) withAlpha.SetPixel(x, y, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (!(x < 2 && y < 2)) withAlpha.SetPixel(x, y, withAlpha.Pixel(x, y) | 0xFF000000u);
  IcoImage png;
  png.W = png.H = 8;
  png.Bits = 32;
  png.Png = vn::test::PngOf(withAlpha, true);
  IcoImage alphaOnly = Image(32, 0xCC2211, 0x1122CC);
  // Without a mask in the file, the transparent corner can come only from the zero alpha.
  alphaOnly.WithMask = false;
  struct Case {
    const char* what;
    IcoImage image;
  } cases[] = {
      {"1 bit", Image(1, 0xCC2211, 0x1122CC)},
      {"4 bits", Image(4, 0xCC2211, 0x1122CC)},
      {"8 bits", Image(8, 0xCC2211, 0x1122CC)},
      {"24 bits", Image(24, 0xCC2211, 0x1122CC)},
      {"32 bits with alpha", Image(32, 0xCC2211, 0x1122CC)},
      {"32 bits without a mask", alphaOnly},
      {"PNG", png},
  };
  for (const Case& c : cases) {
    auto icon = IconOf(IcoFile({c.image}));
    EXPECT_EQ(icon->Width(), 8) << c.what;
    vn::Dib colours, mask;
    icon->DecodeImage(0, colours, mask);
    ASSERT_EQ(colours.Width(), 8) << c.what;
    EXPECT_EQ(colours.PixelColor(3, 5), RGB(0xCC, 0x22, 0x11)) << c.what;
    EXPECT_EQ(colours.PixelColor(6, 1), RGB(0x11, 0x22, 0xCC)) << c.what << ": rows run bottom-up in the file";
    // The corner is at the top; a mask read upside down would give (1, 0) the value of (1, 7),
    // which is 0.
    EXPECT_EQ(mask.Pixel(1, 0), 1u) << c.what;
    EXPECT_EQ(mask.Pixel(2, 0), 0u) << c.what;
    EXPECT_EQ(mask.Pixel(5, 7), 0u) << c.what;
  }
}

TEST(Icon, DrawsTheImageThatFitsTransparentWhereTheMaskSays) {
  const std::string bytes = IcoFile({Image(24, 0x0000FF, 0x0000FF, 16), Image(24, 0xFF0000, 0xFF0000, 32)});
  auto icon = IconOf(bytes);
  ASSERT_EQ(icon->ImageCount(), 2);
  EXPECT_EQ(icon->ImageSize(1).cx, 32);
  EXPECT_EQ(icon->BestImage(16, 16), 0);
  // A size between two images takes the next larger one: 20 is served by 32, not by 16.
  EXPECT_EQ(icon->BestImage(20, 20), 1);
  EXPECT_EQ(icon->BestImage(64, 64), 1) << "none is large enough: the largest";
  for (int side : {16, 32}) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(side, side);
    b.Canvas().Brush().SetColor(clLime);
    b.Canvas().FillRect({0, 0, side, side});
    b.Canvas().StretchDraw({0, 0, side, side}, icon.get());
    EXPECT_EQ(b.Canvas().Pixels(0, 0), clLime) << side;
    EXPECT_EQ(b.Canvas().Pixels(side - 1, side - 1), side == 16 ? clBlue : clRed) << side;
  }
  // Through the picture classes, as a file.
  const AnsiString file = vn::test::TempFolder("icon-test") + "two.ico";
  {
    // The block closes the file before it is loaded below.
    TFileStream f(file, fmCreate);
    f.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  }
  TPicture picture;
  ASSERT_TRUE(LoadPictureFile(nullptr, &picture, file));
  ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 16);
}

TEST(Icon, DamagedIconsGiveAnInvalidGraphicError) {
  std::string good = IcoFile({Image(8, 0xCC2211, 0x1122CC)});
  // The icon header takes 6 bytes and its one directory entry 16, so the image starts at 22.
  // Within the entry, 8 is the byte count and 12 the offset; within the image, 4 is the width, 14
  // the depth, 16 the compression and 32 the number of colours.
  auto patched = [&](size_t at, std::string with) {
    std::string b = good;
    b.replace(at, with.size(), with);
    return b;
  };
  const std::string le4 = std::string("\xFF\xFF\xFF\x7F", 4);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no images", std::string("\0\0\1\0\0\0", 6)},
      {"directory cut short", good.substr(0, 12)},
      {"image beyond the data", patched(6 + 12, le4)},
      {"image larger than the data", patched(6 + 8, le4)},
      {"data cut short", good.substr(0, good.size() - 20)},
      {"unknown depth", patched(22 + 14, std::string("\x07\0", 2))},
      {"compressed", patched(22 + 16, std::string("\1\0\0\0", 4))},
      {"huge width", patched(22 + 4, le4)},
      {"colour table beyond the image", patched(22 + 32, std::string("\0\1\0\0", 4))},
  };
  for (const Case& c : cases) {
    // Loading and decoding run together because a fault may show up in either step.
    auto load = [&] {
      auto icon = IconOf(c.bytes);
      vn::Dib colours, mask;
      icon->DecodeImage(0, colours, mask);
    };
    EXPECT_THROW(load(), EInvalidGraphic) << c.what;
  }
}

}  // namespace
