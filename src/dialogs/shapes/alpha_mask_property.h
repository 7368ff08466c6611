#pragma once
// "シェード図形の設定": the fill of a shade figure, the figure it is seen
// through and how much of the fill shows, and the position panel, with a
// preview of the figure unrotated.
#include <memory>

#include "dialogs/content/logo_track_pair.h"
#include "platform/vcl/forms.h"

class TBitBtn;
class TButton;
class TDrawObject;
class TFormPanel;
class TLOAlphaMask;
class TNotebook;
class TPictureEx;
class TTabbedPanel;
class TfrmColorSpec;
class TfrmPosition;
class TframeObjectPreview;

class TfrmAlphaMaskProperty : public TForm {
  VN_CLASS(TfrmAlphaMaskProperty, TForm)
 public:
  explicit TfrmAlphaMaskProperty(TComponent* Owner);
  ~TfrmAlphaMaskProperty() override;
  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);
  // Without a figure the chooser comes first; still none: Cancel unshown.
  TModalResult ShowModal() override;
  // "図形選択...".
  void btnSelectClick();

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* fpnlColor;
  TfrmColorSpec* frmColor;
  TButton* btnSelect;
  vn::dialogs::TTrackPair Blend;  // tbBlend, seBlend
  TFormPanel* fpnlPosition;
  TfrmPosition* frmPosition;
  TframeObjectPreview* Preview;
  TBitBtn* btnOK;
  TButton* btnCancel;

  TPictureEx& Picture() const { return *FPicture; }
  bool IsNew() const { return FNew; }

 private:
  TLOAlphaMask* Copy() const;
  std::unique_ptr<TPictureEx> FPicture;
  bool FNew = false;
};

void RegisterAlphaMaskEditor();
