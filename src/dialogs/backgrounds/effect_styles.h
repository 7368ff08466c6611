#pragma once
// The preset image-quality styles of "Effect.dat" and the browser that
// shows each of them applied to a small copy of the picture being edited.
#include <memory>
#include <vector>

#include "platform/vcl/forms.h"

class TBasicAction;
class TCustomImagePack;
class TFormPanel;
class TImageData;
class TPictureEx;
class TIniFile;
class TPanel;
class TRadioGroup;
class TfrmImageBrowser;

struct TEffectStyle {
  AnsiString Title;
  int Brightness = 0;
  int Contrast = 0;
  int Focus = 0;  // blur count: above 0 soft, below 0 sharp
  TColor Color = clNone;
  // The four filter values, not the title.
  bool SameEffect(const TEffectStyle& Other) const {
    return Brightness == Other.Brightness && Contrast == Other.Contrast && Focus == Other.Focus &&
           Color == Other.Color;
  }
};

// The styles of the file, one a section in file order.
std::vector<TEffectStyle> ReadEffectStyles(const TIniFile& Ini);
// The style the image data's filters make up (no title).
TEffectStyle EffectStyleOf(TImageData* ImageData);
// The content path of the style file.
extern const char* const EffectStyleFile;

class TfrmEffectStyleBrowser : public TForm {
  VN_CLASS(TfrmEffectStyleBrowser, TForm)
 public:
  explicit TfrmEffectStyleBrowser(TComponent* Owner = nullptr);
  ~TfrmEffectStyleBrowser() override;

  TRadioGroup* rgSize;
  TPanel* pnlWarning;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TCustomImagePack* ImagePack;

  const std::vector<TEffectStyle>& Styles() const { return FStyles; }
  void SetSourceImage(TImageData* ImageData);
  // The neutral style when none is selected.
  void GetSelectedStyle(TEffectStyle& Style) const;
  int SelectedIndex() const;
  static void ApplyStyle(const TEffectStyle& Style, TImageData* ImageData);
  void SetClickAction(TBasicAction* Action);
  void rgSizeClick();

 private:
  void StyleThumbnail(TPictureEx* Picture, int Index);
  std::vector<TEffectStyle> FStyles;
  std::unique_ptr<TImageData> FWork;
  int FSelected = -1;
};
