/*
 * Edits the update record of a paper database: its pattern number and the time of its last update.
 * Load fills the fields from the database and keeps the pointer, and OK parses the time and writes
 * both values back to it. The dialog stays open while the time cannot be read.
 */
#include "printing/paper_update_info_dialog.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "paper/papers.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_dialog_parts.h"

using vn::printing::MakeControl;

VN_PUBLISHED(TfrmPaperUpdateInfo) {}

TfrmPaperUpdateInfo::TfrmPaperUpdateInfo(TComponent* Owner) : TForm(Owner) {
  SetName("frmPaperUpdateInfo");
  SetCaption("用紙の更新情報"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(340, 124);
  auto* no = MakeControl<TLabel>(this, this, "lblPPRNo", "パターン番号(&P)"_sj, 12, 16, 120, 18);
  esPPRNo = MakeControl<TExSpinEdit>(this, this, "esPPRNo", "", 136, 12, 100, 26);
  no->SetFocusControl(esPPRNo);
  auto* last = MakeControl<TLabel>(this, this, "lblLastUpdate", "最終更新時間(&T)"_sj, 12, 50, 120, 18);
  edtLastUpdate = MakeControl<TEdit>(this, this, "edtLastUpdate", "", 136, 46, 192, 26);
  last->SetFocusControl(edtLastUpdate);
  btnOK = MakeControl<TButton>(this, this, "btnOK", "OK", 120, 84, 100, 30);
  btnOK->SetDefault(true);
  // The button has no modal result of its own, so a rejected time leaves the dialog open.
  btnOK->SetOnClick([this](TObject*) {
    if (btnOKClick()) SetModalResult(mrOk);
  });
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", "キャンセル"_sj, 228, 84, 100, 30);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  InitializeForm(this);
}

// The database is not owned and must outlive the dialog's use. Null leaves the fields as they are.
void TfrmPaperUpdateInfo::Load(TPapersV2* Papers) {
  FPapers = Papers;
  if (!Papers) return;
  const TPaperUpdate& info = Papers->GetUpdateInfo();
  esPPRNo->SetValue(info.PPRNo());
  edtLastUpdate->SetText(DateTimeToStr(info.LastUpdate()));
}

bool TfrmPaperUpdateInfo::btnOKClick() {
  TDateTime when = 0;
  // Checked before anything is written, and even when no database was loaded.
  if (!TryStrToDateTime(edtLastUpdate->Text(), when)) {
    AppMessageBox("日付・時間の指定が正しくありません"_sj, {bkOK}, 0, 0);
    return false;
  }
  if (!FPapers) return true;
  TPaperUpdate info;
  info.SetPPRNo(esPPRNo->Value());
  info.SetLastUpdate(when);
  FPapers->WriteUpdateInfo(&info);
  return true;
}
