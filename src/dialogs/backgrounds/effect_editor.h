#pragma once
// The "画質調整" page: blur or sharpen, brightness and contrast and a tint
// for the picture of an image data, chosen from the preset styles or set
// one by one. Every change is written into the bound image data at once.
#include <memory>

#include "dialogs/fill/color_popup.h"
#include "platform/vcl/forms.h"

class TAction;
class TFormPanel;
class TImageData;
class TImagePanel;
class TLabel;
class TListener;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TSpeedButton;
class TTrackBar;
class TExSpinEdit;
class TGroupBox;
class TfrmEffectStyleBrowser;

// The reference colours of "白黒" and "セピア".
constexpr TColor MonotoneWhite = TColor(0xFFFFFF);
constexpr TColor MonotoneSepia = TColor(0x6680A0);

// The "フォーカス" item showing a blur count, and the count an item sets.
int BlurItemOfCount(int Count);
int BlurCountOfItem(int Item);

class TfrmBackEffectEditor : public TForm {
  VN_CLASS(TfrmBackEffectEditor, TForm)
 public:
  explicit TfrmBackEffectEditor(TComponent* Owner = nullptr);
  ~TfrmBackEffectEditor() override;

  // The page's size; hosts make their panel this big.
  static constexpr int PageWidth = 440, PageHeight = 360;

  TRadioGroup* rgMode;
  TFormPanel* fpnlStyles;
  TfrmEffectStyleBrowser* StyleBrowser;
  TPanel* pnlDetail;
  TImagePanel* ipSource;
  TTrackBar* tbBrightness;
  TExSpinEdit* seBrightness;
  TTrackBar* tbContrast;
  TExSpinEdit* seContrast;
  TGroupBox* gbMonotone;
  TRadioButton* rbMTNone;
  TRadioButton* rbMTWhite;
  TRadioButton* rbMTSepia;
  TRadioButton* rbMTNoneColors;
  TSpeedButton* btnMTColor;
  TRadioGroup* rgBlur;
  TAction* actStyleClick;

  // Binds the page (null unbinds); it follows the image data's changes.
  void SetImageData(TImageData* ImageData);
  TImageData* ImageData() const { return FImageData; }
  // Whether the filters can work on the bound picture (a bitmap or JPEG).
  bool HasEffects() const;
  TColor CustomColor() const { return FCustomColor; }

  // What the controls do, callable by tests.
  void rgModeClick();
  void ImageDataChanged();
  void StyleClick();
  void MonotoneClick();
  void btnMTColorClick();
  void CustomColorChosen(TColor Color);
  void rgBlurClick();
  void BrightnessTrackChange();
  void ContrastTrackChange();
  void LightEditChange();

 private:
  void DrawColorGlyph();
  TImageData* FImageData = nullptr;
  std::unique_ptr<TListener> FListener;
  TColor FCustomColor = TColor(0xC0C0C0);
  vn::dialogs::TColorPopupClaim FPopup;
  bool FBusy = false;
  bool FLoading = false;
};
