#pragma once
// The gradation controls shared by the fill panel's gradation page and the
// gradation selector: colour count and repetition, one colour button per
// colour, the four kind samples, the angle, the sample patterns and the
// colour reversal. They edit a fill the host owns; every edit reaches the
// host through that fill's change notification.
#include <array>

#include "base/controls/spin_edit.h"
#include "dialogs/fill/color_popup.h"
#include "graphics/fill_style.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

class TGradationPage : public TPanel {
  VN_CLASS(TGradationPage, TPanel)
 public:
  // What differs between the two hosts: hints, and the unit labels "色"
  // and "回" behind the counts.
  struct THints {
    AnsiString ColorCount, RepeatCount, Angle, Kind;
    bool Units = false;
  };
  TGradationPage(TComponent* Owner, TColorSpec& Spec, const THints& Hints);
  ~TGradationPage() override;

  TExSpinEdit* spnColorCount;
  TExSpinEdit* spnRepeatCount;
  TPanel* pnlBtnBase;
  std::array<TSpeedButton*, 7> btnCol{};
  std::array<TPaintBox*, 4> imgKind{};  // img00, img01, img03, img04
  TShape* shpFocus;
  TTrackBar* TrackBar1;
  TExSpinEdit* ExSpinEdit1;
  TBitBtn* btnColorSample;
  TBitBtn* btnColorReverse;

  static constexpr std::array<TColor, 7> kDefaultWorkColors = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FFFF,
                                                               0x00FF00, 0xFFFFFF, 0xFFFF00};
  // Kinds 2, 4 and 6 become 1, 3 and 5 with the colours reversed.
  static void NormalizeGradKind(TColorSpec& Spec);
  // Shows the fill the host just loaded (already normalised): kind, angle,
  // work colours, buttons and counts.
  void Loaded(bool ResetWorkColors = true);

  int CurrentKind() const { return FCurrentKind; }
  const std::array<TColor, 7>& WorkColors() const { return FWork; }
  void SelectKind(int Kind);
  void SetColorCount(int Count);
  void SetRepeatCount(int Count);
  void SetAngle(int Angle);
  void ReverseColors();
  // Gradation colour Index takes Color (what a choice in the popup does).
  void ChooseColor(int Index, TColor Color);
  // Drops the shared colour popup under button Index.
  void DropColorPopup(int Index);
  // The pattern dialog's choice: Count colours.
  void ApplyPattern(const TColorArray& Colors);
  // Opens the sample patterns; true when one was applied.
  bool ChooseSamplePattern();

  void RepaintKindPanels();
  void UpdateColorButtons();

 private:
  void TakeWorkColors();
  void ApplyWorkColors();
  void MoveKindFocus();
  void ReleaseColorButtons();
  void PaintKind(TPaintBox* Box);
  TColorSpec& FSpec;
  std::array<TColor, 7> FWork = kDefaultWorkColors;
  int FCurrentKind = 0;
  bool FLoading = false;
  vn::dialogs::TColorPopupClaim FPopup;
};
