/*
 * Chooses how far a JPEG may be reduced while decoding, and draws pictures into bitmaps and
 * thumbnails. RenderPictureToJPEG makes a bitmap and lets DrawPictureToBitmap fill it; that sets
 * the draft scale first, because the scale must be in place before the JPEG's pixels are used.
 * Scale and transparency settings stay on the caller's graphic afterwards.
 */
#include "graphics/picture_helpers.h"

#include <algorithm>

#include "base/geometry_utils.h"
#include "base/picture_utils.h"

// Compares the longer sides. For 4000 x 3000 in 400 x 300, 8 * 400 = 3200 is below 4000, so an
// eighth (500 pixels) is enough; in 600 x 450, 4800 is not, but 2400 is, which gives a quarter.
TJPEGScale JPEGScaleFor(int PictureW, int PictureH, int W, int H) {
  const TRect fitted = FitRectSize(TRect{0, 0, PictureW, PictureH}, W, H);
  const int64_t a = std::max(fitted.Width(), fitted.Height());
  const int64_t b = std::max(PictureW, PictureH);
  if (8 * a < b) return jsEighth;
  if (4 * a < b) return jsQuarter;
  if (2 * a < b) return jsHalf;
  return jsFullSize;
}

namespace {
void SetScaleFor(TGraphic* Graphic, int W, int H, bool Fast) {
  auto* j = dynamic_cast<TJPEGImage*>(Graphic);
  if (!j) return;
  // A JPEG's width and height follow its scale, so it goes back to full size before it is
  // measured; otherwise a second call would start from the reduced size.
  j->SetScale(jsFullSize);
  j->SetScale(JPEGScaleFor(j->Width(), j->Height(), W, H));
  j->SetPerformance(Fast ? jpBestSpeed : jpBestQuality);
  j->SetSmoothing(!Fast);
}

TBitmap* CanvasBitmapOf(TGraphic* Graphic) {
  if (auto* b = dynamic_cast<TBitmap*>(Graphic)) return b;
  if (auto* j = dynamic_cast<TJPEGImage*>(Graphic)) return &j->Bitmap();
  return nullptr;
}

// The inner try begins after the graphic's lock, so a failure to take that lock releases the
// target canvas alone.
template <class F>
void Locked(TCanvas& Canvas, TGraphic* Graphic, F draw) {
  Canvas.Lock();
  try {
    LockGraphicCanvas(Graphic);
    try {
      draw();
    } catch (...) {
      UnlockGraphicCanvas(Graphic);
      throw;
    }
    UnlockGraphicCanvas(Graphic);
  } catch (...) {
    Canvas.Unlock();
    throw;
  }
  Canvas.Unlock();
}
}  // namespace

void SetJPEGDraftScale(TGraphic* Graphic, int W, int H) { SetScaleFor(Graphic, W, H, true); }
void SetJPEGQualityScale(TGraphic* Graphic, int W, int H) { SetScaleFor(Graphic, W, H, false); }

void LockGraphicCanvas(TGraphic* Graphic) {
  if (TBitmap* b = CanvasBitmapOf(Graphic)) b->Canvas().Lock();
}

void UnlockGraphicCanvas(TGraphic* Graphic) {
  if (TBitmap* b = CanvasBitmapOf(Graphic)) b->Canvas().Unlock();
}

void LockedStretchDraw(TCanvas& Canvas, const TRect& Rect, TGraphic* Graphic) {
  Locked(Canvas, Graphic, [&] { Canvas.StretchDraw(Rect, Graphic); });
}

void LockedDraw(TCanvas& Canvas, int X, int Y, TGraphic* Graphic) {
  Locked(Canvas, Graphic, [&] { Canvas.Draw(X, Y, Graphic); });
}

void DrawPictureToBitmap(TPicture* Picture, TBitmap* Dest, TColor TransparentColor, TColor BackColor,
                         bool FastJPEG) {
  if (!Picture || !Dest || !Picture->Graphic()) return;
  TGraphic* g = Picture->Graphic();
  if (FastJPEG) SetJPEGDraftScale(g, Dest->Width(), Dest->Height());
  auto* bitmap = dynamic_cast<TBitmap*>(g);
  if (!bitmap) {
    LockedStretchDraw(Dest->Canvas(), TRect{0, 0, Dest->Width(), Dest->Height()}, g);
    return;
  }
  if (TransparentColor == clNone) {
    ShrinkGraphic(*bitmap, *Dest);
    return;
  }
  SetPictureTransparent(Picture, TransparentColor, TransparentColor != TColor(-1));
  TBitmap back;
  back.SetPixelFormat(pf24bit);
  // Composed at the picture's own size and reduced afterwards, so that edge pixels average with
  // BackColor and not with the transparent colour.
  back.SetSize(Picture->Width(), Picture->Height());
  back.Canvas().Brush().SetColor(BackColor);
  back.Canvas().FillRect(TRect{0, 0, back.Width(), back.Height()});
  LockedDraw(back.Canvas(), 0, 0, Picture->Graphic());
  ShrinkGraphic(back, *Dest);
}

void RenderPictureToJPEG(TPicture* Picture, TJPEGImage* JPEG, int Width, int Height, TColor TransparentColor,
                         TColor BackColor, bool FastJPEG) {
  if (!JPEG) return;
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(Width, Height);
  DrawPictureToBitmap(Picture, &b, TransparentColor, BackColor, FastJPEG);
  JPEG->Assign(&b);
  JPEG->Compress();
}
