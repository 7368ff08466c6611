/*
 * Draws a figure walking across a stretched background picture as a position moves between two
 * bounds. Two sprites share one list and one place, and the frames alternate purely by which
 * sprite is visible. Setters that affect the path or the frame go through ApplyPosition, which
 * turns the position into an x and picks the sprite. Pictures are fetched from the image pack when
 * an index is set, and Paint fetches those still empty before it hands its canvas to the list.
 */
#include "base/controls/animate_progress.h"

#include "platform/classes/ident_maps.h"
#include "platform/rtl/numerics.h"

VN_PUBLISHED(TAnimateProgressBar) {
  using T = TAnimateProgressBar;
  p.Integer("Min", &T::Min, &T::SetMin);
  p.Integer("Max", &T::Max, &T::SetMax);
  p.Integer("Position", &T::Position, &T::SetPosition);
  p.Integer("BasePicIdx", &T::BasePicIdx, &T::SetBasePicIdx);
  p.Integer("AnimePic0Idx", &T::AnimePic0Idx, &T::SetAnimePic0Idx);
  p.Integer("AnimePic1Idx", &T::AnimePic1Idx, &T::SetAnimePic1Idx);
  p.Integer("OfsY", &T::OfsY, &T::SetOfsY);
  p.Bool("StartOuter", &T::StartOuter, &T::SetStartOuter);
  p.Bool("EndOuter", &T::EndOuter, &T::SetEndOuter);
  p.Integer("StepDevide", &T::StepDevide, &T::SetStepDevide);
  p.Bool("Transparent", &T::Transparent, &T::SetTransparent);
  p.Integer("TransparentColor", &T::TransparentColor, &T::SetTransparentColor).Idents(vn::ColorIdents());
}

TAnimateProgressBar::TAnimateProgressBar(TComponent* Owner) : TBitmapControl(Owner) {
  // FList takes the sprites over through unique_ptr; FSprites only points at them and is valid as
  // long as the list keeps them.
  FList.SetBaseRect({0, 0, Width(), Height()});
  FSprites[0] = FList.Add(std::make_unique<TSPRsprite>());
  FSprites[1] = FList.Add(std::make_unique<TSPRsprite>());
  FSprites[1]->SetVisible(false);
}

TAnimateProgressBar::~TAnimateProgressBar() = default;

bool TAnimateProgressBar::ImagesValid() const {
  return ImagePack() && ValidImage(FBasePicIdx) && ValidImage(FAnimeIdx[0]) && ValidImage(FAnimeIdx[1]);
}

// Maps a position to the figure's left edge. With a 200 pixel background, a 20 pixel figure and
// bounds 0 and 100, position 50 gives 0 + 180 * 50 / 100 = 90. An outer start begins at -20 and an
// outer end stops at 200, so the figure is then wholly off the bar.
int TAnimateProgressBar::PositionToX(int P) {
  if (FMax == FMin || !ImagesValid()) return 0;
  const int W = FBasePic.Width(), w = FAnimePic[0].Width();
  const int start = FStartOuter ? -w : 0, end = FEndOuter ? W : W - w;
  // With reversed bounds one of these two tests holds for any P, so the scaling below runs only
  // with a positive divisor.
  if (P <= FMin) return start;
  if (P >= FMax) return end;
  return start + MulDiv(end - start, P - FMin, FMax - FMin);
}

// With a step of 5, x from 5 to 9 gives quotient 1 and shows sprite 0, while 10 to 14 gives 2 and
// shows sprite 1. A step of 0 keeps sprite 0 and avoids the division.
void TAnimateProgressBar::ApplyPosition(int P) {
  const int x = PositionToX(P);
  FPosition = P;
  FSprites[0]->SetX(x);
  FSprites[1]->SetX(x);
  // Truncating division, as the figure may start left of the bar.
  const bool first = FStepDevide == 0 || (x / FStepDevide) % 2 != 0;
  FSprites[0]->SetVisible(first);
  FSprites[1]->SetVisible(!first);
}

void TAnimateProgressBar::SetPosition(int Value) {
  ApplyPosition(Value);
  Invalidate();
}

void TAnimateProgressBar::SetMin(int Value) {
  if (Value != FMin) {
    FMin = Value;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetMax(int Value) {
  if (Value != FMax) {
    FMax = Value;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetStepDevide(int Value) {
  if (Value != FStepDevide) {
    FStepDevide = Value;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetStartOuter(bool Value) {
  if (Value != FStartOuter) {
    FStartOuter = Value;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetEndOuter(bool Value) {
  if (Value != FEndOuter) {
    FEndOuter = Value;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetOfsY(int Value) {
  if (Value != FOfsY) {
    FOfsY = Value;
    // The height is written straight to the sprites, since ApplyPosition sets only x and
    // visibility.
    FSprites[0]->SetY(Value);
    FSprites[1]->SetY(Value);
    ApplyPosition(FPosition);
  }
  Invalidate();
}

// The index is kept even when nothing can be loaded yet, which lets Paint try again with it later.
void TAnimateProgressBar::SetBasePicIdx(int Value) {
  FBasePicIdx = Value;
  if (ValidImage(Value) && Width() > 0 && Height() > 0) {
    TPicture image;
    ImagePack()->GetImageSafe(&image, Value);
    TBitmap& b = FBasePic.Bitmap();
    b.SetPixelFormat(pf24bit);
    // The bitmap takes the control's size, so FBasePic.Width() is also the length of the path that
    // PositionToX uses.
    b.SetSize(Width(), Height());
    b.Canvas().StretchDraw({0, 0, Width(), Height()}, image.Graphic());
    FList.SetBackground(&b);
  }
  Invalidate();
}

void TAnimateProgressBar::LoadFrame(int Frame) {
  // An invalid index leaves the frame's earlier picture in place.
  if (!ValidImage(FAnimeIdx[Frame])) return;
  ImagePack()->GetImageSafe(&FAnimePic[Frame], FAnimeIdx[Frame]);
  TBitmap& b = FAnimePic[Frame].Bitmap();
  FSprites[Frame]->SetGraphic(&b);
  if (FTransparent) FSprites[Frame]->SetTransparentColor(FTransparentColor);
}

void TAnimateProgressBar::SetAnimeIdx(int Frame, int V) {
  FAnimeIdx[Frame] = V;
  LoadFrame(Frame);
  Invalidate();
}

void TAnimateProgressBar::SetTransparent(bool Value) {
  if (Value != FTransparent) {
    FTransparent = Value;
    FSprites[0]->MarkDirty();
    FSprites[1]->MarkDirty();
    LoadFrame(0);
    LoadFrame(1);
  }
  Invalidate();
}

void TAnimateProgressBar::SetTransparentColor(TColor Value) {
  if (Value != FTransparentColor) {
    FTransparentColor = Value;
    // While transparency is off the colour is only stored; SetTransparent applies it through
    // LoadFrame when it is turned on.
    if (FTransparent) {
      LoadFrame(0);
      LoadFrame(1);
    }
  }
  Invalidate();
}

void TAnimateProgressBar::Paint() {
  TCanvas& c = *Canvas();
  if (!ImagePack()) {
    c.Pen().SetStyle(psDash);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, Width(), Height());
    c.Pen().SetStyle(psSolid);
    c.Brush().SetStyle(bsSolid);
    return;
  }
  // The pack may have been filled only after the indices were set.
  if (FBasePic.Width() == 0) SetBasePicIdx(FBasePicIdx);
  for (int f = 0; f < 2; ++f)
    if (FAnimePic[f].Width() == 0) LoadFrame(f);
  // Run again because PositionToX returns 0 until the pictures are valid, and their widths may
  // have become known just above.
  ApplyPosition(FPosition);
  FList.Canvas = &c;
  FList.InvalidateAll();
}
