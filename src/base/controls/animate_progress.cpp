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
  FList.SetBaseRect({0, 0, Width(), Height()});
  FSprites[0] = FList.Add(std::make_unique<TSPRsprite>());
  FSprites[1] = FList.Add(std::make_unique<TSPRsprite>());
  FSprites[1]->SetVisible(false);
}

TAnimateProgressBar::~TAnimateProgressBar() = default;

bool TAnimateProgressBar::ImagesValid() const {
  return ImagePack() && ValidImage(FBasePicIdx) && ValidImage(FAnimeIdx[0]) && ValidImage(FAnimeIdx[1]);
}

int TAnimateProgressBar::PositionToX(int P) {
  if (FMax == FMin || !ImagesValid()) return 0;
  const int W = FBasePic.Width(), w = FAnimePic[0].Width();
  const int start = FStartOuter ? -w : 0, end = FEndOuter ? W : W - w;
  if (P <= FMin) return start;
  if (P >= FMax) return end;
  return start + MulDiv(end - start, P - FMin, FMax - FMin);
}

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

void TAnimateProgressBar::SetPosition(int V) {
  ApplyPosition(V);
  Invalidate();
}

void TAnimateProgressBar::SetMin(int V) {
  if (V != FMin) {
    FMin = V;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetMax(int V) {
  if (V != FMax) {
    FMax = V;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetStepDevide(int V) {
  if (V != FStepDevide) {
    FStepDevide = V;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetStartOuter(bool V) {
  if (V != FStartOuter) {
    FStartOuter = V;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetEndOuter(bool V) {
  if (V != FEndOuter) {
    FEndOuter = V;
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetOfsY(int V) {
  if (V != FOfsY) {
    FOfsY = V;
    FSprites[0]->SetY(V);
    FSprites[1]->SetY(V);
    ApplyPosition(FPosition);
  }
  Invalidate();
}

void TAnimateProgressBar::SetBasePicIdx(int V) {
  FBasePicIdx = V;
  if (ValidImage(V) && Width() > 0 && Height() > 0) {
    TPicture image;
    ImagePack()->GetImageSafe(&image, V);
    TBitmap& b = FBasePic.Bitmap();
    b.SetPixelFormat(pf24bit);
    b.SetSize(Width(), Height());
    b.Canvas().StretchDraw({0, 0, Width(), Height()}, image.Graphic());
    FList.SetBackground(&b);
  }
  Invalidate();
}

void TAnimateProgressBar::LoadFrame(int Frame) {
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

void TAnimateProgressBar::SetTransparent(bool V) {
  if (V != FTransparent) {
    FTransparent = V;
    FSprites[0]->MarkDirty();
    FSprites[1]->MarkDirty();
    LoadFrame(0);
    LoadFrame(1);
  }
  Invalidate();
}

void TAnimateProgressBar::SetTransparentColor(TColor V) {
  if (V != FTransparentColor) {
    FTransparentColor = V;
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
  ApplyPosition(FPosition);
  FList.Canvas = &c;
  FList.InvalidateAll();
}
