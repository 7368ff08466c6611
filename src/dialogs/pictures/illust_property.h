#pragma once
// The property dialog of picture objects: the picture and its transparent
// colour, the crop with an optional frame, the quality effects and the
// position, with a preview of the result. The dialog works on a copy of
// the object's image data and on a working copy of the object.
#include <memory>

#include "dialogs/pictures/picture_pages.h"
#include "platform/vcl/forms.h"

class TBitBtn;
class TButton;
class TDrawObject;
class TFormPanel;
class TImageData;
class TLOImage;
class TListener;
class TNotebook;
class TTabbedPanel;
class TfrmBackEffectEditor;
class TfrmClipEditor;
class TfrmPosition;
class TfrmPreviewImageObject;
class TfrmTransparentEditor;

constexpr int hcIllustProperty = 5020;
constexpr int hcProfilePhotoProperty = 8016;

class TfrmIllustProperty : public TForm {
  VN_CLASS(TfrmIllustProperty, TForm)
 public:
  explicit TfrmIllustProperty(TComponent* Owner = nullptr);
  ~TfrmIllustProperty() override;

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* FormPanel2;
  TfrmTransparentEditor* frmTransparentEditor;
  TFormPanel* FormPanel3;
  TfrmClipEditor* frmClipEditor;
  TFormPanel* FormPanel1;
  TfrmBackEffectEditor* frmEffectEditor;
  TFormPanel* fpnlPosition;
  TfrmPosition* frmPosition;
  TFormPanel* pnlPreview;
  TfrmPreviewImageObject* frmPreview;
  TBitBtn* btnOK;
  TButton* btnCancel;

  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);
  // An empty picture asks for one first; none chosen: 2 without showing.
  TModalResult ShowModal() override;

  TImageData& ImageData() const { return *FImageData; }
  TLOImage& WorkingImage() const { return *FImage; }
  bool PreviewReady() const { return FPreviewReady; }
  void FrameChanged();

 private:
  void ImageDataChanged();
  std::unique_ptr<TImageData> FImageData;
  std::unique_ptr<TLOImage> FImage;
  bool FPreviewReady = false;
  TPicturePages FPages;
  std::unique_ptr<TListener> FListener;
};

void RegisterImageEditor();
