#pragma once
// The shadow direction panel: eight direction buttons, the distance in
// percent of the font size, and a small sample letter showing the shadow.
#include <functional>

#include "base/controls/spin_edit.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

class TDrawSite;
class TLOText;
class TMatrixImagePack;

// The offsets of direction 1..8 at distance D (the text's Shadow presets).
void ShadowDirectionOffsets(int Direction, int D, int& X, int& Y);
// The direction and distance a free shadow's offsets show; false (nothing
// changes) when both are 0.
bool ShadowDirectionOf(int X, int Y, int& Direction, int& D);

using TShadowChangeEvent = std::function<void(int Direction, int OffsetX, int OffsetY)>;

class TfrmShadowSample : public TForm {
  VN_CLASS(TfrmShadowSample, TForm)
 public:
  explicit TfrmShadowSample(TComponent* AOwner = nullptr);
  ~TfrmShadowSample() override;

  // Shows a text's Shadow, ShadowOffsetX and ShadowOffsetY.
  void SetShadow(int Direction, int OffsetX, int OffsetY);
  int Direction() const { return FDirection; }
  int OffsetX() const { return FOffsetX; }
  int OffsetY() const { return FOffsetY; }
  int Distance() const { return tbDistance->Position(); }
  TShadowChangeEvent OnChange;

  TSpeedButton* Button(int Direction) const { return FButtons[Direction - 1]; }
  TLOText* SampleText() const { return FSample; }
  TTrackBar* tbDistance;
  TExSpinEdit* spnDistance;
  TDrawSite* SampleSite;

 private:
  void ApplyDistance();
  void SpinChanged();
  TSpeedButton* FButtons[8] = {};
  TMatrixImagePack* FPictures = nullptr;
  TLOText* FSample = nullptr;
  int FDirection = 8, FOffsetX = 7, FOffsetY = 7;
  bool FApplying = false;
};
