/*
 * Writes small picture files, loads them through LoadPictureFile and checks the resulting class,
 * size and colours, or the error and the picture that was kept. Further tests check size fitting,
 * colour swatches and the budget setting directly. A fixture test starts with an empty folder,
 * writes its input there and passes the full path on. The pixel budget, the size limit and the
 * dialog hook are set through free functions and outlive a test, so guard objects set them for one
 * scope and reset them at its end.
 */
#include <gtest/gtest.h>

#include "base/app_frame_fixture.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "jpeg_writer.h"
#include "picture_test_data.h"
#include "platform/gdi/picture_budget.h"

namespace {

// Constructed before main runs the tests, so the picture formats are registered by the time the
// first file is loaded.
vn::test::InitPictureFormats init;

// The reset sits in the destructor because a failing ASSERT returns from the test at once; a plain
// call at the end would be skipped and the small budget would reach later tests.
struct Budget {
  explicit Budget(int64_t pixels) { vn::SetPictureBudget(pixels); }
  ~Budget() { vn::SetPictureBudget(0); }
};

struct SizeLimit {
  explicit SizeLimit(int value) { SetPictureSizeLimit(value); }
  ~SizeLimit() { SetPictureSizeLimit(INT32_MAX); }
};

// The hook may capture locals by reference, so it must be taken out before they die. Declare it
// after what it captures: destruction runs in reverse order.
struct PhotoCDHook {
  explicit PhotoCDHook(TPhotoCDDialogHook hook) { SetPhotoCDDialogHook(std::move(hook)); }
  ~PhotoCDHook() { SetPhotoCDDialogHook(nullptr); }
};

vn::Dib Filled(int w, int h, COLORREF color) {
  vn::Dib d(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.SetPixel(x, y, d.ColorToValue(color));
  return d;
}

std::string BmpOf(const vn::Dib& d) {
  TMemoryStream s;
  vn::graphics::WriteBmp(d, s);
  // The length is passed explicitly because BMP data contains zero bytes, which would end a C
  // string early.
  return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// Red ink on a white page, as print shops hand them out (Adobe's inverted CMYK).
std::string CMYKJpeg(J_COLOR_SPACE stored) {
  vn::test::JpegSpec spec;
  spec.Width = 32;
  spec.Height = 16;
  spec.Input = JCS_CMYK;
  spec.Stored = stored;
  spec.Quality = 95;
  spec.Pixel = [](int x, int, uint8_t* s) {
    // The seam at x = 16 lies on the edge of a JPEG block, even with 16 pixel wide subsampled
    // ones, so no block has to encode both colours.
    const bool red = x < 16;
    s[0] = 255;            // no cyan
    s[1] = red ? 0 : 255;  // full magenta on the left
    s[2] = red ? 0 : 255;  // full yellow on the left
    s[3] = 255;            // no black
  };
  return vn::test::WriteJpeg(spec);
}

class PictureFiles : public ::testing::Test {
 protected:
  // The folder is emptied before each test, not after it, so the files of the last test stay on
  // disk.
  void SetUp() override { dir = vn::test::TempFolder("picture-files"); }
  AnsiString Write(const char* name, const std::string& bytes) {
    vn::test::WriteFile(dir + name, bytes);
    return dir + name;
  }
  AnsiString dir;
};

// The upper case "b.PNG" shows that the case of the extension does not matter. ImageID must come
// back as the full path, exactly as it was passed in.
TEST_F(PictureFiles, LoadsByExtensionAndNamesThePicture) {
  const vn::Dib d = vn::test::Gradient(24, 16);
  const struct {
    const char* name;
    std::string bytes;
    const TClassInfo& cls;
  } cases[] = {
      {"a.bmp", BmpOf(d), TSafetyBitmap::StaticClass()},
      {"b.PNG", vn::test::PngOf(d, false), TPNGImage::StaticClass()},
      {"c.jpg", vn::test::JpegOf(d), TSafetyJPEGImage::StaticClass()},
      {"d.jpeg", vn::test::JpegOf(d), TSafetyJPEGImage::StaticClass()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AnsiString file = Write(c.name, c.bytes);
    TPictureEx picture;
    ASSERT_TRUE(LoadPictureFile(nullptr, &picture, file));
    ASSERT_NE(picture.Graphic(), nullptr);
    // Comparing the addresses of the class records demands exactly this class; a dynamic_cast
    // would also accept a derived one.
    EXPECT_EQ(&picture.Graphic()->ClassType(), &c.cls);
    EXPECT_EQ(picture.Width(), 24);
    EXPECT_EQ(picture.Height(), 16);
    EXPECT_EQ(picture.ImageID(), file);
  }
}

TEST_F(PictureFiles, FailuresRaiseOneMessageAndKeepThePicture) {
  vn::SetPictureBudget(0);
  // Four different causes: a BMP signature without a valid header, a JPEG cut off inside its
  // second marker, valid BMP data under an unknown extension, and a file that does not exist. The
  // third shows that the extension decides and the content is not probed.
  const AnsiString files[] = {
      Write("broken.bmp", "BM nothing more"),
      Write("broken.jpg", "\xFF\xD8\xFF"),
      Write("picture.xyz", BmpOf(vn::test::Gradient(4, 4))),
      dir + "missing.png",
  };
  for (const AnsiString& file : files) {
    SCOPED_TRACE(file);
    TPicture picture;
    // The 5 x 5 bitmap stands for the picture already held; its width afterwards proves that a
    // failed load did not replace or clear it.
    picture.Bitmap().SetSize(5, 5);
    try {
      LoadPictureFile(nullptr, &picture, file);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "イメージの読み込みに失敗しました"_sj);
    }
    EXPECT_EQ(picture.Width(), 5);
  }
}

TEST_F(PictureFiles, PhotoCDFilesGoThroughTheDialog) {
  const AnsiString file = Write("scan.PCD", "not looked at");
  TPictureEx picture;
  picture.GetSafetyBitmap().SetSize(5, 5);
  EXPECT_FALSE(LoadPictureFile(nullptr, &picture, file)) << "no dialog yet: as if cancelled";
  EXPECT_EQ(picture.Width(), 5) << "a cancelled dialog keeps the picture";
  {
    // This guard needs its own block. If it lived to the end of the test beside the next one, two
    // hooks would compete for a single slot, and the inner guard's destructor is what clears it
    // before the next is set.
    PhotoCDHook cancel([](TComponent*, const AnsiString&, TPicture&) { return false; });
    EXPECT_FALSE(LoadPictureFile(nullptr, &picture, file));
    EXPECT_EQ(picture.Width(), 5);
  }
  AnsiString asked;
  PhotoCDHook ok([&](TComponent*, const AnsiString& name, TPicture& p) {
    asked = name;
    p.Bitmap().SetSize(8, 3);
    return true;
  });
  EXPECT_TRUE(LoadPictureFile(nullptr, &picture, file));
  EXPECT_EQ(asked, file);
  EXPECT_EQ(picture.Width(), 8);
  EXPECT_EQ(picture.ImageID(), file);
}

TEST_F(PictureFiles, CMYKJpegFilesBecomeRGBJpegs) {
  for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
    SCOPED_TRACE(int(stored));
    const std::string data = CMYKJpeg(stored);
    // The picture class itself still refuses them.
    TSafetyJPEGImage direct;
    TStringStream in(data);
    try {
      direct.LoadFromStream(in);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "未対応のJPEG形式です"_sj);
    }
    TPictureEx picture;
    ASSERT_TRUE(LoadPictureFile(nullptr, &picture, Write("print.jpg", data)));
    auto* j = dynamic_cast<TSafetyJPEGImage*>(picture.Graphic());
    ASSERT_NE(j, nullptr);
    // Reads the header of the stored data, so the JPEG itself must have been encoded anew with
    // three components; converting only the decoded pixels would not be enough.
    EXPECT_EQ(vn::graphics::ReadJPEGHeader(j->Data().data(), j->Data().size()).Components, 3);
    const vn::Dib& shown = j->Bitmap().Image();
    // Both samples lie 12 pixels from the seam, out of reach of chroma smoothing. The limits of
    // 240 and 15 leave room for the loss of two JPEG encodings.
    const COLORREF left = shown.PixelColor(4, 8), right = shown.PixelColor(28, 8);
    EXPECT_GT(GetRValue(left), 240);
    EXPECT_LT(GetGValue(left), 15);
    EXPECT_LT(GetBValue(left), 15);
    EXPECT_GT(GetGValue(right), 240) << "no ink is white";
  }
}

TEST_F(PictureFiles, PicturesBeyondTheBudgetOrTheSizeLimitAreShrunk) {
  // A JPEG decodes at the smallest reduction that fits.
  {
    // 200 x 150 is 30000 pixels, over the budget of 10000. Half the size, 100 x 75, is 7500 and
    // fits, so no stronger reduction is taken.
    Budget budget(10000);
    TPictureEx picture;
    ASSERT_TRUE(
        LoadPictureFile(nullptr, &picture, Write("big.jpg", vn::test::JpegOf(Filled(200, 150, RGB(0, 0, 255))))));
    ASSERT_NE(dynamic_cast<TUtilityBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 100);
    EXPECT_EQ(picture.Height(), 75);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap") << "stored as a bitmap any reader knows";
    // Other formats have no reduced decoding: they are refused.
    EXPECT_THROW(LoadPictureFile(nullptr, &picture, Write("big.png", vn::test::PngOf(Filled(200, 150, 0), false))),
                 Exception);
    EXPECT_EQ(picture.Width(), 100);
  }
  // The budget's scope has ended, so the side limit is what counts here: the longer side goes from
  // 200 to 50, and the same factor of 4 takes 100 to 25.
  SizeLimit limit(50);
  TPictureEx picture;
  ASSERT_TRUE(LoadPictureFile(nullptr, &picture, Write("wide.bmp", BmpOf(Filled(200, 100, RGB(0, 128, 0))))));
  auto* b = dynamic_cast<TUtilityBitmap*>(picture.Graphic());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 50);
  EXPECT_EQ(b->Height(), 25);
  EXPECT_EQ(b->PixelFormat(), pf24bit);
  EXPECT_EQ(b->Image().PixelColor(49, 24), RGB(0, 128, 0));
  EXPECT_EQ(picture.ImageID(), dir + "wide.bmp");
}

TEST(PictureSizes, FitSizeToBudgetKeepsTheProportions) {
  Budget budget(10000);
  const struct {
    int w, h, cx, cy;
  } cases[] = {
      {100, 100, 100, 100}, {50, 20, 50, 20},       {200, 200, 100, 100},
      {400, 100, 200, 50},  {30000, 300, 1000, 10}, {1000000, 1, 10000, 1},
  };
  for (const auto& c : cases) {
    const TSize s = vn::graphics::FitSizeToBudget(c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_TRUE(vn::FitsPictureBudget(s.cx, s.cy));
    EXPECT_EQ(s.cx, c.cx);
    EXPECT_EQ(s.cy, c.cy);
  }
}

TEST(PictureSizes, ColourSwatchesShowTheColourInAGreyFrame) {
  const struct {
    TColor color;
    COLORREF background, frame;
  } cases[] = {
      {TColor(0x0000FF), RGB(255, 255, 255), RGB(128, 128, 128)},
      {TColor(0xFFFFFF), RGB(0, 0, 0), RGB(128, 128, 128)},
      {TColor(0x808080), RGB(255, 255, 255), RGB(192, 192, 192)},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TUtilityBitmap> b(CreateColorSwatchBitmap(c.color, 6, 4));
    const vn::Dib& d = b->Image();
    ASSERT_EQ(d.Width(), 6);
    ASSERT_EQ(d.Height(), 4);
    EXPECT_EQ(b->PixelFormat(), pf24bit);
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(d.PixelColor(0, y), c.background) << y;
      for (int x = 1; x < 6; ++x) {
        // Column 0 is background only. The frame encloses columns 1 to 5 and rows 0 to 3, which
        // leaves 3 x 2 pixels for the colour itself.
        const bool edge = x == 1 || x == 5 || y == 0 || y == 3;
        EXPECT_EQ(d.PixelColor(x, y), edge ? c.frame : COLORREF(c.color)) << x << "," << y;
      }
    }
  }
  // A zero size still gives an object the caller owns, only an empty one, not a null pointer.
  std::unique_ptr<TUtilityBitmap> none(CreateColorSwatchBitmap(clRed, 0, 0));
  EXPECT_TRUE(none->Empty());
}

class PictureSetting : public AppFrameTest {};

TEST_F(PictureSetting, TheBudgetComesFromTheSettings) {
  vn::graphics::ApplyPictureBudgetSetting();
  EXPECT_EQ(vn::PictureBudget(), vn::kDefaultPictureBudget);
  WriteSettingInteger("ImagePixelLimit", 1234);
  vn::graphics::ApplyPictureBudgetSetting();
  EXPECT_EQ(vn::PictureBudget(), 1234);
  vn::SetPictureBudget(0);
}

}  // namespace
