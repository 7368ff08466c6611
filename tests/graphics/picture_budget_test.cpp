// Pictures that claim more than their data hold, or more pixels than the
// budget allows: every decoder refuses them when they are loaded.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "base/zlib_container.h"
#include "graphics/bitmap_rotation.h"
#include "graphics/image_filters.h"
#include "graphics/formats/safe_bitmap.h"
#include "jpeg_writer.h"
#include "picture_test_data.h"
#include "platform/gdi/picture_budget.h"

namespace {

vn::test::InitPictureFormats init;

std::string BigEndian32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  return BigEndian32(uint32_t(data.size())) + body + BigEndian32(crc);
}

// An 8-bit RGB PNG whose header claims w x h, followed by the IDAT given.
std::string PngClaiming(uint32_t w, uint32_t h, const std::string& idat, bool interlaced = false) {
  const std::string ihdr = BigEndian32(w) + BigEndian32(h) + std::string("\x08\x02\x00\x00", 4) + char(interlaced);
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat);
}

// A real JPEG whose frame header is made to claim w x h.
std::string JpegClaiming(int w, int h, const vn::Dib& picture, int quality = 50) {
  return vn::test::Claiming(vn::test::JpegOf(picture, quality), w, h);
}

std::string BmpClaiming(int w, int h) {
  TMemoryStream s;
  vn::graphics::WriteBmp(vn::test::Gradient(4, 4), s);
  std::string data(static_cast<const char*>(s.Memory()), size_t(s.Size()));
  for (int i = 0; i < 4; ++i) {
    data[18 + i] = char(w >> (8 * i));
    data[22 + i] = char(h >> (8 * i));
  }
  return data;
}

std::string Packed(const std::string& data) {
  TStringStream src(data), dst;
  ZLIBCompressStream(src, dst, 3);
  return dst.DataString();
}

struct Budget {
  explicit Budget(int64_t pixels) { vn::SetPictureBudget(pixels); }
  ~Budget() { vn::SetPictureBudget(0); }
};

template <class T>
void Load(const std::string& data) {
  T graphic;
  TStringStream in(data);
  graphic.LoadFromStream(in);
}

TEST(PictureBudget, TinyFilesClaimingHugeSizesAreRefusedWhenLoaded) {
  const std::string idat = std::string("\x78\x9C", 2) + std::string(22, '\0');
  const std::string png = PngClaiming(20000, 20000, idat);
  ASSERT_EQ(png.size(), 69u);
  vn::test::JpegSpec tiny;
  tiny.Optimize = true;
  std::string jpeg = vn::test::Claiming(vn::test::WriteJpeg(tiny), 20000, 20000);
  ASSERT_LE(jpeg.size(), 411u);
  jpeg.resize(411, '\0');
  vn::test::JpegSpec progressive;
  progressive.Progressive = true;
  progressive.Width = progressive.Height = 64;
  const char* budget = "Picture too large";
  const char* cut = "the data end before the picture does";
  struct Case {
    const char* name;
    std::string data;
    void (*load)(const std::string&);
    const char* why;
  } cases[] = {
      {"69-byte PNG of 20000 x 20000", png, Load<TPNGImage>, budget},
      {"interlaced PNG of 20000 x 20000", PngClaiming(20000, 20000, idat, true), Load<TPNGImage>, budget},
      {"PNG of 15000 x 15000, inside the budget", PngClaiming(15000, 15000, idat), Load<TPNGImage>, cut},
      {"411-byte JPEG of 20000 x 20000", jpeg, Load<TSafetyJPEGImage>, budget},
      {"JPEG of 30000 x 30000", JpegClaiming(30000, 30000, vn::test::Gradient(64, 64)), Load<TSafetyJPEGImage>,
       budget},
      {"JPEG of 15000 x 15000, inside the budget", JpegClaiming(15000, 15000, vn::test::Gradient(64, 64)),
       Load<TSafetyJPEGImage>, cut},
      {"JPEG of 16000 x 15000 read as plain data", JpegClaiming(16000, 15000, vn::test::Gradient(8, 8)),
       Load<TJPEGImage>, cut},
      {"progressive JPEG of 15000 x 15000", vn::test::Claiming(vn::test::WriteJpeg(progressive), 15000, 15000),
       Load<TSafetyJPEGImage>, cut},
      {"BMP of 20000 x 20000", BmpClaiming(20000, 20000), Load<TSafetyBitmap>, budget},
      {"packed BMP of 20000 x 20000", Packed(BmpClaiming(20000, 20000)), Load<TSafetyBitmap>, budget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.load(c.data);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.why), std::string::npos) << e.Message();
    }
  }
  // The stored form of a document refuses them the same way.
  TMemoryStream stored;
  const std::string cls = "TJPEGImage";
  const uint32_t size = uint32_t(jpeg.size());
  stored.WriteBuffer(std::string(1, char(cls.size())).data(), 1);
  stored.WriteBuffer(cls.data(), int32_t(cls.size()));
  stored.WriteBuffer(&size, 4);
  stored.WriteBuffer(jpeg.data(), int32_t(jpeg.size()));
  stored.SetPosition(0);
  TPicture picture;
  EXPECT_THROW(ReadPictureData(picture, stored), EInvalidGraphic);
  EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST(PictureBudget, TheBudgetIsOneSettingForEveryDecoder) {
  const vn::Dib small = vn::test::Gradient(30, 30), large = vn::test::Gradient(40, 40);
  auto bmp = [](const vn::Dib& d) {
    TMemoryStream s;
    vn::graphics::WriteBmp(d, s);
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
  };
  Budget budget(1000);
  EXPECT_NO_THROW(Load<TPNGImage>(vn::test::PngOf(small, false)));
  EXPECT_THROW(Load<TPNGImage>(vn::test::PngOf(large, false)), EInvalidGraphic);
  EXPECT_NO_THROW(Load<TSafetyJPEGImage>(vn::test::JpegOf(small)));
  EXPECT_THROW(Load<TSafetyJPEGImage>(vn::test::JpegOf(large)), EInvalidGraphic);
  EXPECT_NO_THROW(Load<TSafetyBitmap>(bmp(small)));
  EXPECT_THROW(Load<TSafetyBitmap>(bmp(large)), EInvalidGraphic);
  EXPECT_THROW(Load<TSafetyBitmap>(Packed(bmp(large))), EInvalidGraphic);
  // The clipboard's DIB is the same reader without the file header.
  const std::string dib = bmp(large).substr(14);
  TSafetyBitmap pasted;
  EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_DIB, dib.data(), dib.size()), EInvalidGraphic);
}

// Effects make pictures too: a clip or a turn out of a document keeps to the
// same budget.
TEST(PictureBudget, EffectsKeepToTheBudget) {
  Budget budget(10000);
  TPicture source;
  source.Bitmap().SetPixelFormat(pf24bit);
  source.Bitmap().SetSize(10, 10);
  TClipFilter clip;
  TRect result;
  TPicture dest;
  clip.SetClipRect({0, 0, 100, 100});
  EXPECT_NO_THROW(clip.Apply(&source, &dest, result));
  EXPECT_EQ(dest.Width(), 100);
  clip.SetClipRect({0, 0, 101, 100});
  EXPECT_THROW(clip.Apply(&source, &dest, result), EInvalidGraphic);
  TBitmap turned;
  EXPECT_NO_THROW(RotateBitmap(source.Bitmap(), turned, 0, {100, 100}, clWhite));
  EXPECT_THROW(RotateBitmap(source.Bitmap(), turned, 45, {100, 100}, clWhite), EInvalidGraphic);
}

// In the child of a death test: Body with an address space that may grow by
// Limit bytes at most; exit code 0 when it finished without running out.
template <class F>
[[noreturn]] void RunLimited(size_t Limit, F& Body) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t now = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
  rlimit l;
  l.rlim_cur = l.rlim_max = now + Limit;
  setrlimit(RLIMIT_AS, &l);
  try {
    Body();
  } catch (const std::bad_alloc&) {
    std::fputs("out of memory\n", stderr);
    std::_Exit(1);
  }
  std::_Exit(0);
}

template <class F>
void WithinMemory(size_t Limit, F Body) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  (void)Limit;
  (void)Body;
  GTEST_SKIP() << "the sanitizers reserve memory of their own";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunLimited(Limit, Body), ::testing::ExitedWithCode(0), "");
#endif
}

// Pictures inside the budget whose data end after a few rows: decoding takes
// memory for the rows delivered, not for the whole claim (432 MB each here).
TEST(PictureBudget, ATruncatedPictureCostsWhatItsDataHold) {
  // Rows of random pixels, so that the data are as large as the rows they
  // hold and the claim passes every test of the header.
  vn::Dib noise(12000, 64, 24);
  uint32_t seed = 1;
  for (int y = 0; y < noise.Height(); ++y)
    for (int x = 0; x < noise.Stride(); ++x)
      noise.ScanLine(y)[x] = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
  std::string jpeg = JpegClaiming(12000, 12000, noise, 95);
  jpeg.resize(jpeg.size() - 2);  // no end marker: the data simply end
  std::string rows;
  for (int y = 0; y < noise.Height(); ++y)
    rows += '\0' + std::string(reinterpret_cast<const char*>(noise.ScanLine(y)), size_t(noise.Stride()));
  TStringStream raw(rows), zipped;
  ZLIBCompressStream(raw, zipped, 0);
  const std::string png = PngClaiming(12000, 12000, zipped.DataString().substr(17));
  ASSERT_GT(png.size() * 1032, size_t(12000) * 12000 * 3) << "the data could hold the picture";

  WithinMemory(200u << 20, [&] {
    // The data could hold the picture: it loads, and fails when decoded.
    TSafetyJPEGImage j;
    TStringStream in(jpeg);
    j.LoadFromStream(in);
    EXPECT_THROW(j.DIBNeeded(), EInvalidGraphic);
    EXPECT_THROW(Load<TPNGImage>(png), EInvalidGraphic);
    if (::testing::Test::HasFailure()) std::_Exit(2);
  });
}

}  // namespace
