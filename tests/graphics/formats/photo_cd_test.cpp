/*
 * Drives TPCDAccess through a table of fake library functions and lets TPCDBitmap load files
 * written to disk. The fakes answer from one global record: a test puts statuses, the resolution
 * mask or a bitmap block there, calls the access object, then reads back what was selected, closed
 * or freed. Because that record outlives a test, the fixture resets it first. The last test goes
 * through the graphic classes instead, from the extension lookup to a round trip in a picture.
 */
#include "graphics/formats/photo_cd.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/api_replacer.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_test_data.h"
#include "platform/gdi/device_caps_import.h"
#include "platform/gdi/picture_budget.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/pcd_test_file.h"

namespace {

vn::test::InitPictureFormats init;

// A library whose answers the tests set.
struct Fake {
  // Bit n offers resolution n, so 1u << 2 | 1u << 4 offers 2 and 4.
  uint32_t mask = 0;
  // Zero means success. callStatus is shared by the six getters and setters, so one assignment
  // makes all of them fail.
  int16_t openStatus = 0, countStatus = 0, callStatus = 0, loadStatus = 0;
  int16_t resolution = -1, format = -1, transform = 0;
  std::vector<uint8_t> dib;
  int opened = 0, closed = 0, freed = 0;
} fake;

struct PCDBitmapBlock;
int16_t FakeOpen(const AnsiString&, uint32_t* h) {
  *h = fake.openStatus ? 0 : 77;
  if (!fake.openStatus) ++fake.opened;
  return fake.openStatus;
}
int16_t FakeClose(uint32_t) {
  ++fake.closed;
  return 0;
}
int16_t FakeGetCount(uint32_t, uint32_t* m, int16_t*) {
  *m = fake.mask;
  return fake.countStatus;
}
int16_t FakeGetResolution(uint32_t, int16_t* r) {
  *r = fake.resolution;
  return fake.callStatus;
}
int16_t FakeSetResolution(uint32_t, int16_t r) {
  fake.resolution = r;
  return fake.callStatus;
}
int16_t FakeGetFormat(uint32_t, int16_t* f) {
  *f = fake.format;
  return fake.callStatus;
}
int16_t FakeSetFormat(uint32_t, int16_t f) {
  fake.format = f;
  return fake.callStatus;
}
int16_t FakeGetTransform(uint32_t, int16_t* t) {
  *t = fake.transform;
  return fake.callStatus;
}
int16_t FakeSetTransform(uint32_t, int16_t t) {
  fake.transform = t;
  return fake.callStatus;
}
int16_t FakeLoadImage(uint32_t, int32_t, HPCDBITMAP* b) {
  *b = reinterpret_cast<HPCDBITMAP>(&fake.dib);
  return fake.loadStatus;
}
int16_t FakeFreeBitmap(HPCDBITMAP) {
  ++fake.freed;
  return 0;
}
size_t FakeSize(HPCDBITMAP) { return fake.dib.size(); }
uint8_t* FakeLock(HPCDBITMAP) { return fake.dib.data(); }

// The order must match the members of PCDLibrary. The getters for resolution, format and transform
// share one signature, so swapping them would still compile.
const vn::devices::PCDLibrary kFake{FakeOpen,          FakeClose,     FakeGetCount,   FakeGetResolution,
                                    FakeSetResolution, FakeGetFormat, FakeSetFormat,  FakeGetTransform,
                                    FakeSetTransform,  FakeLoadImage, FakeFreeBitmap, FakeSize,
                                    FakeLock};

int gScreenBits = 32;
// Just the colour depth is faked; other indexes get the system's real answer.
int ScreenCaps(HDC dc, int index) { return index == BITSPIXEL ? gScreenBits : SystemGetDeviceCaps(dc, index); }

// A screen of that depth while it lives.
struct ScreenDepth {
  explicit ScreenDepth(int bits) {
    gScreenBits = bits;
    // The cast to void* drops type checking, so ScreenCaps must keep the exact signature of the
    // function it replaces.
    ReplaceAPI(&GetDeviceCapsImport(), reinterpret_cast<void*>(&ScreenCaps), replacer);
  }
  IPtr<IQVAPIReplacer> replacer;
};

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An info header of w x h pixels at bits, with used table entries and
// tableEntries entries actually present before the bits.
std::vector<uint8_t> InfoDib(int w, int h, int bits, uint32_t used, uint32_t tableEntries) {
  // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
  const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) & ~size_t(3);
  // The table is sized by tableEntries while the header claims used, so a test can build a block
  // whose header contradicts its contents.
  std::vector<uint8_t> b(40 + tableEntries * 4 + stride * size_t(h), 0);
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(w));
  Put32(b, 8, uint32_t(h));
  b[12] = 1;
  b[14] = uint8_t(bits);
  Put32(b, 32, used);
  for (size_t i = 40 + tableEntries * 4; i < b.size(); ++i) b[i] = 0x40;  // every pixel byte
  return b;
}

uint32_t At32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Without the cast to uint8_t, a char of 0x80 or more could be sign-extended and overwrite the
  // higher bytes already gathered.
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}

class PhotoCD : public ::testing::Test {
 protected:
  void SetUp() override { fake = Fake{}; }
};

TEST_F(PhotoCD, OpenChoosesTheLowestResolutionAndTheFormatOfTheScreen) {
  fake.mask = 1u << 2 | 1u << 4;
  struct Case {
    int screenBits, format;
  } cases[] = {{8, 13}, {4, 13}, {16, 11}, {32, 11}};
  for (const Case& c : cases) {
    // The fake depth has to be in place before Open, which picks the format from it.
    ScreenDepth depth(c.screenBits);
    TPCDAccess access(kFake);
    ASSERT_TRUE(access.Open("a.pcd"));
    EXPECT_TRUE(access.IsOpen());
    EXPECT_EQ(fake.resolution, 2);
    EXPECT_EQ(fake.format, c.format) << c.screenBits;
  }
  TPCDAccess access(kFake);
  ASSERT_TRUE(access.Open("a.pcd"));
  EXPECT_TRUE(access.HasResolution(4));
  EXPECT_FALSE(access.HasResolution(3));
  try {
    // The fake would accept 3 with status 0, so this refusal can come only from the access
    // object's own check against the mask.
    access.SetResolution(3);
    FAIL();
  } catch (const EPCDError& e) {
    EXPECT_EQ(e.Message(), "cannot support specified Resolution(3)");
  }
  access.SetResolution(4);
  EXPECT_EQ(access.GetResolution(), 4);
  fake.mask = 0;  // none: resolution 9 is asked for
  ASSERT_TRUE(access.Open("b.pcd"));
  EXPECT_EQ(fake.resolution, 9);
  // Four closes come from the loop's accesses going out of scope and the fifth from opening b.pcd
  // over a.pcd. The image of b.pcd is still open here and not counted.
  EXPECT_EQ(fake.closed, 5);  // every access and the reopening closed their image
}

TEST_F(PhotoCD, FailedCallsReportTheirStatus) {
  TPCDAccess access(kFake);
  fake.openStatus = -1;
  EXPECT_FALSE(access.Open("a.pcd"));
  EXPECT_EQ(access.LastResult(), -1);
  EXPECT_FALSE(access.IsOpen());
  fake.openStatus = 0;
  // Here the image opens and the following count call fails, so Open has to undo its own first
  // step.
  fake.countStatus = -3;
  EXPECT_FALSE(access.Open("a.pcd"));
  EXPECT_EQ(access.LastResult(), -3);
  EXPECT_FALSE(access.IsOpen());  // not left open
  fake.countStatus = 0;
  // Resolution 1 must be on offer, or SetResolution(1) below would fail with the unsupported
  // message instead of the status.
  fake.mask = 1u << 1;
  ASSERT_TRUE(access.Open("a.pcd"));
  // Set after Open, because Open itself selects a resolution and a format through calls that
  // return this status.
  fake.callStatus = -4;
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { access.GetResolution(); }, "cannot get Resolution from PCD(-4)"},
      {[&] { access.SetResolution(1); }, "cannot set Resolution from PCD(-4)"},
      {[&] { access.GetFormat(); }, "cannot get Format from PCD(-4)"},
      {[&] { access.SetFormat(11); }, "cannot set Format from PCD(-4)"},
      {[&] { access.GetTransform(); }, "cannot get Transform from PCD(-4)"},
      {[&] { access.SetTransform(3); }, "cannot set Transform to PCD(-4)"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Unlike FAIL, this does not leave the test, so the remaining calls are still checked.
      ADD_FAILURE() << c.message;
    } catch (const EPCDError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  fake.loadStatus = -6;
  TMemoryStream out;
  EXPECT_FALSE(access.LoadToStream(out));
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(access.LastResult(), -6);
}

TEST_F(PhotoCD, PackedBitmapsBecomeBmpFiles) {
  fake.mask = 1u << 1;
  TPCDAccess access(kFake);
  ASSERT_TRUE(access.Open("a.pcd"));
  struct Case {
    int bits;
    uint32_t used, present;  // biClrUsed and the entries in the block
    // With biClrUsed at 0 the table has its full size for the depth: 256 entries of 4 bytes at 8
    // bits, 16 at 4 bits. A count of 20 keeps just 80 bytes.
    uint32_t keptHeader;     // header and table in the file
    uint32_t usedInFile;
  } cases[] = {
      {24, 16, 16, 40, 0},  // a table beside true colour is left out
      {24, 0, 0, 40, 0},   {8, 0, 256, 40 + 1024, 0}, {8, 20, 20, 40 + 80, 20}, {4, 0, 16, 40 + 64, 0},
  };
  for (const Case& c : cases) {
    fake.dib = InfoDib(5, 3, c.bits, c.used, c.present);
    const size_t pixels = fake.dib.size() - 40 - c.present * 4;
    TStringStream out;
    ASSERT_TRUE(access.LoadToStream(out)) << c.bits;
    const std::string& f = out.DataString();
    // The file header adds 14 bytes. For the 24-bit cases that gives 14 + 40 + 3 rows of 16, or
    // 102 bytes.
    ASSERT_EQ(f.size(), 14 + c.keptHeader + pixels);
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(At32(f, 2), f.size());
    EXPECT_EQ(At32(f, 10), 14 + c.keptHeader);
    EXPECT_EQ(At32(f, 14 + 32), c.usedInFile);
    EXPECT_EQ(uint8_t(f[14 + c.keptHeader]), 0x40);  // the bits follow at once
    TBitmap b;
    ASSERT_TRUE(access.LoadToBitmap(b)) << c.bits;
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 3);
  }
  // A core header: 3-byte table entries.
  fake.dib.assign(12 + 2 * 3 + 4 * 2, 0);
  // A 2 x 2 image at 1 bit: 12 header bytes, two table entries in 6 bytes, and two rows padded to
  // 4 bytes. The bits therefore start at 14 + 18 = 32.
  fake.dib[0] = 12;
  fake.dib[4] = 2;
  fake.dib[6] = 2;
  fake.dib[8] = 1;
  fake.dib[10] = 1;
  TStringStream core;
  ASSERT_TRUE(access.LoadToStream(core));
  EXPECT_EQ(At32(core.DataString(), 10), 14u + 18u);
  // Blocks that do not hold together are refused, never read past.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      InfoDib(5, 3, 8, 0, 0),  // 256 entries claimed, none there
      [] {
        auto b = InfoDib(5, 3, 24, 0, 0);
        // This many 4-byte entries come to 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so a
        // size check done in 32 bits would let the block through.
        Put32(b, 32, 0x40000000);
        return b;
      }(),
      std::vector<uint8_t>{200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  // The successful loads above freed bitmaps too, so only the increase is compared.
  const int freedBefore = fake.freed;
  for (const auto& b : bad) {
    fake.dib = b;
    TMemoryStream out;
    EXPECT_FALSE(access.LoadToStream(out));
    EXPECT_EQ(out.Size(), 0);
  }
  EXPECT_EQ(fake.freed, freedBefore + int(bad.size()));  // freed in every case
}

TEST_F(PhotoCD, PcdFilesLoadAsPicturesAndFailuresAreErrors) {
  const char* tmp = getenv("TMPDIR");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "photo-cd";
  std::filesystem::create_directories(dir);
  const AnsiString good = (dir / "good.pcd").string(), bad = (dir / "bad.pcd").string();
  // Both halves share their chroma and differ in luma, which makes the left half white and the
  // right half black once decoded.
  vn::test::WritePcdFile(good, PCD_BASE, 1, [](int x, int, int w, int) {
    return x < w / 2 ? vn::test::Ycc{188, 156, 137} : vn::test::Ycc{0, 156, 137};
  });
  vn::test::WriteFile(bad, std::string(5000, 'b'));

  EXPECT_EQ(FindFileFormat("pcd"), &TPCDBitmap::StaticClass());
  std::unique_ptr<TGraphic> g = CreateGraphicForExtension(".PCD");
  ASSERT_NE(g, nullptr);
  g->LoadFromFile(good);  // through the graphic: the class's own loading
  // The lowest resolution, turned upright (a quarter turn counter-clockwise).
  EXPECT_EQ(g->Width(), 128);
  EXPECT_EQ(g->Height(), 192);
  auto& b = static_cast<TPCDBitmap&>(*g);
  // The counter-clockwise turn moves the stored right edge to the top and the left edge to the
  // bottom, so black is at row 0 and white at row 191.
  EXPECT_EQ(b.Image().PixelColor(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(b.Image().PixelColor(0, 191), RGB(255, 255, 255));

  EXPECT_THROW(g->LoadFromFile(bad), EInvalidGraphic);
  EXPECT_THROW(g->LoadFromFile((dir / "missing.pcd").string()), EInvalidGraphic);
  EXPECT_EQ(g->Width(), 128);  // what it held stays
  // The decoder keeps to the pixel budget like every other.
  vn::SetPictureBudget(128 * 192 - 1);
  EXPECT_THROW(g->LoadFromFile(good), EInvalidGraphic);
  // The budget is not tied to this graphic, so it is put back before the picture below loads an
  // image of the same size.
  vn::SetPictureBudget(0);

  // Stored in a picture, it comes back as a bitmap of the same class.
  TPictureEx picture, back;
  picture.SetGraphic(g.get());
  TMemoryStream s;
  picture.SaveToStream(s);
  // Saving leaves the position at the end, so loading needs a rewind.
  s.SetPosition(0);
  back.LoadFromStream(s);
  ASSERT_NE(dynamic_cast<TPCDBitmap*>(back.Graphic()), nullptr);
  EXPECT_EQ(back.Width(), 128);
}

}  // namespace
