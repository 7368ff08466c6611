#pragma once
// The distortion of one text on its own ("文字変形の設定", opened by the
// logo dialog for the logo's text): the 64 presets in a picture browser and
// the ratio. It changes the text at once and puts it back unless confirmed.
#include <memory>

#include "base/controls/form_panel.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

class TCDDFile;
class TLOText;
class TMatrixImagePack;
class TfrmImageBrowser;

class TfrmTextTransform : public TForm {
  VN_CLASS(TfrmTextTransform, TForm)
 public:
  explicit TfrmTextTransform(TComponent* AOwner = nullptr);
  ~TfrmTextTransform() override;

  // Edits Text directly. A distortion no preset has is kept, with no cell
  // chosen, until the user chooses another or switches the transform off.
  void LoadFrom(TLOText* Text);
  // The user's actions.
  void BrowserClicked();
  void TransformClicked();
  void RatioChanged();
  TCDDFile* Presets() const { return FPresets.get(); }

  TRadioButton *rbTransformOn, *rbTransformOff;
  TPanel* pnlRatio;
  TTrackBar* tbDistortionRatio;
  TFormPanel* fpnlBrowser;
  TfrmImageBrowser* frmBrowser;
  TButton* btnOK;

 protected:
  void DoClose(TCloseAction& Action) override;

 private:
  void ReapplyRatio();
  TLOText* FText = nullptr;
  std::unique_ptr<TLOText> FBackup;
  std::unique_ptr<TCDDFile> FPresets;
  TMatrixImagePack* FPictures = nullptr;
  TAction* actSelect = nullptr;
  TAction* actOK = nullptr;
};
