#pragma once
// The picture of a fill adjusted: the picture page, the clip page (held to
// a label face's proportions when the fill covers one) and the quality
// page, without an object or a position, with a preview of the result.
#include <memory>

#include "dialogs/pictures/picture_pages.h"
#include "platform/vcl/forms.h"

class TBitBtn;
class TButton;
class TFaceInfo;
class TFormPanel;
class TImageData;
class TImagePanel;
class TListener;
class TNotebook;
class TTabbedPanel;
class TfrmBackEffectEditor;
class TfrmClipEditor;
class TfrmTransparentEditor;

constexpr int hcImageDataEditor = 5023;

class TfrmImageDataEditor : public TForm {
  VN_CLASS(TfrmImageDataEditor, TForm)
 public:
  explicit TfrmImageDataEditor(TComponent* Owner = nullptr);
  ~TfrmImageDataEditor() override;

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* FormPanel2;
  TfrmTransparentEditor* frmTransparentEditor;
  TFormPanel* FormPanel3;
  TfrmClipEditor* frmClipEditor;
  TFormPanel* FormPanel1;
  TfrmBackEffectEditor* frmEffectEditor;
  TImagePanel* pnlPreview;
  TBitBtn* btnOK;
  TButton* btnCancel;

  // FaceInfo (copied, may be null) holds the crop to the face's
  // proportions unless the picture is tiled; NoSelect hides "再選択...".
  void SetContext(const TFaceInfo* FaceInfo, bool Tiled, bool NoSelect);
  // Works on a copy; the caller reads ImageData() after OK.
  void SetImageData(const TImageData* ImageData);
  TImageData& ImageData() const { return *FImageData; }
  // An empty picture asks for one first; none chosen: 2 without showing.
  TModalResult ShowModal() override;

 private:
  void ImageDataChanged();
  std::unique_ptr<TImageData> FImageData;
  std::unique_ptr<TFaceInfo> FFaceInfo;
  bool FHasFace = false, FTiled = false, FNoSelect = false, FTabRestored = false;
  TPicturePages FPages;
  std::unique_ptr<TListener> FListener;
};

// The fill panel's picture chooser and quality dialog become these.
void InstallFillPictureDialogs();
