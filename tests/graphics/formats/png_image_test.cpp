/*
 * Feeds TPNGImage with PNG data built in memory and checks pixels, depth and alpha after loading,
 * the bytes after saving, and the exception for damaged input. MakePng has libpng write through
 * Append into a string, which the tests then wrap in a stream, sometimes after altering bytes.
 * Expected values thus follow from samples written in the test itself, with no image files needed.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <vector>

#include "graphics/picture_test_data.h"

namespace {

vn::test::InitPictureFormats init;

void Append(png_structp png, png_bytep data, png_size_t n) {
  // libpng delivers the file in several pieces, so each is appended. The explicit length matters
  // because the data contains zero bytes.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

// A 3 x 2 PNG of the colour type and depth, samples given per row; a palette
// of three entries (the second 50 % transparent) and a tRNS key where asked.
std::string MakePng(int type, int depth, const std::vector<std::vector<uint8_t>>& rows, bool trns = false,
                    bool interlace = false) {
  std::string out;
  // With null handlers and no setjmp, a libpng error here would abort the whole test program, so
  // callers must pass a valid type and depth.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, 3, 2, depth, type, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Two values for three entries: by the PNG standard, the entry left out is fully opaque.
  png_byte alpha[2] = {255, 128};
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, pal, 3);
  if (trns && type == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alpha, 2, nullptr);
  png_color_16 key{};
  // Gray 0 becomes the transparent colour, so in the gray-key case the sample 9 beside it stays
  // opaque with alpha 255.
  key.gray = 0;
  if (trns && type == PNG_COLOR_TYPE_GRAY) png_set_tRNS(png, info, nullptr, 0, &key);
  // Writes the chunks that precede the image data, so palette and transparency must be set by now.
  png_write_info(png, info);
  std::vector<std::vector<uint8_t>> copy = rows;
  std::vector<png_bytep> ptrs;
  // libpng takes non-const row pointers, hence the copy. It reads as many bytes as width, type and
  // depth demand, so a row must be long enough: 18 bytes for three 16-bit RGB pixels.
  for (auto& r : copy) ptrs.push_back(r.data());
  png_write_image(png, ptrs.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PNGImage, ReadsEveryColourTypeAndDepth) {
  struct Case {
    const char* name;
    std::string data;
    int bits;
    // Samples below 8 bits are packed from the high bit and scaled up: 0x1B at 2 bits holds 0, 1,
    // 2, 3, and 1 becomes 255 / 3 = 85. Of 16-bit samples the high byte remains, so 0xABCD gives
    // 0xAB.
    COLORREF px0, px1;  // pixels (0,0) and (1,0)
    int alpha1;         // alpha of pixel (1,0), -1 without alpha
  } cases[] = {
      {"gray1", MakePng(PNG_COLOR_TYPE_GRAY, 1, {{0x40}, {0}}), 24, RGB(0, 0, 0), RGB(255, 255, 255), -1},
      {"gray2", MakePng(PNG_COLOR_TYPE_GRAY, 2, {{0x1B}, {0}}), 24, RGB(0, 0, 0), RGB(85, 85, 85), -1},
      {"gray4", MakePng(PNG_COLOR_TYPE_GRAY, 4, {{0x0F, 0}, {0, 0}}), 24, RGB(0, 0, 0), RGB(255, 255, 255), -1},
      {"gray8", MakePng(PNG_COLOR_TYPE_GRAY, 8, {{10, 200, 0}, {0, 0, 0}}), 24, RGB(10, 10, 10),
       RGB(200, 200, 200), -1},
      {"gray16", MakePng(PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xAB, 0xCD, 0, 0}, {0, 0, 0, 0, 0, 0}}), 24,
       RGB(0x12, 0x12, 0x12), RGB(0xAB, 0xAB, 0xAB), -1},
      {"gray-key", MakePng(PNG_COLOR_TYPE_GRAY, 8, {{0, 9, 0}, {0, 0, 0}}, true), 32, RGB(0, 0, 0), RGB(9, 9, 9),
       255},
      {"gray-alpha", MakePng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{50, 255, 60, 70, 0, 0}, {0, 0, 0, 0, 0, 0}}), 32,
       RGB(50, 50, 50), RGB(60, 60, 60), 70},
      {"palette", MakePng(PNG_COLOR_TYPE_PALETTE, 8, {{2, 1, 0}, {0, 0, 0}}), 24, RGB(0, 0, 255), RGB(0, 255, 0),
       -1},
      {"palette4-trns", MakePng(PNG_COLOR_TYPE_PALETTE, 4, {{0x21, 0x00}, {0, 0}}, true), 32, RGB(0, 0, 255),
       RGB(0, 255, 0), 128},
      {"rgb8", MakePng(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 0, 0, 0}, std::vector<uint8_t>(9)}), 24,
       RGB(1, 2, 3), RGB(4, 5, 6), -1},
      {"rgb16",
       MakePng(PNG_COLOR_TYPE_RGB, 16,
               {{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(18)}),
       24, RGB(1, 2, 3), RGB(4, 5, 6), -1},
      {"rgba",
       MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 255, 4, 5, 6, 7, 0, 0, 0, 0}, std::vector<uint8_t>(12)}),
       32, RGB(1, 2, 3), RGB(4, 5, 6), 7},
      {"rgba-interlaced",
       MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 255, 4, 5, 6, 7, 0, 0, 0, 0}, std::vector<uint8_t>(12)},
               false, true),
       32, RGB(1, 2, 3), RGB(4, 5, 6), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGImage p;
    // The extra text shows whether the reader consumes bytes that belong to whatever follows in
    // the stream.
    TStringStream in(c.data + "behind");
    p.LoadFromStream(in);
    EXPECT_EQ(in.Position(), int64_t(c.data.size()));  // stops at the end chunk
    ASSERT_EQ(p.Width(), 3);
    ASSERT_EQ(p.Height(), 2);
    EXPECT_EQ(p.Image().BitCount(), c.bits);
    EXPECT_EQ(p.HasAlpha(), c.alpha1 >= 0);
    EXPECT_EQ(p.Image().PixelColor(0, 0), c.px0);
    EXPECT_EQ(p.Image().PixelColor(1, 0), c.px1);
    if (c.alpha1 >= 0) {
      EXPECT_EQ(p.Image().ScanLine(0)[4 + 3], c.alpha1);
    }
  }
}

TEST(PNGImage, WritesWhatItReadsWithTheAlpha) {
  vn::Dib d = vn::test::Gradient(5, 4, 32);
  // Row 1 gets the alpha values 0, 60, 120, 180 and 240, so a lost or constant alpha would be
  // noticed.
  for (int x = 0; x < 5; ++x) d.ScanLine(1)[x * 4 + 3] = uint8_t(x * 60);
  for (bool alpha : {false, true}) {
    const std::string data = vn::test::PngOf(d, alpha);
    TPNGImage p;
    TStringStream in(data);
    p.LoadFromStream(in);
    EXPECT_EQ(p.HasAlpha(), alpha);
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(p.Image().PixelColor(x, 1), d.PixelColor(x, 1));
      if (alpha) {
        EXPECT_EQ(p.Image().ScanLine(1)[x * 4 + 3], x * 60);
      }
    }
    TStringStream out;
    p.SaveToStream(out);
    // Identical bytes require the saving code to use the same compression and filter choices as
    // PngOf, not merely to keep the pixels.
    EXPECT_EQ(out.DataString(), data);
  }
}

TEST(PNGImage, DamagedFilesRaiseThePictureError) {
  const std::string good =
      MakePng(PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, std::vector<uint8_t>(9, 7)});
  std::string badCrc = good;
  // The signature takes 8 bytes, the chunk's length and type 8 and its data 13, so byte 29 is the
  // first of the CRC.
  badCrc[8 + 8 + 13] ^= 1;  // the header chunk's CRC
  std::string huge = good;
  // The width is stored big-endian from byte 16, so this turns 3 into 0x7F000003.
  huge[16] = char(0x7F);  // width far beyond any limit
  std::string badData = good;
  const size_t idat = badData.find("IDAT");
  // Skips the four letters of the type and ruins the start of the compressed stream, while the
  // chunk's length and type stay readable.
  for (size_t i = idat + 4; i < idat + 12; ++i) badData[i] = char(0xEE);
  // The 20-byte piece ends right after the width. Cutting 20 bytes from the end removes the
  // 12-byte end chunk, the CRC of the image data and its last 4 bytes.
  const std::string cases[] = {
      "",      "\x89PNG\r\n\x1A\n", good.substr(0, 20), good.substr(0, good.size() - 20), badCrc, huge,
      badData, "GIF89a not a png",
  };
  for (const std::string& data : cases) {
    TPNGImage p;
    TStringStream in(data);
    EXPECT_THROW(p.LoadFromStream(in), EInvalidGraphic);
  }
}

}  // namespace
