/*
 * Lets the user distort one text by a preset pattern and a ratio, with each choice applied to the
 * text at once. A cell index in the picture browser is also the index of the preset in FPresets,
 * so the picture pack and the preset file must keep the same order. LoadFrom takes a backup and
 * sets FText last, which keeps the events of the controls it fills from writing. DoClose copies
 * the backup back unless the result is mrOk.
 */
#include "dialogs/text/text_transform.h"

#include "base/app_frame.h"
#include "base/controls/image_pack_controls.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "dialogs/text/cdd_file.h"
#include "dialogs/text/transform_chooser.h"
#include "layout/text/text_object.h"

VN_PUBLISHED(TfrmTextTransform) {}

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

TfrmTextTransform::TfrmTextTransform(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTextTransform");
  SetCaption("文字変形の設定"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(8 + 480 + 8 + 92 + 8, 8 + 30 + 40 + 380 + 8);
  FPresets = std::make_unique<TCDDFile>();
  // A preset file that cannot be opened is reported, and construction goes on, so the dialog still
  // appears and the transform can still be switched off.
  try {
    FPresets->Open(AppExpandMacros("$(CoonsDistortionData)"));
  } catch (const Exception& e) {
    AppShowMessage(e.Message());
  }
  FPictures = CreateTransformPatternPack(this);
  rbTransformOn = Place<TRadioButton>(this, this, "rbTransformOn", 8, 8, 140, 22, "文字変形する"_sj);
  rbTransformOff = Place<TRadioButton>(this, this, "rbTransformOff", 156, 8, 100, 22, "しない"_sj);
  pnlRatio = Place<TPanel>(this, this, "pnlRatio", 8, 38, 480, 36);
  pnlRatio->SetBevelOuter(bvNone);
  PlaceLabel(pnlRatio, "lblRatio", 0, 10, "変形量"_sj);
  tbDistortionRatio = Place<TTrackBar>(pnlRatio, this, "tbDistortionRatio", 60, 2, 300, 32);
  tbDistortionRatio->SetMin(0);
  tbDistortionRatio->SetMax(100);
  tbDistortionRatio->SetFrequency(10);
  fpnlBrowser = Place<TFormPanel>(this, this, "fpnlBrowser", 8, 78, 480, 380);
  frmBrowser = new TfrmImageBrowser(this);
  fpnlBrowser->SetForm(frmBrowser);
  frmBrowser->BackColor = clWhite;
  frmBrowser->SetMultiThread(false);
  frmBrowser->SetImagePack(FPictures);
  frmBrowser->SetThumbnailSize(98);
  frmBrowser->UpdateItems();
  actSelect = new TAction(this);
  actSelect->SetOnExecute([this](TObject*) { BrowserClicked(); });
  actOK = new TAction(this);
  // Confirms only; the pattern is written by BrowserClicked through the click action.
  actOK->SetOnExecute([this](TObject*) { SetModalResult(mrOk); });
  frmBrowser->ClickAction = actSelect;
  frmBrowser->DblClickAction = actOK;
  const vn::dialogs::TDialogButtons buttons = vn::dialogs::PlaceOkCancel(this, 8 + 480 + 8, 8);
  btnOK = buttons.Ok;
  rbTransformOn->SetOnClick([this](TObject*) { TransformClicked(); });
  rbTransformOff->SetOnClick([this](TObject*) { TransformClicked(); });
  tbDistortionRatio->SetOnChange([this](TObject*) { RatioChanged(); });
}

TfrmTextTransform::~TfrmTextTransform() = default;

void TfrmTextTransform::LoadFrom(TLOText* Text) {
  FText = nullptr;
  FBackup.reset(static_cast<TLOText*>(Text->ClassType().Create(nullptr)));
  FBackup->Assign(Text);
  const int index = FPresets->IndexOf(Text->CoonsDistortion());
  // A preset match or any distortion other than identity counts as on. An unknown distortion gives
  // index -1 but still on; identity that matches no preset gives off.
  const bool on = index >= 0 || !Text->CoonsDistortion().IsIdentity();
  rbTransformOn->SetChecked(on);
  rbTransformOff->SetChecked(!on);
  pnlRatio->SetVisible(on);
  fpnlBrowser->SetVisible(on);
  tbDistortionRatio->SetPosition(Text->DistortionRatio());
  frmBrowser->UpdateItems();
  // A preset beyond the cells of the grid has no picture to mark, so it is shown like an unknown
  // one, with nothing selected.
  frmBrowser->SetSelectedIndex(index < TfrmTransform::kCells ? index : -1);
  FText = Text;
}

// FText must be set; both callers test it first. The ratio is read before it is zeroed, so a text
// at 40 goes to 0 and returns to 40.
void TfrmTextTransform::ReapplyRatio() {
  // Zero and back, so that the distorted outline is built again.
  const int ratio = FText->DistortionRatio();
  FText->SetDistortionRatio(0);
  FText->SetDistortionRatio(ratio);
}

void TfrmTextTransform::BrowserClicked() {
  if (!FText) return;
  const int index = frmBrowser->GetSelectedIndex();
  try {
    // No selected cell means no distortion, so the text goes back to its plain shape.
    if (index < 0)
      FText->CoonsDistortion().Clear();
    else
      FPresets->LoadPattern(FText->CoonsDistortion(), index);
  } catch (const Exception& e) {
    AppShowMessage(e.Message());
  }
  // Runs after a failed load too, so that the outline matches whatever the distortion holds by
  // then.
  ReapplyRatio();
}

void TfrmTextTransform::TransformClicked() {
  const bool on = rbTransformOn->Checked();
  pnlRatio->SetVisible(on);
  fpnlBrowser->SetVisible(on);
  // Switching on only reveals the controls; the distortion changes when a cell is clicked.
  // Switching off clears it at once.
  if (!FText || on) return;
  FText->CoonsDistortion().Clear();
  ReapplyRatio();
}

void TfrmTextTransform::RatioChanged() {
  // An unchanged position is not written, which spares the text a needless update.
  if (FText && FText->DistortionRatio() != tbDistortionRatio->Position())
    FText->SetDistortionRatio(tbDistortionRatio->Position());
}

void TfrmTextTransform::DoClose(TCloseAction& Action) {
  // Nothing is collected on OK, because every choice is already in the text.
  if (FText && FBackup && ModalResult() != mrOk) FText->Assign(FBackup.get());
  TForm::DoClose(Action);
}
