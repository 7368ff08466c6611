/*
 * Writes small image packs to a temporary folder, opens them through the handle-based PCD calls
 * and checks the status codes, sizes and pixels that come back. A test opens a pack with Opened,
 * sets resolution, transform or format on the handle, then Load decodes it and copies the packed
 * DIB into a Dib, which finds pixels from the header fields. Settings stay with the handle between
 * loads, so later checks in a test depend on what earlier ones set.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/devices/pcd_library.h"
#include "platform/pcd_test_file.h"

namespace {

using vn::test::Ycc;

// Makes the folder but not the file, so the name used for the open error must be one that no test
// writes.
AnsiString TempName(const char* name) {
  const char* tmp = getenv("TMPDIR");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "pcd-library";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// The top byte is widened before its shift because p[3] promotes to int, which cannot hold 0x80 <<
// 24.
uint32_t LE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A loaded packed DIB, read back.
struct Dib {
  std::vector<uint8_t> bytes;
  int Width() const { return int(LE32(&bytes[4])); }
  int Height() const { return int(LE32(&bytes[8])); }
  int Bits() const { return bytes[14]; }
  uint32_t ClrUsed() const { return LE32(&bytes[32]); }
  // The pixels follow the 40-byte header and 4 bytes per palette entry. A zero colour count means
  // a full table at 8 bits, so grey starts at 40 + 1024 = 1064, a 216-colour image at 904 and a
  // 24-bit one at 40.
  size_t BitsAt() const {
    const uint32_t colors = ClrUsed() ? ClrUsed() : Bits() == 8 ? 256 : 0;
    return 40 + colors * 4;
  }
  // Takes y from the top although the rows are stored bottom-up, each padded to 4 bytes. In a 192
  // x 128 picture at 24 bits the stride is 576, and row 0 starts 127 * 576 bytes into the pixels.
  const uint8_t* Pixel(int x, int y) const {
    const size_t stride = (size_t(Width()) * size_t(Bits()) / 8 + 3) & ~size_t(3);
    return &bytes[BitsAt() + size_t(Height() - 1 - y) * stride + size_t(x) * size_t(Bits()) / 8];
  }
  // R, G, B of a 24-bit pixel.
  std::array<int, 3> Rgb(int x, int y) const {
    const uint8_t* p = Pixel(x, y);
    return {p[2], p[1], p[0]};
  }
};

// Copies the block before freeing it, so the Dib outlives the library's memory. Without a block
// the result has no bytes, and the pixel and header readers must not be called on it.
Dib Load(uint32_t h) {
  HPCDBITMAP block = nullptr;
  EXPECT_EQ(PCDloadImage(h, 0, &block), PCD_OK);
  Dib d;
  if (!block) return d;
  const uint8_t* p = PCDlockBitmap(block);
  d.bytes.assign(p, p + PCDbitmapSize(block));
  EXPECT_EQ(PCDfreeBitmap(block), PCD_OK);
  return d;
}

// Keeps the open status for the test to check and closes the handle at scope end. A handle left at
// 0 is not closed.
struct Opened {
  explicit Opened(const AnsiString& name) { status = PCDopen(name, &handle); }
  ~Opened() {
    if (handle) PCDclose(handle);
  }
  uint32_t handle = 0;
  int16_t status = 0;
};

TEST(PcdLibrary, OpensImagePacksAndReportsTheirBaseResolutions) {
  const Ycc grey{100, 156, 137};
  auto flat = [grey](int, int, int, int) { return grey; };
  const AnsiString small = TempName("small.pcd"), full = TempName("full.pcd"), junk = TempName("junk.pcd");
  vn::test::WritePcdFile(small, PCD_BASE_16, 0, flat);
  vn::test::WritePcdFile(full, PCD_BASE, 0, flat);
  {
    TFileStream f(junk, fmCreate);
    std::string text(70000, 'x');
    f.WriteBuffer(text.data(), int(text.size()));
  }
  struct Case {
    AnsiString file;
    int16_t status;
    uint32_t mask;
    int16_t resolution;
  } cases[] = {
      {small, PCD_OK, 1u << PCD_BASE_16, PCD_BASE_16},
      {full, PCD_OK, 1u << PCD_BASE_16 | 1u << PCD_BASE_4 | 1u << PCD_BASE, PCD_BASE_16},
      {junk, PCD_ERR_NOT_PCD, 0, 0},
      {TempName("missing.pcd"), PCD_ERR_OPEN, 0, 0},
  };
  for (const Case& c : cases) {
    Opened o(c.file);
    EXPECT_EQ(o.status, c.status) << c.file;
    if (o.status != PCD_OK) {
      EXPECT_EQ(o.handle, 0u);
      continue;
    }
    uint32_t mask = 0;
    EXPECT_EQ(PCDgetCount(o.handle, &mask, nullptr), PCD_OK);
    EXPECT_EQ(mask, c.mask);
    int16_t r = 0;
    EXPECT_EQ(PCDgetResolution(o.handle, &r), PCD_OK);
    EXPECT_EQ(r, c.resolution);
    // Neither pack holds this resolution, and asking for it must fail rather than fall back to a
    // smaller one.
    EXPECT_EQ(PCDsetResolution(o.handle, PCD_4BASE), PCD_ERR_RESOLUTION);
  }

  // Each base resolution decodes at its size; the picture stays in step.
  Opened o(full);
  for (int r : {PCD_BASE_16, PCD_BASE_4, PCD_BASE}) {
    ASSERT_EQ(PCDsetResolution(o.handle, int16_t(r)), PCD_OK);
    const Dib d = Load(o.handle);
    EXPECT_EQ(d.Width(), vn::devices::pcd::kBaseWidths[r]);
    EXPECT_EQ(d.Height(), vn::devices::pcd::kBaseHeights[r]);
    EXPECT_EQ(d.Bits(), 24);
    // The last pixel is the one to check: a decoder that lost its place among the Y, C1 and C2
    // rows would no longer give neutral grey there.
    EXPECT_EQ(d.Rgb(d.Width() - 1, d.Height() - 1), (std::array<int, 3>{136, 136, 136}));
  }
  EXPECT_EQ(PCDclose(o.handle), PCD_OK);
  EXPECT_EQ(PCDclose(o.handle), PCD_ERR_HANDLE);
  HPCDBITMAP block = nullptr;
  EXPECT_EQ(PCDloadImage(o.handle, 0, &block), PCD_ERR_HANDLE);
  // Already closed above, so the destructor must not close it again.
  o.handle = 0;
}

// The rows vary one component at a time: C1 up by 44 lifts blue from 136 to 233 and lowers green
// to 117, while C2 up by 43 lifts red to 214 and lowers green to 96.
TEST(PcdLibrary, ConvertsYccToRgb) {
  struct Case {
    Ycc ycc;
    std::array<int, 3> rgb;
  } cases[] = {
      {{0, 156, 137}, {0, 0, 0}},         {{188, 156, 137}, {255, 255, 255}},  // 255.4 is held at 255
      {{100, 156, 137}, {136, 136, 136}}, {{100, 200, 137}, {136, 117, 233}},
      {{100, 156, 180}, {214, 96, 136}},  {{100, 0, 255}, {255, 94, 0}},  // held at both ends
  };
  const int n = int(std::size(cases));
  // Case i fills the columns 2i and 2i + 1.
  vn::test::WritePcdFile(TempName("colours.pcd"), PCD_BASE_16, 0, [&](int x, int, int, int) {
    return x / 2 < n ? cases[x / 2].ycc : Ycc{0, 156, 137};
  });
  Opened o(TempName("colours.pcd"));
  ASSERT_EQ(o.status, PCD_OK);
  const Dib d = Load(o.handle);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(d.Rgb(2 * i, 0), cases[i].rgb) << i;
    // The odd column and odd row take their chroma from the block's top-left pixel, so blending it
    // with the neighbouring block would show here.
    EXPECT_EQ(d.Rgb(2 * i + 1, 127), cases[i].rgb) << i;
  }
}

TEST(PcdLibrary, TransformsFormatsAndTheStoredOrientation) {
  // White on the left eighth, black elsewhere: a mark that shows turns and flips.
  auto marked = [](int x, int y, int w, int h) {
    // At 192 x 128 the mark is 24 x 64 pixels. It stops at half height so that a vertical flip
    // moves it too.
    const bool mark = x < w / 8 && y < h / 2;
    return mark ? Ycc{188, 156, 137} : Ycc{0, 156, 137};
  };
  const AnsiString name = TempName("marked.pcd");
  vn::test::WritePcdFile(name, PCD_BASE_16, 0, marked);
  Opened o(name);
  ASSERT_EQ(o.status, PCD_OK);
  // Where the white corner of the 192 x 128 picture lands.
  struct Case {
    int16_t transform;
    int w, h, x, y;
  } cases[] = {
      {0, 192, 128, 0, 0},     {PCD_TRANSFORM_VFLIP, 192, 128, 0, 127}, {PCD_TRANSFORM_HFLIP, 192, 128, 191, 0},
      {3, 192, 128, 191, 127},  // 180
      {4, 128, 192, 0, 191},    // 270 clockwise: the top-left corner goes to the bottom-left
      {7, 128, 192, 127, 0},    // 90 clockwise: to the top-right
  };
  for (const Case& c : cases) {
    ASSERT_EQ(PCDsetTransform(o.handle, c.transform), PCD_OK);
    const Dib d = Load(o.handle);
    EXPECT_EQ(d.Width(), c.w) << c.transform;
    EXPECT_EQ(d.Height(), c.h) << c.transform;
    EXPECT_EQ(d.Rgb(c.x, c.y)[0], 255) << c.transform;
    // The opposite corner must be black, or an all-white picture would pass.
    EXPECT_EQ(d.Rgb(c.w - 1 - c.x, c.h - 1 - c.y)[0], 0) << c.transform;
  }
  EXPECT_EQ(PCDsetTransform(o.handle, 8), PCD_ERR_PARAM);

  // The last case left a quarter turn set; without this reset the picture would be 128 wide and
  // column 191 outside it.
  ASSERT_EQ(PCDsetTransform(o.handle, 0), PCD_OK);
  ASSERT_EQ(PCDsetFormat(o.handle, PCD_FORMAT_GREY8), PCD_OK);
  Dib grey = Load(o.handle);
  EXPECT_EQ(grey.Bits(), 8);
  EXPECT_EQ(grey.ClrUsed(), 0u);
  EXPECT_EQ(*grey.Pixel(0, 0), 255);
  EXPECT_EQ(*grey.Pixel(191, 127), 0);
  EXPECT_EQ(grey.bytes[40 + 200 * 4], 200);  // the table is the greys
  ASSERT_EQ(PCDsetFormat(o.handle, PCD_FORMAT_PALETTE8), PCD_OK);
  Dib cube = Load(o.handle);
  EXPECT_EQ(cube.Bits(), 8);
  EXPECT_EQ(cube.ClrUsed(), 216u);
  // The 216 colours are 6 levels each of red, green and blue, which puts black at index 0 and
  // white at 215.
  EXPECT_EQ(*cube.Pixel(0, 0), 215);  // white
  EXPECT_EQ(*cube.Pixel(191, 127), 0);
  EXPECT_EQ(PCDsetFormat(o.handle, 12), PCD_ERR_PARAM);
  int16_t format = 0;
  EXPECT_EQ(PCDgetFormat(o.handle, &format), PCD_OK);
  EXPECT_EQ(format, PCD_FORMAT_PALETTE8);

  // The pack's orientation gives the transform that shows it upright.
  const int16_t upright[4] = {0, 4, 3, 7};
  for (uint8_t turns = 0; turns < 4; ++turns) {
    // The high bits are set to show that only the low two choose the orientation.
    vn::test::WritePcdFile(name, PCD_BASE_16, uint8_t(0xF0 | turns), marked);
    Opened turned(name);
    int16_t t = -1;
    EXPECT_EQ(PCDgetTransform(turned.handle, &t), PCD_OK);
    EXPECT_EQ(t, upright[turns]);
  }
}

TEST(PcdLibrary, ACutPackIsReportedNotDecoded) {
  const AnsiString name = TempName("cut.pcd");
  vn::test::WritePcdFile(name, PCD_BASE_4, 0, [](int, int, int, int) { return Ycc{50, 156, 137}; });
  Opened o(name);
  ASSERT_EQ(o.status, PCD_OK);
  ASSERT_EQ(PCDsetResolution(o.handle, PCD_BASE_4), PCD_OK);
  // Cut after the open, so the handle already accepts this resolution and the fault can only
  // appear when the planes are read. Only 100 bytes of them remain.
  std::filesystem::resize_file(std::string(name), vn::devices::pcd::kBaseOffsets[PCD_BASE_4] + 100);
  HPCDBITMAP block = nullptr;
  EXPECT_EQ(PCDloadImage(o.handle, 0, &block), PCD_ERR_READ);
  EXPECT_EQ(block, nullptr);
}

}  // namespace
