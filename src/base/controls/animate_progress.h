#pragma once
// The progress bar of the progress window: a small figure walks across a
// background picture, its two frames alternating as it moves.
#include "base/controls/image_pack_controls.h"
#include "base/controls/sprites.h"

class TAnimateProgressBar : public TBitmapControl {
  VN_CLASS(TAnimateProgressBar, TBitmapControl)
 public:
  explicit TAnimateProgressBar(TComponent* Owner = nullptr);
  ~TAnimateProgressBar() override;

  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Position() const { return FPosition; }
  // Not clamped; a value past Max draws the figure at the end.
  void SetPosition(int Value);
  int BasePicIdx() const { return FBasePicIdx; }
  void SetBasePicIdx(int Value);
  int AnimePic0Idx() const { return FAnimeIdx[0]; }
  void SetAnimePic0Idx(int Value) { SetAnimeIdx(0, Value); }
  int AnimePic1Idx() const { return FAnimeIdx[1]; }
  void SetAnimePic1Idx(int Value) { SetAnimeIdx(1, Value); }
  int OfsY() const { return FOfsY; }
  void SetOfsY(int Value);
  bool StartOuter() const { return FStartOuter; }
  void SetStartOuter(bool Value);
  bool EndOuter() const { return FEndOuter; }
  void SetEndOuter(bool Value);
  int StepDevide() const { return FStepDevide; }
  void SetStepDevide(int Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value);

  int PositionToX(int P);
  // The frame shown (0 or 1) and the figure's place.
  int ShownFrame() const { return FSprites[0]->Visible() ? 0 : 1; }
  int FigureX() const { return FSprites[0]->X(); }

 protected:
  void Paint() override;

 private:
  void ApplyPosition(int P);
  void SetAnimeIdx(int Frame, int V);
  void LoadFrame(int Frame);
  bool ImagesValid() const;

  int FMin = 0, FMax = 100, FPosition = 0, FBasePicIdx = 0, FAnimeIdx[2] = {0, 0}, FOfsY = 0, FStepDevide = 5;
  bool FStartOuter = false, FEndOuter = false, FTransparent = false;
  TColor FTransparentColor = TColor(0xF0F0F0);
  TSPRspritesBase FList;
  TSPRsprite* FSprites[2];
  TPicture FBasePic, FAnimePic[2];
};
