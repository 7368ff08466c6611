// Banded pages: the band layout within the pixel budget, a single pass
// without bands, bands stretched where the page's coordinates put them, the
// AND combination, and bands on a real PDF job.
#include <gtest/gtest.h>

#include "platform/printing/printer.h"
#include "platform/rtl/numerics.h"
#include "printing/banded_page.h"
#include "printing/printer_fixtures.h"

namespace {

// A raster "printer" of w x h pixels at dpi, white.
struct RasterPrinter {
  HBITMAP Bits;
  std::unique_ptr<TOwnedDCCanvas> Canvas;
  RasterPrinter(int w, int h, int dpi) : Bits(CreateBitmap(w, h, 24)) {
    // The context is made as a raster printer with the given dpi, the figure the page's scaling is
    // reckoned from.
    Canvas = std::make_unique<TOwnedDCCanvas>(CreateBitmapDC(Bits, dpi, DT_RASPRINTER));
    Canvas->Brush().SetColor(clWhite);
    Canvas->FillRect(Rect(0, 0, w, h));
  }
  TColor At(int x, int y) { return Canvas->Pixels(x, y); }
};

TEST(BandedPage, BandsTileThePageWithinTheBudget) {
  RasterPrinter printer(10, 10, 600);
  struct Case {
    TRect rect;
    int dpi, bands;
  };
  // The budget is 5,242,880 pixels a band. 600 x 900 at 254 dpi is 254 x 381 pixels, one band.
  // 5000 x 7020 at 600 dpi allows 1048 rows a band, so 7020 rows need 7. 4961 x 7016 at 254 dpi is
  // 2100 x 2970, just over the budget, so 2. The last case has 0, which leaves the count
  // unchecked.
  for (const Case& c : {Case{Rect(0, 0, 600, 900), 254, 1}, Case{Rect(100, 50, 5100, 7070), 600, 7},
                        Case{Rect(0, 0, 4961, 7016), 254, 2}, Case{Rect(-30, -30, 9000, 30000), 1200, 0}}) {
    TStretchPrintPage page(printer.Canvas.get(), c.rect, {0, 0}, true, c.dpi);
    const auto& bands = page.Bands();
    if (c.bands) {
      EXPECT_EQ(int(bands.size()), c.bands);
    }
    ASSERT_FALSE(bands.empty());
    const int w = MulDiv(c.rect.Right - c.rect.Left, c.dpi, 600);
    const int h = MulDiv(c.rect.Bottom - c.rect.Top, c.dpi, 600);
    // top follows the bands down the printer's rows and height adds up their own rows; both have
    // to come out exactly, whatever the rounding per band.
    int top = c.rect.Top, height = 0;
    for (const auto& b : bands) {
      EXPECT_EQ(b.Dest.Top, top) << "no gap, no overlap";
      EXPECT_EQ(b.Dest.Left, c.rect.Left);
      EXPECT_EQ(b.Dest.Right, c.rect.Right);
      EXPECT_EQ(b.Width, w);
      EXPECT_LE(int64_t(b.Width) * b.Height, 5 * 1048576);
      top = b.Dest.Bottom;
      height += b.Height;
    }
    EXPECT_EQ(top, c.rect.Bottom);
    EXPECT_EQ(height, h);
    EXPECT_EQ(page.BandCount(), int(bands.size()));
  }
  // A page with nothing in it has no band; a sliver keeps a pixel.
  TStretchPrintPage empty(printer.Canvas.get(), Rect(10, 10, 10, 500), {0, 0}, true, 254);
  EXPECT_FALSE(empty.NextBand());
  TStretchPrintPage sliver(printer.Canvas.get(), Rect(0, 0, 1, 1), {0, 0}, true, 72);
  ASSERT_EQ(sliver.Bands().size(), 1u);
  // 1 pixel at 72 of 600 dpi is 0.12 and would round to 0.
  EXPECT_EQ(sliver.Bands()[0].Width, 1);
}

TEST(BandedPage, WithoutBandsOnePassDrawsOnThePrinter) {
  RasterPrinter printer(100, 100, 600);
  TStretchPrintPage page(printer.Canvas.get(), Rect(0, 0, 100, 100), {0, 0}, false, 0);
  EXPECT_EQ(page.BandCount(), 1);
  ASSERT_TRUE(page.NextBand());
  EXPECT_EQ(page.GetCanvas(), printer.Canvas.get());
  EXPECT_FALSE(page.NextBand());
}

TEST(BandedPage, BandsLandWhereThePageCoordinatesPutThem) {
  RasterPrinter printer(400, 400, 600);
  HDC dc = printer.Canvas->Handle();
  // The level is noted before the page exists. A state the page saved and did not restore would
  // make the SaveDC after its scope return more than level + 1.
  const int level = SaveDC(dc);
  {
    // Bands at 300 dpi for a 600 dpi printer; the paper's corner at (20, 10).
    TStretchPrintPage page(printer.Canvas.get(), Rect(0, 0, 300, 300), {20, 10}, true, 300);
    int passes = 0;
    while (page.NextBand()) {
      ++passes;
      TCanvas* band = page.GetCanvas();
      EXPECT_NE(band, printer.Canvas.get());
      band->Brush().SetColor(clBlack);
      band->FillRect(Rect(50, 25, 100, 50));  // page pixels 100..200 x 50..100
    }
    EXPECT_EQ(passes, 1);
  }
  EXPECT_EQ(SaveDC(dc), level + 1) << "the printer's state was given back";
  RestoreDC(dc, -1);
  // With the paper's corner added, the rectangle covers 120 to 219 across and 60 to 109 down; the
  // points lie just inside and just outside those edges.
  EXPECT_EQ(printer.At(125, 65), clBlack);
  EXPECT_EQ(printer.At(219, 109), clBlack);
  EXPECT_EQ(printer.At(119, 59), clWhite);
  EXPECT_EQ(printer.At(221, 111), clWhite);
  EXPECT_EQ(printer.At(20, 10), clWhite) << "the rest of the band is white";
}

TEST(BandedPage, AndModeLeavesThePageUnderWhiteUnchanged) {
  RasterPrinter printer(100, 100, 300);
  printer.Canvas->Brush().SetColor(TColor(0x808080));
  printer.Canvas->FillRect(Rect(0, 0, 100, 50));
  {
    TStretchPrintPage page(printer.Canvas.get(), Rect(0, 0, 100, 100), {0, 0}, true, 300);
    while (page.NextBand()) {
      page.GetCanvas()->Brush().SetColor(clBlack);
      page.GetCanvas()->FillRect(Rect(0, 90, 10, 100));
      // Set after the drawing and still in time for this band, which is put on the page once the
      // loop body is done.
      page.AndMode = true;
    }
  }
  // White AND grey is 0xFFFFFF & 0x808080, which leaves the grey; black gives 0 over anything.
  EXPECT_EQ(printer.At(50, 25), TColor(0x808080));
  EXPECT_EQ(printer.At(50, 75), clWhite);
  EXPECT_EQ(printer.At(5, 95), clBlack);
}

TEST(BandedPage, BandsOnAPdfJobLandOnThePage) {
  const auto dir = vn::test::TestFolder("vn-bands-pdf");
  auto source = std::make_unique<vn::test::FakePrinterSource>();
  source->Add(vn::printing::PdfPrinterName(), vn::printing::CreatePdfPrinter());
  vn::test::ScopedPrinters scope(std::move(source));
  const std::string out = (dir / "bands.pdf").string();
  vn::test::ScopedPdfFile file(out);
  Printer()->BeginDoc();
  {
    // Bands of 254 dpi: one inch in from the corner, half an inch square.
    TStretchPrintPage page(Printer()->Canvas(), Rect(0, 0, 1800, 1800), {0, 0}, true, 254);
    while (page.NextBand()) {
      page.GetCanvas()->Brush().SetColor(clBlack);
      // 254 band pixels are one inch and 381 are one and a half, so the page rendered at 100 dpi
      // shows the square from 100 to 150.
      page.GetCanvas()->FillRect(Rect(254, 254, 381, 381));
    }
  }
  Printer()->EndDoc();
  const QRect box = vn::test::DarkBox(vn::test::RenderPdfPage(out, 1, 100));
  EXPECT_NEAR(box.left(), 100, 1);
  EXPECT_NEAR(box.top(), 100, 1);
  // QRect::right() is the last pixel inside, one less than the edge.
  EXPECT_NEAR(box.right() + 1, 150, 1);
  EXPECT_NEAR(box.bottom() + 1, 150, 1);
}

}  // namespace
