#include "base/picture_utils.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"

void SetPictureTransparent(TPicture* Picture, TColor TransparentColor, bool Transparent) {
  if (!Picture || !Picture->Graphic() || Picture->Graphic()->Transparent() == Transparent) return;
  TNotifyEvent saved = Picture->OnChange();
  Picture->SetOnChange(nullptr);
  try {
    TGraphic* g = Picture->Graphic();
    if (auto* b = dynamic_cast<TBitmap*>(g)) b->SetTransparentColor(TransparentColor);
    g->SetTransparent(Transparent);
  } catch (...) {
    Picture->SetOnChange(std::move(saved));
    throw;
  }
  Picture->SetOnChange(std::move(saved));
}

bool IsPictureEmpty(const TPicture* Picture) {
  return !Picture || !Picture->Graphic() || Picture->Graphic()->Empty();
}

void StretchDrawPart(TCanvas& Canvas, const TRect& DestRect, TBitmap& Bitmap, const TRect& SrcRect) {
  if (DestRect.Width() == 0 || DestRect.Height() == 0 || SrcRect.Width() == 0 || SrcRect.Height() == 0) return;
  if (SrcRect == TRect{0, 0, Bitmap.Width(), Bitmap.Height()}) {
    Canvas.StretchDraw(DestRect, &Bitmap);
    return;
  }
  // The whole bitmap in logical units becomes the SrcRect part in pixels, so
  // the plain stretch draw copies exactly that part.
  HDC dc = Bitmap.Canvas().Handle();
  const int mode = GetMapMode(dc);
  TPoint viewportOrg{}, windowOrg{};
  TSize viewportExt{}, windowExt{};
  GetViewportOrgEx(dc, &viewportOrg);
  GetViewportExtEx(dc, &viewportExt);
  GetWindowExtEx(dc, &windowExt);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, &windowOrg);
  SetWindowExtEx(dc, Bitmap.Width(), Bitmap.Height(), nullptr);
  SetViewportExtEx(dc, SrcRect.Width(), SrcRect.Height(), nullptr);
  SetViewportOrgEx(dc, SrcRect.Left, SrcRect.Top, nullptr);
  auto restore = [&] {
    SetMapMode(dc, mode);
    if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
      SetWindowExtEx(dc, windowExt.cx, windowExt.cy, nullptr);
      SetViewportExtEx(dc, viewportExt.cx, viewportExt.cy, nullptr);
    }
    SetWindowOrgEx(dc, windowOrg.X, windowOrg.Y, nullptr);
    SetViewportOrgEx(dc, viewportOrg.X, viewportOrg.Y, nullptr);
  };
  try {
    Canvas.StretchDraw(DestRect, &Bitmap);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void ShrinkGraphic(TGraphic& Source, TBitmap& Dest) {
  TBitmap src;
  if (auto* bitmap = dynamic_cast<TBitmap*>(&Source)) {
    src.Assign(bitmap);
    src.SetPixelFormat(pf24bit);
  } else {
    src.SetPixelFormat(pf24bit);
    src.SetSize(Source.Width(), Source.Height());
    src.Canvas().StretchDraw(TRect{0, 0, Source.Width(), Source.Height()}, &Source);
  }
  Dest.SetPixelFormat(pf24bit);
  const int w1 = src.Width(), h1 = src.Height(), w2 = Dest.Width(), h2 = Dest.Height();
  if (w1 <= 0 || h1 <= 0 || w2 <= 0 || h2 <= 0) return;
  std::vector<long long> row(static_cast<size_t>(w1) * 3);
  // Row y covers the source rows from y * h1 / h2 up to (y + 1) * h1 / h2,
  // at least one: when reducing, where the row before ended; when enlarging,
  // the source row under it.
  for (int y = 0; y < h2; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * h1 / h2);
    const int sy2 = std::max(static_cast<int>((static_cast<long long>(y) + 1) * h1 / h2), sy + 1);
    std::fill(row.begin(), row.end(), 0);
    for (int yy = sy; yy < sy2; ++yy) {
      const uint8_t* line = src.ScanLine(yy);
      for (int i = 0; i < w1 * 3; ++i) row[static_cast<size_t>(i)] += line[i];
    }
    const int rows = sy2 - sy;
    uint8_t* out = Dest.ScanLine(y);
    for (int x = 0; x < w2; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * w1 / w2);
      const int sx2 = std::max(static_cast<int>((static_cast<long long>(x) + 1) * w1 / w2), sx + 1);
      const long long count = static_cast<long long>(rows) * (sx2 - sx);
      for (int c = 0; c < 3; ++c) {
        long long sum = 0;
        for (int xx = sx; xx < sx2; ++xx) sum += row[static_cast<size_t>(xx) * 3 + c];
        out[x * 3 + c] = static_cast<uint8_t>(sum / count);
      }
    }
  }
  Dest.Changed(&Dest);
}
