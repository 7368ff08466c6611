#pragma once
// The background preview of the two background dialogs: the background
// drawn on a site of its own into a bitmap, with the face outline and the
// trim line over it.
#include "platform/vcl/forms.h"

class TDrawSite;
class TImagePanel;
class TLOBackImage;

class TfrmPreviewBackImage : public TForm {
  VN_CLASS(TfrmPreviewBackImage, TForm)
 public:
  explicit TfrmPreviewBackImage(TComponent* Owner = nullptr);
  ~TfrmPreviewBackImage() override;

  TImagePanel* ipPreview = nullptr;
  TDrawSite* dsPreview = nullptr;
  // The preview's own background, shown as the last SetObject/UpdateFrom left it.
  TLOBackImage* Background() const { return FBack; }

  // The face shape and all fill values.
  void SetObject(TLOBackImage* Background);
  // The fill values only.
  void UpdateFrom(TLOBackImage* Background);
  void Render();

 protected:
  void Resize() override;

 private:
  void Fit();
  TLOBackImage* FBack = nullptr;
};
