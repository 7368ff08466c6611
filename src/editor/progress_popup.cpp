/*
 * Shows how far a long run has come and lets the user cancel it. TProgressPopup builds the form
 * inside a TModalPopup, and the run calls Step, which sets the bar, repaints and handles waiting
 * messages. A confirmed cancel only sets a flag and calls OnCancel, so the run has to ask
 * Cancelled between its steps and stop by itself.
 */
#include "editor/progress_popup.h"

#include "base/app_frame.h"
#include "base/controls/animate_progress.h"
#include "base/controls/form_setup.h"
#include "base/controls/image_pack_controls.h"
#include "graphics/skin_resources.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmProgress) {}

// Works in thousandths and rounds to the nearest percent: 2 of 3 gives 667, then 672 / 10 = 67,
// and 1 of 8 gives 125, then 130 / 10 = 13.
int ProgressPercent(int Position, int Min, int Max) {
  // Avoids dividing by zero when a run has nothing to do, and shows 0 for a reversed range.
  if (Max - Min <= 0) return 0;
  return (MulDiv(Position - Min, 1000, Max - Min) + 5) / 10;
}

TfrmProgress::TfrmProgress(TComponent* Owner) : TForm(Owner) {
  SetName("frmProgress");
  SetBorderStyle(bsDialog);
  // Qualified because this class has a SetPosition of its own, which moves the bar.
  TForm::SetPosition(poDesigned);
  SetClientSize(360, 118);
  Font()->SetName("MS UI Gothic");
  Font()->SetCharset(SHIFTJIS_CHARSET);
  // A negative height asks for characters of 12 pixels, without the internal leading that a
  // positive one would include.
  Font()->SetHeight(-12);
  FPack = new TMatrixImagePack(this);
  FPack->SetName("mipProgress");
  FPack->SetCountCol(4);
  FPack->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  FPack->ImageLoader().SetResType("RT_BITMAP");
  FPack->ImageLoader().SetResName(vn::graphics::skin::names::Progress);
  try {
    // Loads the picture from the resource file, type and name set above, so it has to follow them.
    FPack->Loaded();
  } catch (const Exception&) {
    // Without the pack the bar stays empty; the popup still reports.
  }
  lblMessage = new TLabel(this);
  lblMessage->SetName("lblMessage");
  lblMessage->SetParent(this);
  lblMessage->SetBounds(16, 12, 328, 16);
  lblMessage->SetTransparent(true);
  pbProgress = new TAnimateProgressBar(this);
  pbProgress->SetName("pbProgress");
  pbProgress->SetParent(this);
  pbProgress->SetBounds(16, 36, 280, 24);
  pbProgress->SetImagePack(FPack);
  // The pack is cut into four columns. The bar uses picture 1 as its base and alternates 2 and 3
  // for the animation.
  pbProgress->SetBasePicIdx(1);
  pbProgress->SetAnimePic0Idx(2);
  pbProgress->SetAnimePic1Idx(3);
  pbProgress->SetTransparent(true);
  pbProgress->SetTransparentColor(TColor(0xF0F0F0));
  pbProgress->SetMin(0);
  pbProgress->SetMax(100);
  lblPercent = new TLabel(this);
  lblPercent->SetName("lblPercent");
  lblPercent->SetParent(this);
  lblPercent->SetBounds(304, 40, 40, 16);
  lblPercent->SetAlignment(taRightJustify);
  lblPercent->SetTransparent(true);
  lblPercent->SetCaption("0%");
  btnCancel = new TButton(this);
  btnCancel->SetName("btnCancel");
  btnCancel->SetParent(this);
  btnCancel->SetCaption("中止"_sj);
  btnCancel->SetBounds(136, 76, 88, 28);
  btnCancel->SetOnClick([this](TObject*) { CancelClick(); });
  // Comes last, when all the controls exist.
  InitializeForm(this);
}

TfrmProgress::~TfrmProgress() = default;

// The percentage is taken from the bar's own values, so text and bar agree. Repaint draws at once,
// since a busy run does not return to the message loop by itself.
void TfrmProgress::Refresh() {
  lblPercent->SetCaption(
      Format("%d%%", ProgressPercent(pbProgress->Position(), pbProgress->Min(), pbProgress->Max())));
  Repaint();
}

// The range is set before the position, so that a position beyond the old maximum is not held
// against the old range.
void TfrmProgress::SetProgress(int Position, int Min, int Max) {
  pbProgress->SetMin(Min);
  pbProgress->SetMax(Max);
  pbProgress->SetPosition(Position);
  Refresh();
}

void TfrmProgress::SetMax(int Max) { SetProgress(pbProgress->Position(), pbProgress->Min(), Max); }
void TfrmProgress::SetPosition(int Position) { SetProgress(Position, pbProgress->Min(), pbProgress->Max()); }
void TfrmProgress::ShowCancel(bool Visible) { btnCancel->SetVisible(Visible); }

void TfrmProgress::SetMessage(const AnsiString& Text) {
  lblMessage->SetCaption(Text);
  Repaint();
}

// Any answer but OK leaves the run going. The flag is set before OnCancel, so the callback already
// finds Cancelled true.
void TfrmProgress::CancelClick() {
  if (AppMessageBoxText(FConfirmation, {bkOK, bkCancel}, 0, 1) != mrOk) return;
  FCancelled = true;
  if (OnCancel) OnCancel(CancelData);
  SetModalResult(mrCancel);
}

bool TfrmProgress::CloseQuery() {
  // The close box only asks the run to end; the window stays until it does.
  SetModalResult(mrCancel);
  return false;
}

TProgressPopup::TProgressPopup(TComponent* Owner, const AnsiString& Caption, const AnsiString& Message,
                               const AnsiString& Confirmation, bool CanCancel) {
  // The lambda holds the constructor's arguments by reference and sets FForm, which Step and
  // Cancelled use unchecked. It therefore has to run while TModalPopup is being constructed, not
  // later.
  FPopup = std::make_unique<TModalPopup>(
      [&](TComponent* owner) -> TCustomForm* {
        FForm = new TfrmProgress(owner);
        FForm->SetCaption(Caption);
        FForm->SetMessage(Message);
        FForm->SetConfirmation(Confirmation);
        FForm->ShowCancel(CanCancel);
        CenterFormOnMainWindow(FForm);
        return FForm;
      },
      crHourGlass, Owner);
}

TProgressPopup::~TProgressPopup() = default;

// ProcessMessages can run the cancel button's handler, confirmation included, before Step returns.
// Ask Cancelled after each call. A Total of 0 shows 0%.
void TProgressPopup::Step(int Done, int Total) {
  FForm->SetProgress(Done, 0, Total);
  Application->ProcessMessages();
}
