/*
 * Drives the drawing objects (pen, brush, font, canvas, bitmap and picture) on bitmaps a few
 * pixels in size and reads single pixels back. Two mechanisms run through the tests: a change to a
 * tool or to pixels is reported to the owner's change handler, and assigned bitmaps share one
 * image until one of them is written. Mapping to GDI is checked through the handles. The bitmap
 * codec is global state, so the streaming test installs one and takes it out again.
 */
#include <gtest/gtest.h>

#include "platform/gdi/graphic.h"

namespace {

// Sets the bitmap to w x h pixels in 24 bits, filled white.
void Prepare(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
}

}  // namespace

TEST(GdiTools, DefaultsAssignAndChangeEvents) {
  TPen pen;
  TBrush brush;
  TFont font;
  EXPECT_EQ(pen.Color(), clBlack);
  EXPECT_EQ(pen.Width(), 1);
  EXPECT_EQ(pen.Mode(), pmCopy);
  EXPECT_EQ(brush.Color(), clWhite);
  EXPECT_EQ(brush.Style(), bsSolid);
  int changes = 0;
  pen.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &pen);
    ++changes;
  });
  pen.SetColor(clBlack);  // unchanged: no event
  pen.SetColor(clRed);
  pen.SetWidth(-1);  // refused
  EXPECT_EQ(changes, 1);
  TPen other;
  other.SetStyle(psDot);
  // Two properties differ here, colour (red to black) and style (solid to dot), yet one Assign
  // raises one event: the count goes from 1 to 2.
  pen.Assign(&other);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(pen.Style(), psDot);
  EXPECT_EQ(pen.Color(), clBlack);
  EXPECT_EQ(pen.Handle()->Kind(), PS_DOT);
  EXPECT_THROW(pen.Assign(&brush), Exception);

  brush.SetStyle(bsClear);
  brush.SetColor(clRed);  // a colour makes the brush solid again
  EXPECT_EQ(brush.Style(), bsSolid);
  brush.SetStyle(bsDiagCross);
  EXPECT_EQ(brush.Handle()->Style, BS_HATCHED);
  EXPECT_EQ(brush.Handle()->Hatch, HS_DIAGCROSS);

  font.SetPixelsPerInch(96);
  font.SetSize(9);
  // Height is minus size times pixels per inch over 72: 9 * 96 / 72 = 12. At 254 pixels per inch
  // the same 9 points give 31.75, rounded to 32.
  EXPECT_EQ(font.Height(), -12);
  TFont print;
  print.SetPixelsPerInch(254);
  print.Assign(&font);  // keeps the point size
  EXPECT_EQ(print.Size(), 9);
  EXPECT_EQ(print.Height(), -32);
  font.SetStyle({fsBold, fsItalic});
  // Orientation is in tenths of a degree, so 900 is a quarter turn.
  font.SetOrientation(900);
  const LOGFONT lf = font.LogFont();
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfFaceName, font.Name());
}

TEST(GdiCanvas, DrawsWithItsToolsAndReportsChanges) {
  TBitmap b;
  Prepare(b, 6, 4);
  TCanvas& c = b.Canvas();
  int changes = 0;
  b.SetOnChange([&](TObject*) { ++changes; });
  // Without the clear brush the rectangle would fill its inside, and the inversions below would
  // start from other pixels.
  c.Brush().SetStyle(bsClear);
  c.Rectangle(0, 0, 6, 4);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c.Pixels(0, 0), clBlack);
  EXPECT_EQ(c.Pixels(2, 2), clWhite);
  // pmNot ignores the pen's colour and inverts what is there. (0, 1) lies on the black outline and
  // (2, 1) on the white inside, so they swap.
  c.Pen().SetMode(pmNot);
  c.MoveTo(0, 1);
  c.LineTo(6, 1);
  EXPECT_EQ(c.Pixels(0, 1), clWhite);  // black inverted
  EXPECT_EQ(c.Pixels(2, 1), clBlack);
  EXPECT_EQ(c.PenPos(), (TPoint{6, 1}));
  c.Brush().SetColor(clRed);
  c.FillRect({1, 2, 3, 3});
  EXPECT_EQ(c.Pixels(1, 2), clRed);
  c.SetPixels(5, 3, clBlue);
  EXPECT_EQ(c.Pixels(5, 3), clBlue);
  EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 6, 4}));
}

TEST(GdiCanvas, CopyRectUsesTheCopyMode) {
  TBitmap src, dst;
  Prepare(src, 2, 1);
  Prepare(dst, 2, 1);
  src.Canvas().SetPixels(0, 0, clBlack);
  dst.Canvas().SetPixels(1, 0, clRed);
  // The mode is read from the destination canvas. Source AND destination gives black & white =
  // black at pixel 0 and white & red = red at pixel 1.
  dst.Canvas().SetCopyMode(cmSrcAnd);
  dst.Canvas().CopyRect({0, 0, 2, 1}, &src.Canvas(), {0, 0, 2, 1});
  EXPECT_EQ(dst.Canvas().Pixels(0, 0), clBlack);
  EXPECT_EQ(dst.Canvas().Pixels(1, 0), clRed);
}

TEST(GdiBitmap, SizeFormatsAndSharing) {
  TBitmap a;
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.PixelFormat(), pfDevice);
  Prepare(a, 2, 2);
  a.Canvas().SetPixels(1, 1, clRed);
  a.SetSize(3, 3);
  EXPECT_EQ(a.Canvas().Pixels(1, 1), clRed);
  EXPECT_EQ(a.Canvas().Pixels(2, 2), clWhite);  // new pixels are white
  TBitmap b;
  b.Assign(&a);
  EXPECT_TRUE(b.SharesImageWith(a));
  EXPECT_TRUE(b.Equals(&a));
  b.Canvas().SetPixels(0, 0, clBlue);  // b gets pixels of its own
  EXPECT_FALSE(b.SharesImageWith(a));
  EXPECT_EQ(a.Canvas().Pixels(0, 0), clWhite);
  a.ScanLine(0)[0] = 0xFF;  // a writes its own pixels too
  EXPECT_EQ(b.Canvas().Pixels(0, 0), clBlue);
  EXPECT_FALSE(b.Equals(&a));
  b.SetPixelFormat(pf8bit);
  EXPECT_EQ(b.Image().BitCount(), 8);
  EXPECT_EQ(b.Palette()->Entries.size(), 256u);
  b.SetMonochrome(true);
  EXPECT_EQ(b.PixelFormat(), pf1bit);
  EXPECT_THROW(b.SetPixelFormat(pfCustom), EInvalidGraphicOperation);
  // By now b has pixels of its own, so this handle and a refer to one image and the write below
  // goes into it directly.
  HBITMAP held = a.Handle();
  a.Canvas().SetPixels(2, 2, clRed);  // a holder of the handle sees the change
  EXPECT_EQ(held->PixelColor(2, 2), RGB(255, 0, 0));
  HBITMAP h = a.ReleaseHandle();
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(h->Width(), 3);
}

TEST(GdiBitmap, DrawsOpaqueMonoAndTransparent) {
  TBitmap target;
  Prepare(target, 4, 1);
  TBitmap mono;
  mono.SetMonochrome(true);
  mono.SetSize(2, 1);
  mono.Canvas().SetPixels(0, 0, clBlack);
  target.Canvas().Font().SetColor(clRed);  // the text colour
  target.Canvas().Brush().SetColor(clBlue);
  target.Canvas().FillRect({0, 0, 1, 1});  // selects the tools
  target.Canvas().Draw(0, 0, &mono);
  EXPECT_EQ(target.Canvas().Pixels(0, 0), clRed);   // black -> text colour
  EXPECT_EQ(target.Canvas().Pixels(1, 0), clBlue);  // white -> background colour

  TBitmap pic;
  Prepare(pic, 2, 1);
  pic.Canvas().SetPixels(0, 0, clLime);
  pic.Canvas().SetPixels(1, 0, clYellow);  // bottom-left is lime: the auto key
  // The automatic key carries the clPaletteRelative flag, so comparing it with plain clLime would
  // fail.
  EXPECT_EQ(pic.TransparentColor(), clLime | clPaletteRelative);
  pic.SetTransparent(true);
  // Two pixels stretched to four: lime would cover columns 0 and 1 but is left out, so red and
  // blue from the mono draw stay there.
  target.Canvas().StretchDraw({0, 0, 4, 1}, &pic);
  EXPECT_EQ(target.Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(target.Canvas().Pixels(1, 0), clBlue);
  EXPECT_EQ(target.Canvas().Pixels(2, 0), clYellow);
  EXPECT_EQ(target.Canvas().Pixels(3, 0), clYellow);
  // Setting a colour switches from the automatic key to a fixed one. Now yellow is left out and
  // lime is drawn.
  pic.SetTransparentColor(clYellow);
  EXPECT_EQ(pic.TransparentMode(), tmFixed);
  target.Canvas().Draw(2, 0, &pic);
  EXPECT_EQ(target.Canvas().Pixels(2, 0), clLime);
  EXPECT_EQ(target.Canvas().Pixels(3, 0), clYellow);  // kept from before
}

TEST(GdiBitmap, StreamsThroughTheInstalledCodec) {
  TBitmap b;
  TMemoryStream s;
  EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
  // A stand-in codec: width, height, then the 24-bit pixels.
  vn::SetBitmapCodec({[](TStream& in) {
                        int32_t wh[2];
                        in.ReadBuffer(wh, 8);
                        vn::Dib d(wh[0], wh[1], 24);
                        for (int y = 0; y < wh[1]; ++y) in.ReadBuffer(d.ScanLine(y), wh[0] * 3);
                        return d;
                      },
                      [](const vn::Dib& d, TStream& out) {
                        const vn::Dib c = d.Converted(24);
                        const int32_t wh[2] = {c.Width(), c.Height()};
                        out.WriteBuffer(wh, 8);
                        // Rows are written one by one at width * 3 bytes, 6 for two pixels, so
                        // padding at a row's end never enters the stream. The reader must use the
                        // same count.
                        for (int y = 0; y < c.Height(); ++y) out.WriteBuffer(c.ScanLine(y), c.Width() * 3);
                      }});
  Prepare(b, 2, 2);
  b.Canvas().SetPixels(1, 0, clRed);
  b.SaveToStream(s);
  // Writing leaves the position at the end. Without the rewind the load would find no data.
  s.SetPosition(0);
  TBitmap c;
  c.LoadFromStream(s);
  EXPECT_TRUE(c.Equals(&b));
  EXPECT_EQ(c.PixelFormat(), pf24bit);
  // Later tests in the same process would otherwise keep using this codec.
  vn::SetBitmapCodec({});
}

TEST(GdiPicture, HoldsACopyOrABitmap) {
  TPicture p;
  int changes = 0;
  p.SetOnChange([&](TObject*) { ++changes; });
  TBitmap b;
  Prepare(b, 3, 2);
  p.SetGraphic(&b);
  EXPECT_NE(p.Graphic(), &b);
  EXPECT_EQ(p.Width(), 3);
  EXPECT_TRUE(dynamic_cast<TBitmap*>(p.Graphic())->SharesImageWith(b));
  // Taken as a baseline because SetGraphic may already have raised events.
  const int before = changes;
  p.Bitmap().Canvas().SetPixels(0, 0, clRed);  // the held graphic reports up
  EXPECT_GT(changes, before);
  TPicture q;
  q.Assign(&p);
  EXPECT_EQ(q.Height(), 2);
  q.Assign(nullptr);
  EXPECT_EQ(q.Graphic(), nullptr);
  // Bitmap() still gives an object when no graphic is held, an empty one. Graphic() is therefore
  // checked for null first.
  EXPECT_EQ(q.Bitmap().Width(), 0);
}
