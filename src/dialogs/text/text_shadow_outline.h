#pragma once
// The shadow and the outline of a text as small dialogs of their own (the
// logo dialog opens them for the logo's text). Both change the text while
// the user works and put it back unless the user confirms.
#include <memory>

#include "base/controls/form_panel.h"
#include "base/controls/spin_edit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"

class TLOText;
class TfrmColorSpec;
class TfrmShadowSample;

// The bounds of the outline width, in tenths of a millimetre.
constexpr int kOutlineWidthMin = 1, kOutlineWidthMax = 999;
// The outline width edit: millimetres in 0.1 mm steps, shown with "%g".
TExSpinEdit* CreateOutlineWidthEdit(TComponent* Owner, TWinControl* Parent, int X, int Y);

class TfrmTextShadow : public TForm {
  VN_CLASS(TfrmTextShadow, TForm)
 public:
  explicit TfrmTextShadow(TComponent* AOwner = nullptr);
  ~TfrmTextShadow() override;
  void LoadFrom(TLOText* Text);
  void ShadowClicked();

  TRadioButton *rbShadowOn, *rbShadowOff;
  TFormPanel *fpnlDirection, *fpnlColor;
  TfrmShadowSample* frmShadow;
  TfrmColorSpec* frmColor;
  TButton* btnOK;

 protected:
  void DoClose(TCloseAction& Action) override;

 private:
  TLOText* FText = nullptr;
  std::unique_ptr<TLOText> FBackup;
};

class TfrmTextOutline : public TForm {
  VN_CLASS(TfrmTextOutline, TForm)
 public:
  explicit TfrmTextOutline(TComponent* AOwner = nullptr);
  ~TfrmTextOutline() override;
  void LoadFrom(TLOText* Text);
  void OutlineClicked();
  void WidthChanged();

  TRadioButton *rbOutlineOn, *rbOutlineOff;
  TLabel *lblWidth, *lblMM;
  TExSpinEdit* spnWidth;
  TFormPanel* fpnlColor;
  TfrmColorSpec* frmColor;
  TButton* btnOK;

 protected:
  void DoClose(TCloseAction& Action) override;

 private:
  TLOText* FText = nullptr;
  std::unique_ptr<TLOText> FBackup;
};
