/*
 * Edits a picture object of the layout: its image, clipping and frame, effects and position, with
 * a live preview. LoadFrom copies the object into a working image and a shared image data, which
 * the pages edit, and SaveTo writes the result back. A change in the shared data reaches
 * ImageDataChanged through the listener, which refits the size and updates the preview. The edited
 * object itself is not touched before SaveTo. Objects that are not a TLOImage are ignored by both.
 */
#include "dialogs/pictures/illust_property.h"

#include "base/change_notification.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "dialogs/pictures/clip_editor.h"
#include "dialogs/pictures/picture_pages.h"
#include "dialogs/pictures/preview_image.h"
#include "dialogs/pictures/transparent_editor.h"
#include "graphics/image_data.h"
#include "layout/objects/photo_objects.h"
#include "layout/site/undo.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// The page shown last, kept for the run: the destructor stores it and the next constructor
// restores it.
int gIllustPage = 0;

// Has to agree with the page order FPages.Build sets up, as the position panel is placed on this
// page.
constexpr int kPositionTab = 3;

}  // namespace

VN_PUBLISHED(TfrmIllustProperty) {}

TfrmIllustProperty::TfrmIllustProperty(TComponent* Owner)
    : TForm(Owner),
      FImageData(std::make_unique<TImageData>()),
      FImage(std::make_unique<TLOImage>()),
      FListener(std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
        if (Kind == NK_Changed) ImageDataChanged();
      })) {
  SetName("frmIllustProperty");
  SetCaption("イメージファイルの設定"_sj);
  SetBorderStyle(bsSizeable);
  SetHelpContext(hcIllustProperty);
  SetKeyPreview(true);
  SetShowHint(true);
  // pageHeight is 436, so the client height below comes to 8 + 28 + 436 + 8 = 480.
  constexpr int page = TfrmBackEffectEditor::PageWidth, pageHeight = 480 - 8 - 28 - 8, side = 226;
  SetClientSize(8 + page + 8 + side + 8, 8 + 28 + pageHeight + 8);
  Constraints()->SetMinWidth(650);
  Constraints()->SetMinHeight(480);

  FPages.Build(this, "イラスト"_sj, "位置"_sj, pageHeight);
  TabbedPanel1 = FPages.Tabs;
  Notebook1 = FPages.Notebook;
  FormPanel2 = FPages.ImagePanel;
  frmTransparentEditor = FPages.Image;
  FormPanel3 = FPages.ClipPanel;
  frmClipEditor = FPages.Clip;
  FormPanel1 = FPages.EffectPanel;
  frmEffectEditor = FPages.Effect;
  fpnlPosition = Place<TFormPanel>(Notebook1->Page(kPositionTab), this, "fpnlPosition", 6, 8, 292, 132);
  frmPosition = new TfrmPosition(this);
  fpnlPosition->SetForm(frmPosition);

  const int right = 8 + page + 8;
  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, right + side - 92, 8);
  btnOK = b.Ok;
  btnCancel = b.Cancel;
  btnOK->SetAnchors(TAnchors{akTop, akRight});
  btnCancel->SetAnchors(TAnchors{akTop, akRight});
  TLabel* previewLabel = PlaceLabel(this, "lblPreview", right, 80, "プレビュー"_sj);
  previewLabel->SetAnchors(TAnchors{akTop, akRight});
  // The height is 472 - 100 = 372, so the preview ends level with the pages, 8 above the lower
  // edge.
  pnlPreview = Place<TFormPanel>(this, this, "pnlPreview", right, 100, side, 8 + 28 + pageHeight - 100);
  pnlPreview->SetAnchors(TAnchors{akTop, akRight, akBottom});
  frmPreview = new TfrmPreviewImageObject(this);
  pnlPreview->SetForm(frmPreview);
  InitializeForm(this);

  // The pages work on this one image data, so a change made on one is seen by the others and by
  // the listener.
  FPages.Bind(FImageData.get());
  frmTransparentEditor->SetSelectMode(2);
  frmClipEditor->OnFrameChanged = [this] { FrameChanged(); };
  FListener->Attach(FImageData->Broadcaster());
  // A size typed by the user goes to the working image, not to the object being edited.
  frmPosition->OnChange = [this](TObject*) {
    TPositionData d;
    frmPosition->GetData(d);
    FImage->SetWidth(d.Width);
    FImage->SetHeight(d.Height);
  };
  RestorePage(Notebook1, TabbedPanel1, gIllustPage);
  ImageDataChanged();
}

// The links back to the form are cut while its members still exist: the working image leaves its
// parent, the listener goes before the data it listens to, and the pages let go of FImageData.
TfrmIllustProperty::~TfrmIllustProperty() {
  StorePage(Notebook1, gIllustPage);
  FImage->SetParent(nullptr);
  FListener.reset();
  frmClipEditor->OnFrameChanged = nullptr;
  FPages.Bind(nullptr);
  frmPosition->OnChange = nullptr;
}

void TfrmIllustProperty::LoadFrom(TDrawObject* Obj) {
  auto* image = dynamic_cast<TLOImage*>(Obj);
  if (!image) return;
  FImage->Assign(image);
  // On a parent, the fit size keeps the object's larger side (a placed
  // object keeps its scale); a new one takes the picture's own size.
  if (Obj->Parent()) {
    // Hidden first, so the working image does not appear on the form when it becomes its parent.
    FImage->SetVisible(false);
    FImage->SetParent(this);
  }
  // This can raise NK_Changed and so run ImageDataChanged, which replaces the size on the position
  // page.
  FImageData->Assign(&image->ImageData());
  TPositionData d;
  ReadObjectPosition(Obj, d);
  d.HasAutoSize = false;
  frmPosition->SetData(d);
  frmTransparentEditor->ImageSource = image->ImageSource();
  // Puts back the general help page; only the profile photo case below changes it.
  SetHelpContext(hcIllustProperty);
  if (image->ImageSource() == isOnePoint) {
    SetCaption("イラストの設定"_sj);
  } else if (auto* photo = dynamic_cast<TLOProfilePhoto*>(Obj)) {
    const bool face = photo->PhotoType() == ptFace;
    SetCaption(face ? "プロフィール写真の設定"_sj : "プロフィールマークの設定"_sj);
    if (face) SetHelpContext(hcProfilePhotoProperty);
    // A profile object not yet placed starts with the current profile picture, while a placed one
    // keeps its own.
    if (!Obj->Parent()) {
      TPictureEx picture;
      GetProfilePicture(picture, face);
      FImageData->SetPicture(&picture);
    }
    frmTransparentEditor->SetSelectMode(3);
  } else {
    SetCaption("イメージファイルの設定"_sj);
  }
  frmClipEditor->AlphaFrame = image->AlphaFrame();
  frmClipEditor->SetFramePicture(&image->FramePicture());
  // Brings the preview up to date, but also writes the fit size into the position page, which is
  // why d is set a second time.
  ImageDataChanged();
  // The object's own size stands until the user changes the picture.
  frmPosition->SetData(d);
  FPages.ShowTab(TabbedPanel1->TabIndex());
}

// The reverse of LoadFrom, reading from the pages rather than from FImage, which serves the
// preview and the fit size.
void TfrmIllustProperty::SaveTo(TDrawObject* Obj) {
  auto* image = dynamic_cast<TLOImage*>(Obj);
  if (!image) return;
  TPositionData d;
  frmPosition->GetData(d);
  WriteObjectPosition(Obj, d);
  image->SetImageData(FImageData.get());
  image->SetFramePicture(&frmClipEditor->GetFramePicture());
  image->SetAlphaFrame(frmClipEditor->AlphaFrame);
  image->SetImageSource(frmTransparentEditor->ImageSource);
  // Comes last, when the new picture and frame are already in the object.
  if (auto* photo = dynamic_cast<TLOProfilePhoto*>(Obj)) photo->SaveClipState();
}

// An object without a picture asks for one first. If there is still none, the result is mrCancel
// and the dialog never opens.
TModalResult TfrmIllustProperty::ShowModal() {
  if (FImageData->IsEmpty()) frmTransparentEditor->SelectPicture();
  if (FImageData->IsEmpty()) {
    SetModalResult(mrCancel);
    return mrCancel;
  }
  return TForm::ShowModal();
}

void TfrmIllustProperty::ImageDataChanged() {
  FPages.UpdateTabs();
  // With no picture there is nothing to measure, so the size on the position page stays as it was.
  if (FImageData->IsEmpty()) return;
  const TSize size = FImage->GetPictureFitSize(&FImageData->GetFilteredPicture());
  TPositionData d;
  // The data is read first so that only the width and height change and the other position values
  // survive.
  frmPosition->GetData(d);
  d.Width = size.cx;
  d.Height = size.cy;
  frmPosition->SetData(d);
  // The preview gets its object once, when the first picture arrives; later changes pass only the
  // image data.
  if (!FPreviewReady) {
    FImage->SetImageData(FImageData.get());
    FImage->FitToPicture();
    frmPreview->SetImageObject(FImage.get());
    FPreviewReady = true;
  }
  frmPreview->SetImageData(FImageData.get());
}

// The frame is not part of FImageData, so it is copied to the working image here and the object
// handed to the preview again. ImageDataChanged then refits the size.
void TfrmIllustProperty::FrameChanged() {
  FImage->SetFramePicture(&frmClipEditor->GetFramePicture());
  FImage->SetAlphaFrame(frmClipEditor->AlphaFrame);
  frmPreview->SetImageObject(FImage.get());
  ImageDataChanged();
}

namespace {

class TDOImageEditor : public TDOPropertyEditor<TLOImage, TfrmIllustProperty> {
 protected:
  TEditorProtocol Protocol() override {
    TEditorProtocol p;
    p.ActionBeforeDialog = true;
    p.OwnerIsMainForm = true;
    return p;
  }
};

}  // namespace

// The editor class is local to this file, so other code can reach it only through this function.
void RegisterImageEditor() { RegisterPropertyEditor<TDOImageEditor>(); }
