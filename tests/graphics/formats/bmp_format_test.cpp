/*
 * Builds BMP files byte by byte from a description and checks that loading gives the same pixels,
 * palette and depth back, for plain data, data packed in a zlib container and clipboard data
 * without a file header. BuildBmp and ExpectPixels share one formula, RawPixel, so the expected
 * picture is computed, not stored. Other tests check where reading leaves the stream, which error
 * damaged input raises, that written files read back, and that loads can run on several threads
 * together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "base/zlib_container.h"
#include "graphics/formats/safe_bitmap.h"

using vn::graphics::ReadBmp;

namespace {

void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A BMP file image of a given header form, built byte by byte.
struct BmpSpec {
  // The size picks the layout in BuildBmp: 12 gives the short core header with 16-bit sizes, 40
  // the common one, and 52 or more puts the colour masks inside the header.
  uint32_t headerSize = 40;
  int bits = 24;
  uint32_t compression = 0;
  int width = 5, height = 3;  // negative height: top-down
  uint32_t clrUsed = 0;
  int tableEntries = -1;  // -1: as many as announced
  uint32_t masks[3] = {0, 0, 0};
  int gap = 0;  // bytes between the colour table and the pixels
  bool fileHeader = true;
  bool honestOffBits = true;
  int planes = 1;
  std::string rle;  // packed pixels for RLE
};

// Gives the raw value stored for a pixel, cut to the depth: at (2, 1) it is 28 * 0x010203 + 2 =
// 0x1C3856, which 8 bits cut to 0x56. The 32-bit case is split off because shifting a 32-bit value
// by 32 is undefined.
uint32_t RawPixel(const BmpSpec& b, int x, int y) {
  const uint32_t v = uint32_t(x * 7 + y * 13 + 1) * 0x010203u + uint32_t(x * y);
  const int bits = b.bits;
  return bits >= 32 ? v : v & ((1u << bits) - 1);
}

std::string BuildBmp(const BmpSpec& b) {
  const bool core = b.headerSize == 12;
  // Up to 8 bits a zero clrUsed means the full table, 256 colours for 8 bits; above 8 bits it
  // means no table at all.
  const int colors = b.bits <= 8 ? (b.clrUsed ? int(b.clrUsed) : 1 << b.bits) : int(b.clrUsed);
  const int entries = b.tableEntries < 0 ? colors : b.tableEntries;
  std::string info;
  Put32(info, b.headerSize);
  if (core) {
    Put16(info, b.width);
    Put16(info, b.height);
    Put16(info, b.planes);
    Put16(info, b.bits);
  } else {
    Put32(info, uint32_t(b.width));
    Put32(info, uint32_t(b.height));
    Put16(info, b.planes);
    Put16(info, b.bits);
    Put32(info, b.compression);
    Put32(info, b.compression == 1 || b.compression == 2 ? uint32_t(b.rle.size()) : 0);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, b.clrUsed);
    Put32(info, 0);
    if (b.headerSize >= 52)
      for (uint32_t m : b.masks) Put32(info, m);
    info.resize(b.headerSize, '\0');
  }
  // With the 40-byte header the masks stand after the header, before any colour table; in longer
  // headers they have been written already.
  if (b.compression == 3 && b.headerSize == 40)
    for (uint32_t m : b.masks) Put32(info, m);
  for (int i = 0; i < entries; ++i) {
    info += char(i * 3);
    info += char(i * 5);
    info += char(i * 7);
    if (!core) info += '\0';
  }
  info.append(size_t(b.gap), '\x5A');
  std::string pixels = b.rle;
  if (b.rle.empty()) {
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits take 120 bits, so (120 + 31) / 32
    // = 4 words or 16 bytes.
    const int stride = ((b.width * b.bits + 31) / 32) * 4;
    const int h = b.height < 0 ? -b.height : b.height;
    for (int r = 0; r < h; ++r) {
      // RawPixel counts y from the top, so a bottom-up file takes row h - 1 first and a top-down
      // one row 0.
      const int y = b.height < 0 ? r : h - 1 - r;
      std::string row(size_t(stride), '\0');
      for (int x = 0; x < b.width; ++x) {
        const uint32_t v = RawPixel(b, x, y);
        if (b.bits < 8) {
          // The leftmost pixel goes into the highest bits: with 4 bits per pixel, x = 0 is shifted
          // by 4 and x = 1 by 0.
          const int per = 8 / b.bits, shift = 8 - b.bits * (x % per + 1);
          row[x / per] = char(uint8_t(row[x / per]) | uint8_t(v << shift));
        } else {
          for (int k = 0; k < b.bits / 8; ++k) row[x * (b.bits / 8) + k] = char(v >> (8 * k));
        }
      }
      pixels += row;
    }
  }
  if (!b.fileHeader) return info + pixels;
  std::string file = "BM";
  Put32(file, uint32_t(14 + info.size() + pixels.size()));
  Put32(file, 0);
  Put32(file, b.honestOffBits ? uint32_t(14 + info.size()) : 0);
  return file + info + pixels;
}

vn::Dib Load(const std::string& data) {
  TDIB dib;
  TStringStream s(data);
  dib.LoadFromStream(s);
  return dib.Bitmap();
}

std::string Packed(const std::string& data) {
  TStringStream in(data), out;
  ZLIBCompressStream(in, out, 3);
  return out.DataString();
}

// The ASSERT macros leave only this function, so a caller goes on with its next case after a
// failure. The last colour is checked because a table read with the wrong length or entry size
// would miss it: with 20 entries it is 57, 95, 133.
void ExpectPixels(const BmpSpec& b, const vn::Dib& dib, const std::string& name) {
  ASSERT_EQ(dib.Width(), b.width) << name;
  ASSERT_EQ(dib.Height(), b.height < 0 ? -b.height : b.height) << name;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x)
      ASSERT_EQ(dib.Pixel(x, y), RawPixel(b, x, y)) << name << " at " << x << "," << y;
  if (b.bits <= 8) {
    const int entries = b.tableEntries < 0 ? (b.clrUsed ? int(b.clrUsed) : 1 << b.bits) : b.tableEntries;
    ASSERT_EQ(int(dib.ColorTable().size()), entries) << name;
    EXPECT_EQ(dib.ColorTable().back(),
              (RGBQUAD{uint8_t(3 * (entries - 1)), uint8_t(5 * (entries - 1)), uint8_t(7 * (entries - 1)), 0}))
        << name;
  }
}

}  // namespace

TEST(BmpFormat, EveryHeaderFormAndDepthLoads) {
  std::vector<std::pair<std::string, BmpSpec>> cases;
  for (uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u})
    for (int bits : {1, 4, 8, 16, 24, 32}) {
      // The core header is tried with 1, 4, 8 and 24 bits only. It gets no top-down twin either,
      // because its height is an unsigned 16-bit field that cannot be negative.
      if (header == 12 && bits > 8 && bits != 24) continue;
      BmpSpec b;
      b.headerSize = header;
      b.bits = bits;
      cases.emplace_back("header " + std::to_string(header) + " bits " + std::to_string(bits), b);
      if (header != 12) {
        b.height = -b.height;
        cases.emplace_back("top-down header " + std::to_string(header) + " bits " + std::to_string(bits), b);
      }
    }
  BmpSpec shortTable;
  shortTable.bits = 8;
  // Pixels may hold indexes past the table: (1, 0) is 24 with only 20 colours, and the value has
  // to come back unchanged.
  shortTable.clrUsed = 20;
  cases.emplace_back("eight bits, 20 colours", shortTable);
  BmpSpec gap;
  gap.bits = 4;
  gap.gap = 6;
  cases.emplace_back("pixels after a gap", gap);
  BmpSpec fewer = shortTable;
  fewer.clrUsed = 0;
  fewer.tableEntries = 12;  // the offset says the table ends early
  cases.emplace_back("colour table shorter than announced", fewer);
  for (uint32_t header : {40u, 108u}) {
    BmpSpec f;
    f.headerSize = header;
    f.bits = 16;
    f.compression = 3;
    f.masks[0] = 0xF800;
    f.masks[1] = 0x07E0;
    f.masks[2] = 0x001F;
    cases.emplace_back("5-6-5 bit fields, header " + std::to_string(header), f);
    f.bits = 32;
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
    cases.emplace_back("32-bit fields, header " + std::to_string(header), f);
  }
  for (auto& [name, b] : cases) {
    const vn::Dib plain = Load(BuildBmp(b));
    ExpectPixels(b, plain, name);
    // Plain 16-bit files hold 5-5-5 pixels and load as depth 15; only the 5-6-5 masks give depth
    // 16.
    const int expectedDepth = b.bits == 16 ? (b.compression == 3 ? 16 : 15) : b.bits;
    EXPECT_EQ(plain.BitCount(), expectedDepth) << name;
    const vn::Dib packed = Load(Packed(BuildBmp(b)));
    EXPECT_TRUE(packed == plain) << name << " packed";
  }
}

TEST(BmpFormat, OddMasksBecomeTwentyFourBits) {
  BmpSpec b;
  b.bits = 16;
  b.compression = 3;
  b.masks[0] = 0x0F00;
  b.masks[1] = 0x00F0;
  b.masks[2] = 0x000F;
  const vn::Dib dib = Load(BuildBmp(b));
  ASSERT_EQ(dib.BitCount(), 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint32_t v = RawPixel(b, x, y);
      // Multiplying by 17 spreads 4 bits over 8, since 15 * 17 = 255: pixel (1, 0) is 0x1018,
      // which gives red 0, green 17 and blue 136.
      EXPECT_EQ(dib.PixelColor(x, y), RGB(((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17));
    }
  b.bits = 32;
  b.headerSize = 124;
  b.masks[0] = 0xFF;  // red and blue swapped
  b.masks[2] = 0xFF0000;
  b.masks[1] = 0xFF00;
  const vn::Dib swapped = Load(BuildBmp(b));
  ASSERT_EQ(swapped.BitCount(), 24);
  const uint32_t v = RawPixel(b, 2, 1);
  EXPECT_EQ(swapped.PixelColor(2, 1), RGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
}

TEST(BmpFormat, RunLengthDataUnpack) {
  BmpSpec b;
  b.bits = 8;
  b.compression = 1;
  b.width = 4;
  b.height = 2;
  // bottom row: 3 x 9, then end of line; top row: absolute 1 2 3, end of bitmap.
  b.rle = std::string("\x03\x09\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01", 12);
  // The run string needs its explicit length because it holds zero bytes. The file starts with the
  // bottom row, which is y = 1 in the loaded picture; the pixel that no run reaches, (3, 1), stays
  // 0.
  const vn::Dib dib = Load(BuildBmp(b));
  EXPECT_EQ(dib.Pixel(0, 1), 9u);
  EXPECT_EQ(dib.Pixel(2, 1), 9u);
  EXPECT_EQ(dib.Pixel(3, 1), 0u);
  EXPECT_EQ(dib.Pixel(0, 0), 1u);
  EXPECT_EQ(dib.Pixel(2, 0), 3u);
  b.bits = 4;
  b.compression = 2;
  b.rle = std::string("\x05\x12\x00\x00\x00\x01", 6);  // 1 2 1 2 (clipped), end
  const vn::Dib four = Load(BuildBmp(b));
  EXPECT_EQ(four.Pixel(0, 1), 1u);
  EXPECT_EQ(four.Pixel(1, 1), 2u);
  EXPECT_EQ(four.Pixel(3, 1), 2u);
  EXPECT_EQ(four.Pixel(0, 0), 0u);
}

TEST(BmpFormat, ClipboardDibsHaveNoFileHeader) {
  for (int bits : {8, 24}) {
    BmpSpec b;
    b.bits = bits;
    b.fileHeader = false;
    const std::string data = BuildBmp(b);
    TDIB dib;
    dib.LoadFromClipboardDIB(data.data(), data.size());
    ExpectPixels(b, dib.Bitmap(), "clipboard " + std::to_string(bits));
    b.fileHeader = true;
    b.honestOffBits = false;  // a zero offset: the pixels follow the table
    std::string zero = BuildBmp(b);
    ExpectPixels(b, Load(zero), "zero offset " + std::to_string(bits));
    const uint32_t far = uint32_t(zero.size() - 4);  // inside the data, but no room for the pixels
    // Bytes 10 to 13 are the pixel offset, low byte first. An offset with too few bytes behind it
    // is not used; the pixels are then read from right behind the table, as with a zero offset.
    for (int i = 0; i < 4; ++i) zero[10 + i] = char(far >> (8 * i));
    ExpectPixels(b, Load(zero), "offset past the pixels " + std::to_string(bits));
  }
}

TEST(BmpFormat, StreamIsLeftBehindThePixels) {
  BmpSpec b;
  b.bits = 8;
  b.gap = 2;
  const std::string one = BuildBmp(b);
  // The first picture is 14 + 40 + 1024 + 2 + 24 = 1104 bytes, gap included. Reading past its end
  // would spoil the packed picture behind it, and reading past the container would swallow the
  // tail.
  TStringStream s(one + Packed(one) + "tail");
  TDIB dib;
  dib.LoadFromStream(s);
  EXPECT_EQ(s.Position(), int64_t(one.size()));
  dib.LoadFromStream(s);
  ExpectPixels(b, dib.Bitmap(), "second");
  char tail[4];
  ASSERT_EQ(s.Read(tail, 4), 4);
  EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST(BmpFormat, DamagedFilesRaiseThePictureError) {
  auto with = [](std::function<void(BmpSpec&)> change) {
    BmpSpec b;
    change(b);
    return BuildBmp(b);
  };
  // Overwrites bytes at a file position, low byte first. Positions count the 14-byte file header:
  // 14 is the header size, 18 the width, 22 the height and 30 the compression.
  auto patched = [](std::string s, size_t at, uint32_t value, int bytes = 4) {
    std::string le;
    for (int i = 0; i < bytes; ++i) le += char(value >> (8 * i));
    return s.replace(at, size_t(bytes), le);
  };
  const std::string good = with([](BmpSpec&) {});
  std::string badZlib = Packed(good);
  for (size_t i = 20; i < badZlib.size(); i += 3) badZlib[i] = char(badZlib[i] ^ 0x5A);
  struct Case {
    const char* name;
    std::string data;
    bool readError;  // short data: the stream read error
  } cases[] = {
      {"empty", "", false},
      {"not BM", "BX" + good.substr(2), false},
      {"unknown header size", patched(good, 14, 20), false},
      {"seven bits", with([](BmpSpec& b) { b.bits = 7; }), false},
      {"two planes", with([](BmpSpec& b) { b.planes = 2; }), false},
      {"zero width", patched(good, 18, 0), false},
      {"negative width", patched(good, 18, uint32_t(-5)), false},
      {"too wide", patched(good, 18, 20001), false},
      {"zero height", patched(good, 22, 0), false},
      {"most negative height", patched(good, 22, 0x80000000u), false},
      {"too tall", patched(good, 22, uint32_t(-20001)), false},
      {"300 colours", with([](BmpSpec& b) {
         b.bits = 8;
         b.clrUsed = 300;
         b.tableEntries = 0;
       }),
       false},
      {"jpeg compression", patched(good, 30, 4), false},
      {"run lengths of 24 bits", patched(good, 30, 1), false},
      {"bit fields of 24 bits", patched(good, 30, 3), false},
      {"top-down run lengths", with([](BmpSpec& b) {
         b.bits = 8;
         b.compression = 1;
         b.height = -2;
         b.rle = "\0\1";
       }),
       false},
      {"container of garbage", Packed("not a bitmap at all"), false},
      {"damaged container", badZlib, false},
      {"container announcing too much", patched(Packed(good), 13, 0x7FFFFFF0u), false},
      {"cut in the file header", good.substr(0, 9), true},
      {"cut in the info header", good.substr(0, 30), true},
      {"cut in the pixels", good.substr(0, good.size() - 1), true},
      {"large picture, little data", patched(patched(good, 18, 10000), 22, 10000), true},
  };
  // Contents that make no sense raise EInvalidGraphic, plain data that end too soon raise
  // EReadError. The 10000 x 10000 picture passes the size checks and fails only because its
  // 300,000,000 bytes are missing. An exception of another type leaves the loop and fails the
  // test.
  for (const Case& c : cases) {
    try {
      Load(c.data);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(c.readError) << c.name;
      EXPECT_EQ(e.Message(), "ビットマップイメージが不正です"_sj) << c.name;
    } catch (const EReadError&) {
      EXPECT_TRUE(c.readError) << c.name;
    }
  }
}

TEST(BmpFormat, WrittenFilesReadBack) {
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    vn::Dib dib(7, 3, bits, bits % 2 == 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) dib.SetPixel(x, y, (uint32_t(x * 31 + y * 17) * 0x01030507u) & dib.ValueMask());
    TStringStream s;
    vn::graphics::WriteBmp(dib, s);
    s.SetPosition(0);
    const vn::Dib back = ReadBmp(s);
    // Depths 15 and 16 both take two bytes a pixel, so the written header has to tell them apart.
    ASSERT_EQ(back.BitCount(), bits);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(back.Pixel(x, y), dib.Pixel(x, y)) << bits;
    EXPECT_EQ(back.ColorTable(), dib.ColorTable());
  }
}

TEST(BmpFormat, LoadsOnSeveralThreadsAtOnce) {
  BmpSpec b;
  b.bits = 8;
  b.width = 64;
  b.height = 40;
  const std::string packed = Packed(BuildBmp(b));
  const vn::Dib expected = Load(BuildBmp(b));
  // All four elements exist before the first thread starts, as each thread holds a reference into
  // the vector and growing it would move them. No element is shared, and the results are read only
  // after the joins.
  std::vector<vn::Dib> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&packed, &r] {
      for (int i = 0; i < 5; ++i) r = Load(packed);
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_TRUE(r == expected);
}
