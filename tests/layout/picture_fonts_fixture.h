#pragma once
// A picture-font folder made by the test: glyph i is a grey box
// (GlyphColor(i)) framed by the clear colour $F0F0F0, a tenth of its size on
// every side; pictures 32 and on lie in a sub-folder. The application
// frame's "ImageFontFolder" names it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "base/app_frame.h"
#include "layout/text/picture_fonts.h"
#include "graphics/formats/bmp_format.h"
#include "graphics/formats/picture_registry.h"
#include "platform/gdi/dc.h"
#include "platform/rtl/streams.h"
#include "support/ink_box.h"

inline uint32_t GlyphColor(int i) { return uint32_t(0x10 * (i % 14 + 1)) * 0x010101u; }

class PictureFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::vcl::EnsureQtApplication();
    vn::graphics::InitializePictureFormats();
    root = std::filesystem::path(std::getenv("TMPDIR")) /
           (std::string("font-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sub");
    frame = std::make_unique<TAppFrame>();
    TStringList table;
    table.Add("ImageFontFolder=" + root.string());
    frame->SetMacro(table);
    ReleaseImageFontPack();
  }
  void TearDown() override {
    ReleaseImageFontPack();
    frame.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Count pictures, 10 x 10 unless sized.
  void MakeFont(const std::map<int, TSize>& sizes, int count = 64) {
    if (sizes.empty()) count = 0;
    for (int i = 0; i < count; ++i) {
      const auto it = sizes.find(i);
      const TSize s = it == sizes.end() ? TSize{10, 10} : it->second;
      vn::Dib d(s.cx, s.cy, 24, true);
      const int fx = s.cx / 10, fy = s.cy / 10;
      for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x) {
          const bool frame = x < fx || x >= s.cx - fx || y < fy || y >= s.cy - fy;
          d.SetPixel(x, y, d.ColorToValue(frame ? 0xF0F0F0 : GlyphColor(i)));
        }
      char name[16];
      std::snprintf(name, sizeof name, "g%03d.bmp", i);
      TFileStream f(((i >= 32 ? root / "sub" : root) / name).string(), fmCreate);
      vn::graphics::WriteBmp(d, f);
    }
  }

  // A white page in document units.
  struct Canvas {
    HBITMAP bits;
    std::unique_ptr<vn::DeviceContext> dc;
    TCanvas canvas;
    Canvas(int w, int h) : bits(CreateBitmap(w, h, 24)) {
      bits->Fill(bits->ColorToValue(0xFFFFFF));
      dc = CreateBitmapDC(bits, 254);
      canvas.SetHandle(dc.get());
    }
    ~Canvas() { canvas.SetHandle(nullptr); }
    TRect Ink() const { return InkBox(*bits); }
    uint32_t Pixel(int x, int y) const { return bits->PixelColor(x, y); }
  };

  std::filesystem::path root;
  std::unique_ptr<TAppFrame> frame;
};
