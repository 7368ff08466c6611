#pragma once
// The preview of the picture dialogs: a copy of the picture object, upright
// and fitted, drawn into a bitmap the panel shows.
#include "platform/vcl/forms.h"

class TDrawSite;
class TImageData;
class TImagePanel;
class TLOImage;
class TPanel;

class TfrmPreviewImageObject : public TForm {
  VN_CLASS(TfrmPreviewImageObject, TForm)
 public:
  explicit TfrmPreviewImageObject(TComponent* Owner = nullptr);
  ~TfrmPreviewImageObject() override;

  TPanel* pnlBase = nullptr;
  TImagePanel* ipEffect = nullptr;
  TDrawSite* dsPreview = nullptr;

  void SetImageData(const TImageData* ImageData);
  void SetImageObject(const TLOImage* Image);
  TLOImage* Image() const { return FImage; }
  bool Dirty() const { return FDirty; }
  // The size of the drawn picture.
  TSize PictureSize() const { return FSize; }
  // Draws the copy into ipEffect when it changed and the window shows.
  void Render();

 protected:
  void Paint() override;
  void Resize() override;

 private:
  void LayoutPreview();
  TLOImage* FImage = nullptr;
  bool FDirty = true;
  TSize FSize{1, 1};
};
