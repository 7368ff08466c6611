#pragma once
// The "変形" page of the text dialog: font, size, style, alignment,
// spacing, vertical writing, the character conversions and the distortion
// preset with its ratio, each written to the edited text at once.
#include <functional>
#include <memory>

#include "base/controls/spin_edit.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

class TCDDFile;
class TLOText;
class TMatrixImagePack;

// The spacing items "もっと狭く" .. "詳細設定" and the values they stand for.
constexpr int kSpacingCustom = 5;
int CharSpacingOfItem(int Item);
int LineSpacingOfItem(int Item);
// The item showing a value: kSpacingCustom for a value no item has.
int CharSpacingItem(int Value);
int LineSpacingItem(int Value);

class TfrmTransformProperty : public TForm {
  VN_CLASS(TfrmTransformProperty, TForm)
 public:
  explicit TfrmTransformProperty(TComponent* AOwner = nullptr);
  ~TfrmTransformProperty() override;

  // Fills the page from Text and edits it from then on. A distortion no
  // preset has (or any, when the presets cannot be read) is kept until the
  // user changes the transform controls.
  void LoadFrom(TLOText* Text);
  // False while "す  る" is chosen without a pattern to apply.
  bool IsValid() const;
  // Fired after every change of the text.
  std::function<void()> OnTextChanged;
  // The preset chosen, -1 for none; whether an unknown distortion is kept.
  int ChosenIndex() const { return FChosen; }
  bool KeepsUnknown() const { return FKeepsUnknown; }
  TCDDFile* Presets() const { return FPresets.get(); }
  // The chooser's run: the index it returns, or -1 for Cancel. Tests answer it.
  std::function<int(int Start)> ChoosePattern;
  // The size box's rule, applied again by the text dialog's field options.
  void UpdateTransformControls();
  bool AutoFontSize = false;  // the size box is then always disabled

  // The user's actions, as the controls' events run them.
  void FontNameChanged();
  void FontSizeChanged();
  void StyleClicked();
  void AlignClicked(int Align);
  void SlantClicked(int FeedAngle);
  void SpacingChanged(bool Line);
  void SpinChanged(bool Line);
  void ConversionClicked();
  void TransformClicked();
  void PatternClicked();
  void RatioChanged();

  TComboBox *cmbFontName, *cmbFontSize, *cmbCharSpace, *cmbLineSpace;
  TSpeedButton *btnBold, *btnItalic, *btnUnderline, *btnStrikeOut;
  TSpeedButton *btnLeftAlign, *btnCentering, *btnRightAlign, *btnEquality;
  TSpeedButton *btnFeedAngle0, *btnFeedAngleCounter45, *btnFeedAngle45;
  TExSpinEdit *spnCharSpace, *spnLineSpace;
  TCheckBox *cbVertical, *cbHanToZen, *cbNumToKnj, *cbMinusExc;
  TRadioButton *rbTransformOn, *rbTransformOff;
  TSpeedButton* btnTransform;
  TTrackBar* tbDistortionRatio;
  TLabel *lblPattern, *lblRatio;

 private:
  void Changed();
  void ApplyFont(const std::function<void(TFont&)>& Change);
  void ShowPattern();
  TLOText* FText = nullptr;
  std::unique_ptr<TCDDFile> FPresets;
  TMatrixImagePack* FPictures = nullptr;
  TMatrixImagePack* FStyles = nullptr;
  int FChosen = -1;
  bool FKeepsUnknown = false;
  bool FLoading = false;
};
