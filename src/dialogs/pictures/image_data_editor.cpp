/*
 * Edits one picture through three pages that share a private copy of its image data, with a
 * preview beside them. Each change to that copy raises a notification, and the listener answers it
 * by refreshing the tabs and the preview. A caller sets the context and the image data, runs
 * ShowModal, and takes the result from ImageData only after OK. The page last open is kept for the
 * run. The fill panel reaches the dialog through the hooks installed at the end.
 */
#include "dialogs/pictures/image_data_editor.h"

#include "base/change_notification.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/panels.h"
#include "base/controls/tabbed_panel.h"
#include "base/picture_utils.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/clip_editor.h"
#include "dialogs/pictures/picture_pages.h"
#include "dialogs/pictures/transparent_editor.h"
#include "graphics/image_data.h"
#include "layout/faces/face_info.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// Written when a dialog closes and read once by the next one, as soon as that has a picture.
int gImageDataPage = 0;


}  // namespace

VN_PUBLISHED(TfrmImageDataEditor) {}

TfrmImageDataEditor::TfrmImageDataEditor(TComponent* Owner)
    : TForm(Owner),
      FImageData(std::make_unique<TImageData>()),
      FFaceInfo(std::make_unique<TFaceInfo>()),
      FListener(std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
        if (Kind == NK_Changed) ImageDataChanged();
      })) {
  SetName("frmImageDataEditor");
  SetCaption("イメージの画質調整"_sj);
  SetBorderStyle(bsSizeable);
  SetHelpContext(hcImageDataEditor);
  SetKeyPreview(true);
  SetShowHint(true);
  // The page height makes up a client height of 460: 8 + 28 + 416 + 8.
  constexpr int page = TfrmBackEffectEditor::PageWidth, pageHeight = 460 - 8 - 28 - 8, side = 166;
  SetClientSize(8 + page + 8 + side + 8, 8 + 28 + pageHeight + 8);
  Constraints()->SetMinWidth(630);
  Constraints()->SetMinHeight(460);
  FPages.Build(this, "イメージ"_sj, AnsiString(), pageHeight);
  TabbedPanel1 = FPages.Tabs;
  Notebook1 = FPages.Notebook;
  FormPanel2 = FPages.ImagePanel;
  frmTransparentEditor = FPages.Image;
  FormPanel3 = FPages.ClipPanel;
  frmClipEditor = FPages.Clip;
  FormPanel1 = FPages.EffectPanel;
  frmEffectEditor = FPages.Effect;

  const int right = 8 + page + 8;
  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, right + side - 92, 8);
  btnOK = b.Ok;
  btnCancel = b.Cancel;
  btnOK->SetAnchors(TAnchors{akTop, akRight});
  btnCancel->SetAnchors(TAnchors{akTop, akRight});
  PlaceLabel(this, "lblPreview", right, 80, "プレビュー"_sj)->SetAnchors(TAnchors{akTop, akRight});
  pnlPreview = Place<TImagePanel>(this, this, "pnlPreview", right, 100, side, side);
  pnlPreview->SetColor(TColor(0xE6E6E6));
  pnlPreview->SetAnchors(TAnchors{akTop, akRight});
  InitializeForm(this);

  FPages.Bind(FImageData.get());
  // Attached after the pages are bound, so a notification sent during binding does not reach the
  // half-built dialog.
  FListener->Attach(FImageData->Broadcaster());
  FPages.ShowTab(TPicturePages::ImageTab);
}

TfrmImageDataEditor::~TfrmImageDataEditor() {
  // A dialog that never had a picture still stands on the first page; storing that would overwrite
  // the remembered one.
  if (FTabRestored && Notebook1->PageIndex() >= 0) gImageDataPage = Notebook1->PageIndex();
  FListener.reset();
  // The page forms belong to the dialog and are destroyed after its members, so they must let go
  // of FImageData while it still exists.
  FPages.Bind(nullptr);
}

void TfrmImageDataEditor::SetContext(const TFaceInfo* FaceInfo, bool Tiled, bool NoSelect) {
  if (FaceInfo) {
    FFaceInfo->Assign(FaceInfo);
    // Cleared on the copy only; the caller's face keeps its margin.
    FFaceInfo->SetFaceMargin(0);
    FHasFace = true;
    // A tiled picture repeats: no face holds its crop.
    if (!Tiled) frmClipEditor->SetFaceShape(FFaceInfo.get());
  }
  FTiled = Tiled;
  FNoSelect = NoSelect;
}

void TfrmImageDataEditor::SetImageData(const TImageData* ImageData) {
  if (ImageData) FImageData->Assign(ImageData);
}

TModalResult TfrmImageDataEditor::ShowModal() {
  // NoSelect wins over a face: with both set the mode is 3, not 1.
  frmTransparentEditor->SetSelectMode(FNoSelect ? 3 : FHasFace ? 1 : 0);
  if (FImageData->IsEmpty()) frmTransparentEditor->SelectPicture();
  // Asked again because the chooser may have been left without a picture.
  if (FImageData->IsEmpty()) {
    SetModalResult(mrCancel);
    return mrCancel;
  }
  // Called directly, so tabs and preview are right even when no change was notified since the data
  // was set.
  ImageDataChanged();
  return TForm::ShowModal();
}

void TfrmImageDataEditor::ImageDataChanged() {
  FPages.UpdateTabs();
  // Waits for a picture, since the clip and quality tabs depend on it; ShowTab falls back to the
  // first page if the remembered one is hidden.
  if (!FTabRestored && !FImageData->IsEmpty()) {
    FTabRestored = true;
    FPages.ShowTab(gImageDataPage);
  }
  pnlPreview->SetPicture(FImageData->GetFilteredPicture());
  pnlPreview->SetTransparent(FImageData->IsTransparent());
}

void InstallFillPictureDialogs() {
  TColorSpecPictureHooks hooks;
  hooks.SelectPicture = [](TComponent*, TImageData& Data) { return SelectUserPicture(Data); };
  hooks.EditQuality = [](TComponent* Owner, TImageData& Data, bool Tiled) {
    std::unique_ptr<TfrmImageDataEditor> dialog(new TfrmImageDataEditor(Owner));
    dialog->SetContext(nullptr, Tiled, true);
    dialog->SetImageData(&Data);
    // Anything but OK drops the dialog's copy and leaves Data untouched.
    if (dialog->ShowModal() != mrOk) return false;
    Data.Assign(&dialog->ImageData());
    return true;
  };
  SetColorSpecPictureHooks(std::move(hooks));
}
