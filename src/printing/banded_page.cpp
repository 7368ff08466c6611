/*
 * Cuts a page region into bands, lends a canvas for each and stretches the finished ones onto the
 * printer. The caller draws on GetCanvas after each NextBand that returns true. Each NextBand
 * first writes out the band before it, and the destructor writes the last one and restores the
 * printer context. FBandBitmap exists only while a band is being drawn; without it, drawing goes
 * straight to the printer canvas.
 */
#include "printing/banded_page.h"

#include <algorithm>

#include "platform/rtl/numerics.h"

namespace {
constexpr int64_t kBandPixels = 5 * 1048576;
}

TBandCanvas::~TBandCanvas() { DropContext(); }

void TBandCanvas::DropContext() {
  if (!FContext) return;
  // The canvas must let go of the context before it is freed.
  SetHandle(nullptr);
  FContext.reset();
}

void TBandCanvas::SetBitmap(TBitmap* Value) {
  DropContext();
  ReleaseHandle();
  FBitmap = Value;
}

void TBandCanvas::CreateHandle() {
  const int dpi = FixedPixelsPerInch != 0 ? FixedPixelsPerInch : GetDeviceCaps(GetReferenceDC(), LOGPIXELSY);
  FContext = CreateBitmapDC(GetBitmap(), dpi, DT_RASPRINTER);
  SetHandle(FContext.get());
  if (dpi != Font().PixelsPerInch()) {
    // The point size is read before and set again after the resolution changes, so the font's
    // pixel height follows the new one.
    const int size = Font().Size();
    Font().SetPixelsPerInch(dpi);
    Font().SetSize(size);
  }
}

HBITMAP TBandCanvas::GetBitmap() { return FBitmap ? FBitmap->Handle() : HBITMAP(); }

TStretchPrintPage::TStretchPrintPage(TCanvas* Canvas, const TRect& Rect, TPoint Offset, bool Banded, int DPI)
    : FCanvas(Canvas), FRect(Rect) {
  HDC dc = Canvas->Handle();
  FSavedState = SaveDC(dc);
  FResX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
  FResY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  FDPI = DPI > 0 ? DPI : std::max(FResX, FResY);
  FBandCanvas.FixedPixelsPerInch = FDPI;
  // The paper's corner lands on Offset.
  OffsetWindowOrgEx(dc, -Offset.X, -Offset.Y, nullptr);
  if (!Banded) {
    FBandCount = 1;
    return;
  }
  const int64_t pageW = std::max(0, Rect.Right - Rect.Left), pageH = std::max(0, Rect.Bottom - Rect.Top);
  if (pageW == 0 || pageH == 0) return;
  // At least one pixel each way, and at least one row per band.
  const int64_t w = std::max<int64_t>(1, MulDiv(int32_t(pageW), FDPI, FResX));
  const int64_t h = std::max<int64_t>(1, MulDiv(int32_t(pageH), FDPI, FResY));
  // q is how many rows fit in a band. At 4960 x 7016 pixels, q is 1057 and n is 7, giving bands of
  // 1002 or 1003 rows.
  const int64_t q = std::max<int64_t>(1, kBandPixels / w);
  const int64_t n = h <= q ? 1 : (h + q - 1) / q;
  for (int64_t e = 0; e < n; ++e) {
    TBand band;
    band.Width = int(w);
    // Differences of running totals, so the heights add up to h exactly and neighbouring bands
    // share their edge.
    band.Height = int((e + 1) * h / n - e * h / n);
    band.Dest = {Rect.Left, int(Rect.Top + e * pageH / n), Rect.Right, int(Rect.Top + (e + 1) * pageH / n)};
    FBands.push_back(band);
  }
  FBandCount = int(n);
}

TStretchPrintPage::~TStretchPrintPage() {
  try {
    // An exception must not leave a destructor, so a failed last write is dropped.
    WriteBand();
  } catch (...) {
  }
  FBandCanvas.SetBitmap(nullptr);
  RestoreDC(FCanvas->Handle(), FSavedState);
}

TCanvas* TStretchPrintPage::GetCanvas() { return FBandBitmap ? static_cast<TCanvas*>(&FBandCanvas) : FCanvas; }

void TStretchPrintPage::WriteBand() {
  if (!FBandBitmap) return;
  FBandCanvas.SetBitmap(nullptr);
  const TBand& band = FBands[FBandIndex - 1];
  const TRect& d = band.Dest;
  StretchDIBits(FCanvas->Handle(), d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top, 0, 0, band.Width,
                band.Height, FBandBitmap->Image(), AndMode ? SRCAND : SRCCOPY);
  FBandBitmap.reset();
}

bool TStretchPrintPage::NextBand() {
  WriteBand();
  const bool due = FBandIndex < FBandCount;
  // Without bands this returns true once, with no bitmap made.
  if (due && !FBands.empty()) {
    // FBandIndex still counts the bands begun so far, so it indexes the next one; after the
    // increment, WriteBand finds the same band at FBandIndex - 1.
    const TBand& band = FBands[FBandIndex];
    FBandBitmap = std::make_unique<TSafetyBitmap>();
    FBandBitmap->SetPixelFormat(pf24bit);
    FBandBitmap->SetSize(band.Width, band.Height);
    FBandCanvas.SetReferenceDC(FCanvas->Handle());
    FBandCanvas.SetBitmap(FBandBitmap.get());
    // Drawing in the paper's printer pixels lands in the band.
    SetWindowOrgEx(FBandCanvas.Handle(), MulDiv(band.Dest.Left, FDPI, FResX), MulDiv(band.Dest.Top, FDPI, FResY),
                   nullptr);
  }
  if (due) ++FBandIndex;
  return due;
}
