/*
 * Checks bitmap loading, masked drawing, resampling, canvas mapping and format lookup against
 * small pictures whose pixels are known. Pattern makes a picture, BmpOf turns it into file bytes
 * and Packed compresses those, so the same picture reaches the loaders as a plain, a packed and a
 * clipboard bitmap. The drawing tests paint on a 24-bit memory canvas from Target and read it back
 * with At. At goes through the device context and so takes logical coordinates, which matters once
 * a test has set a mapping mode.
 */
#include <gtest/gtest.h>

#include "base/zlib_container.h"
#include "graphics/canvas_helpers.h"
#include "graphics/resampling.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/picture_formats_extra.h"

namespace {

// The constructor runs during static initialization, before main starts the tests, so the format
// table is filled whichever test runs first or alone.
struct InitFormats {
  InitFormats() { vn::graphics::InitializeBitmapFormats(); }
} initFormats;

// Bottom-up picture (the last argument is the row order) whose pixels vary with x and y, so
// swapped rows or columns show up as differences. ValueMask cuts each number to the depth: at (1,
// 0) the product is 42 * 0x10307 = 0x2A7F26, of which 8 bits keep 0x26.
vn::Dib Pattern(int bits) {
  vn::Dib d(6, 4, bits, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) d.SetPixel(x, y, (uint32_t(x * 37 + y * 91 + 5) * 0x00010307u) & d.ValueMask());
  return d;
}

std::string BmpOf(const vn::Dib& d) {
  TStringStream s;
  vn::graphics::WriteBmp(d, s);
  return s.DataString();
}

std::string Packed(const std::string& data) {
  TStringStream in(data), out;
  ZLIBCompressStream(in, out, 3);
  return out.DataString();
}

std::unique_ptr<TOwnedDCCanvas> Target(int w, int h, COLORREF fill) {
  HBITMAP b = CreateBitmap(w, h, 24);
  b->Fill(b->ColorToValue(fill));
  return std::make_unique<TOwnedDCCanvas>(CreateBitmapDC(b));
}

COLORREF At(TCanvas& c, int x, int y) { return GetPixel(c.Handle(), x, y); }

}  // namespace

TEST(SafetyBitmap, LoadsBmpCbmAndClipboardDataKeepingTheFormat) {
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    const vn::Dib d = Pattern(bits);
    const std::string bmp = BmpOf(d);
    TSafetyBitmap plain, packed, clip;
    TStringStream s1(bmp), s2(Packed(bmp));
    plain.LoadFromStream(s1);
    packed.LoadFromStream(s2);
    // A CF_DIB block starts at the info header, so the 14 bytes of the BMP file header are cut
    // off.
    const std::string dib = bmp.substr(14);
    clip.LoadFromClipboardFormat(CF_DIB, dib.data(), dib.size());
    for (TSafetyBitmap* b : {&plain, &packed, &clip}) {
      ASSERT_EQ(b->PixelFormat(), vn::PixelFormatOf(bits)) << bits;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(b->Image().Pixel(x, y), d.Pixel(x, y)) << bits;
    }
  }
  TSafetyBitmap b;
  TStringStream good(BmpOf(Pattern(24)));
  b.LoadFromStream(good);
  TStringStream bad(std::string("BM\0\0\0\0", 6));  // cut in the file header
  EXPECT_THROW(b.LoadFromStream(bad), EReadError);
  TStringStream junk("PK not a bitmap");
  EXPECT_THROW(b.LoadFromStream(junk), EInvalidGraphic);
  EXPECT_EQ(b.Width(), 6);  // the former picture stays
  // Only the failure matters here: a format other than CF_DIB is refused whatever its data.
  EXPECT_THROW(b.LoadFromClipboardFormat(2, "x", 1), EInvalidGraphic);

  // Component data: a length first; the framework bitmap reads through the same codec.
  std::string data = BmpOf(Pattern(8));
  // The four length bytes are copied from memory as they lie, so the prefix has the byte order of
  // the machine running the test.
  const uint32_t n = uint32_t(data.size());
  TStringStream withLength(std::string(reinterpret_cast<const char*>(&n), 4) + data);
  TSafetyBitmap c;
  c.ReadData(withLength);
  EXPECT_EQ(c.PixelFormat(), pf8bit);
  // A length past the end of the data is refused and the picture kept.
  const uint32_t over = n + 1;
  TStringStream tooLong(std::string(reinterpret_cast<const char*>(&over), 4) + data);
  EXPECT_THROW(c.ReadData(tooLong), EReadError);
  EXPECT_EQ(c.PixelFormat(), pf8bit);
  TBitmap framework;
  TStringStream again(Packed(data));
  framework.LoadFromStream(again);
  EXPECT_EQ(framework.Width(), 6);
}

TEST(SafetyBitmap, DrawsTransparentlyThroughItsKeptMask) {
  const COLORREF key = RGB(0, 255, 0), ink = RGB(200, 0, 50), ground = RGB(10, 20, 30);
  for (int bits : {8, 24, 32}) {
    vn::Dib d(4, 2, bits);
    // Index 0 is the ink and index 1 the key. Both must be in the table for ColorToValue to find
    // them exactly at 8 bits.
    if (bits == 8) d.SetColorTable({RGBQuadOf(ink), RGBQuadOf(key)});
    d.Fill(d.ColorToValue(key));
    d.SetPixel(1, 0, d.ColorToValue(ink));
    TSafetyBitmap b;
    b.SetHandle(std::make_shared<vn::Dib>(d));
    b.SetTransparentColor(TColor(key));
    b.SetTransparent(true);
    auto canvas = Target(8, 4, ground);
    canvas->SetCopyMode(cmSrcCopy);
    b.Draw(*canvas, {0, 0, 8, 4});  // stretched 2:1
    // Source pixel (1, 0) covers the target block x 2-3, y 0-1 after the 2:1 stretch, hence the
    // halved coordinates. Around it the key must let the ground through.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(*canvas, x, y), (x / 2 == 1 && y / 2 == 0) ? ink : ground) << bits << " at " << x << "," << y;
    EXPECT_EQ(canvas->CopyMode(), cmSrcCopy);
    // The second draw has to reuse the mask of the first, so the count of builds stays at 1.
    b.Draw(*canvas, {0, 0, 8, 4});
    EXPECT_EQ(dynamic_cast<const TMaskedImageNT&>(b.MaskedImage()).MaskBuilds(), 1);

    // A copy takes the mask along instead of building one.
    TSafetyBitmap copy;
    copy.Assign(&b);
    copy.Draw(*canvas, {0, 0, 4, 2});
    EXPECT_EQ(dynamic_cast<const TMaskedImageNT&>(copy.MaskedImage()).MaskBuilds(), 0);
    EXPECT_TRUE(copy.Equals(&b));
  }
  // Every pixel transparent: nothing shows.
  TSafetyBitmap all;
  auto d = std::make_shared<vn::Dib>(3, 3, 24);
  d->Fill(d->ColorToValue(key));
  all.SetHandle(d);
  // The two setters come in the opposite order to the loop above; the result must not depend on
  // which is called first.
  all.SetTransparent(true);
  all.SetTransparentColor(TColor(key));
  auto canvas = Target(3, 3, ground);
  all.Draw(*canvas, {0, 0, 3, 3});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(*canvas, x, y), ground);
  // An outside mask replaces the colour key.
  vn::Dib mask(3, 3, 1);
  // In a mask 1 means transparent and 0 opaque. With the outside mask in force the pixel at (0, 0)
  // is drawn although it has the key colour, while (1, 0) keeps the ground left by the earlier
  // draw.
  mask.Fill(1);
  mask.SetPixel(0, 0, 0);
  all.SetMask(mask);
  all.Draw(*canvas, {0, 0, 3, 3});
  EXPECT_EQ(At(*canvas, 0, 0), key);
  EXPECT_EQ(At(*canvas, 1, 0), ground);
}

TEST(SafetyBitmap, RasterRoutinesWorkOnFrameworkBitmaps) {
  TBitmap src, dst;
  src.SetPixelFormat(pf24bit);
  src.SetSize(2, 1);
  src.ScanLine(0)[0] = 10;
  // Index 3 is the first byte of the second pixel at three bytes a pixel. Shrinking two pixels to
  // one averages them: (10 + 30) / 2 = 20. The target also has to take over the 24-bit format of
  // the source.
  src.ScanLine(0)[3] = 30;
  dst.SetSize(1, 1);
  StretchBitmap(&dst, &src, 1);
  EXPECT_EQ(dst.PixelFormat(), pf24bit);
  EXPECT_EQ(dst.ScanLine(0)[0], 20);
  TBitmap mono;
  mono.SetPixelFormat(pf1bit);
  mono.SetSize(2, 2);
  // A marker value: if the refused call touched the target, 99 would be gone.
  dst.ScanLine(0)[0] = 99;
  StretchBitmap(&dst, &mono, 1);  // refused format
  EXPECT_EQ(dst.ScanLine(0)[0], 99);
  BlurBitmapRect(&src, {0, 0, 2, 1}, 3, 3);
  EXPECT_NE(src.ScanLine(0)[0], 10);
}

TEST(CanvasAreaBitmap, KeepsTheCanvasMappingShiftedToTheArea) {
  auto canvas = Target(100, 80, RGB(255, 255, 255));
  HDC dc = canvas->Handle();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2, 2, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);      // 2 logical units a pixel
  IntersectClipRect(dc, 20, 20, 120, 100);  // logical
  SetPixel(dc, 40, 40, RGB(1, 2, 3));       // device (20, 20)
  // The requested area is far larger than the canvas, so it is the clip box that decides the size.
  // The margin of 10 is in logical units, which makes 5 pixels on each side here.
  auto area = CreateCanvasAreaBitmap(canvas.get(), {0, 0, 1000, 1000}, pf24bit, nullptr, true, 10);
  // Clip box (20, 20, 120, 100) widened by 10 -> (10, 10, 130, 110): device (5, 5)-(65, 55).
  EXPECT_EQ(area->Width(), 60);
  EXPECT_EQ(area->Height(), 50);
  EXPECT_EQ(GetPixel(area->Canvas().Handle(), 40, 40), RGB(1, 2, 3));  // same logical point
  // The bitmap starts at device (5, 5) of the canvas. Logical (10, 10) is that very point, 10 / 2
  // - 5 = 0, so drawing code can keep the canvas coordinates unchanged.
  TPoint p{10, 10};
  LPtoDP(area->Canvas().Handle(), &p, 1);
  EXPECT_EQ(p, (TPoint{0, 0}));
}

TEST(BitmapRelatedDC, SharesTheContextsPixelsAndRefusesChanges) {
  auto canvas = Target(5, 5, RGB(255, 255, 255));
  {
    // The object lives in its own block so that the canvas is read after its end: the write has to
    // be in the context's bitmap by then.
    TBitmapRelatedDC related(canvas->Handle());
    ASSERT_TRUE(related.IsRelated());
    EXPECT_EQ(related.Width(), 5);
    // Three bytes a pixel in the order blue, green, red; clearing blue turns white into yellow.
    related.ScanLine(2)[3 * 2] = 0;  // blue of (2, 2)
    EXPECT_THROW(related.SetSize(7, 7), EInvalidGraphicOperation);
  }
  EXPECT_EQ(At(*canvas, 2, 2), RGB(255, 255, 0));
  HDC screen = GetDC(nullptr);
  // A screen context has no memory bitmap selected whose pixels could be shared, so the object
  // stays empty instead of failing.
  TBitmapRelatedDC none(screen);
  EXPECT_FALSE(none.IsRelated());
  EXPECT_TRUE(none.Empty());
  ReleaseDC(nullptr, screen);
}

TEST(DIB, DrawsPartsOfItsPixelsUnderTheCanvasMapping) {
  // Both row orders must give the same picture, since source rectangles count from the top in
  // either case.
  for (bool topDown : {true, false}) {
    vn::Dib d(4, 4, 24, topDown);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) d.SetPixel(x, y, d.ColorToValue(RGB(x * 60, y * 60, 7)));
    TBitmap source;
    source.SetHandle(std::make_shared<vn::Dib>(d));
    TDIB dib;
    dib.AssignFromBitmap(source);
    auto canvas = Target(8, 8, RGB(255, 255, 255));
    SetMapMode(canvas->Handle(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas->Handle(), 1, 1, nullptr);
    SetViewportExtEx(canvas->Handle(), 2, 2, nullptr);     // a logical unit is 2 pixels
    // The target is 2 x 2 logical units, thus 4 x 4 pixels, and each source pixel fills a 2 x 2
    // block. Target (0, 0) shows source (1, 2) and target (3, 3) shows source (2, 3); (4, 4) lies
    // just outside and stays white.
    dib.StretchDraw(*canvas, {0, 0, 2, 2}, {1, 2, 3, 4});  // source columns 1-2, rows 2-3
    EXPECT_EQ(GetMapMode(canvas->Handle()), MM_ANISOTROPIC);
    // Needed before At is used: under the doubled mapping At(3, 3) would read device pixel (6, 6).
    TCoordMap::ResetCanvas(canvas.get());
    EXPECT_EQ(At(*canvas, 0, 0), RGB(60, 120, 7)) << topDown;
    EXPECT_EQ(At(*canvas, 3, 3), RGB(120, 180, 7)) << topDown;
    EXPECT_EQ(At(*canvas, 4, 4), RGB(255, 255, 255)) << topDown;
    TBitmap back;
    dib.AssignToBitmap(back);
    EXPECT_EQ(back.Image().PixelColor(3, 3), RGB(180, 180, 7));
  }
}

TEST(PictureFormats, BitmapsAndPackedBitmapsMapToTheSafeBitmap) {
  EXPECT_EQ(FindFileFormat("bmp"), &TSafetyBitmap::StaticClass());
  // The lookup ignores case and accepts the extension with or without its dot; an extension that
  // is not registered gives null.
  EXPECT_EQ(FindFileFormat(".Cbm"), &TSafetyBitmap::StaticClass());
  EXPECT_EQ(FindClipboardFormat(CF_DIB), &TSafetyBitmap::StaticClass());
  EXPECT_EQ(FindFileFormat("gif"), nullptr);
  auto g = CreateGraphicForExtension("CBM");
  ASSERT_TRUE(dynamic_cast<TSafetyBitmap*>(g.get()));
  TStringStream s(Packed(BmpOf(Pattern(4))));
  g->LoadFromStream(s);
  EXPECT_EQ(g->Width(), 6);
  bool described = false;
  for (const TPictureFileFormat& f : FileFormats())
    described |= f.Extension == "CBM" && f.Description == "Compressed Bitmaps";
  EXPECT_TRUE(described);
}
