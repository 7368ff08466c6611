/*
 * Builds the waiting popup wholly in code; the message label lies inside the shadowed panel, and
 * the public pointers let the caller change the text and the progress.
 */
#include "editor/waiting_form.h"

#include "base/controls/form_setup.h"

VN_PUBLISHED(TfrmWaiting) {}

TfrmWaiting::TfrmWaiting(TComponent* Owner) : TForm(Owner) {
  SetName("frmWaiting");
  SetBorderStyle(bsDialog);
  // Without border icons the title bar offers no close button while the work runs.
  SetBorderIcons({});
  SetPosition(poOwnerFormCenter);
  SetCaption("処理中です。少しお待ちください．．．"_sj);
  SetClientSize(399, 142);
  Font()->SetName("MS UI Gothic");
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetHeight(-12);
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->SetName("ProgressBar1");
  ProgressBar1->SetParent(this);
  ProgressBar1->SetHeight(18);
  ProgressBar1->SetAlign(alBottom);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(100);
  ShadowPanel1 = new TShadowPanel(this);
  ShadowPanel1->SetName("ShadowPanel1");
  ShadowPanel1->SetParent(this);
  ShadowPanel1->SetBounds(12, 12, 375, 100);
  ShadowPanel1->SetColor(TColor(0xE6E6E6));
  ShadowPanel1->SetShadowColor(clBlack);
  ShadowPanel1->SetShadowWidth(2);
  lblMainMsg = new TLabel(this);
  lblMainMsg->SetName("lblMainMsg");
  lblMainMsg->SetParent(ShadowPanel1);
  // Automatic sizing is off so that the label fills the panel and its text can be centred both
  // ways.
  lblMainMsg->SetAutoSize(false);
  lblMainMsg->SetAlign(alClient);
  lblMainMsg->SetAlignment(taCenter);
  lblMainMsg->SetLayout(tlCenter);
  lblMainMsg->SetTransparent(true);
  lblMainMsg->SetCaption("少しお待ちください..."_sj);
  // Called last, when all the controls exist.
  InitializeForm(this);
}
