#pragma once
// The picture page of the picture dialogs: the source picture, its
// transparent colour picked with an eyedropper, and the button that chooses
// another picture.
#include <memory>
#include <optional>

#include "layout/objects/image_objects.h"
#include "platform/gdi/dib.h"
#include "platform/vcl/forms.h"

class TButton;
class TCheckBox;
class TImagePanel;
class TListener;
class TShape;

// The picture pixel under P when the panel shows a W x H picture in R
// (client pixels); none outside R or for an empty R or picture.
std::optional<TPoint> PickedPixel(TPoint P, const TRect& R, int W, int H);

// The user's picture chooser on Data's picture; on OK Data takes the
// chosen picture. True when one was chosen.
bool SelectUserPicture(TImageData& Data);

class TfrmTransparentEditor : public TForm {
  VN_CLASS(TfrmTransparentEditor, TForm)
 public:
  explicit TfrmTransparentEditor(TComponent* Owner = nullptr);
  ~TfrmTransparentEditor() override;

  TImagePanel* ipImage;
  TCheckBox* chkTransparent;
  TShape* shpColor;
  TButton* btnSelect;

  // Bound, not owned.
  void SetImageData(TImageData* ImageData);
  // 0, 1: the user's picture chooser; 2: the picture chooser with clip art
  // and the source kind; 3: no choice.
  void SetSelectMode(uint8_t Mode);
  uint8_t SelectMode() const { return FSelectMode; }
  TImageSource ImageSource = isFile;

  // "再選択...": true when a picture was chosen.
  bool SelectPicture();
  void chkTransparentClick();
  // Takes the colour under the client point P of ipImage.
  void PickAt(TPoint P);

 private:
  void PictureChanged();
  void Changed();
  TImageData* FImageData = nullptr;
  uint8_t FSelectMode = 0;
  // The source's pixels, made at the first pick after a picture change.
  vn::Dib FPixels;
  bool FPixelsMade = false;
  bool FShowing = false;
  std::unique_ptr<TListener> FListener;
};
