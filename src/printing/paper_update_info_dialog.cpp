#include "printing/paper_update_info_dialog.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "paper/papers.h"
#include "platform/vcl/std_controls.h"

namespace {
template <class T>
T* Make(TWinControl* Parent, const char* Name, const AnsiString& Caption, int X, int Y, int W, int H) {
  auto* c = new T(Parent);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(X, Y, W, H);
  if constexpr (requires { c->SetCaption(Caption); }) c->SetCaption(Caption);
  return c;
}
}  // namespace

VN_PUBLISHED(TfrmPaperUpdateInfo) {}

TfrmPaperUpdateInfo::TfrmPaperUpdateInfo(TComponent* Owner) : TForm(Owner) {
  SetName("frmPaperUpdateInfo");
  SetCaption("用紙の更新情報"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(340, 124);
  auto* no = Make<TLabel>(this, "lblPPRNo", "パターン番号(&P)"_sj, 12, 16, 120, 18);
  esPPRNo = Make<TExSpinEdit>(this, "esPPRNo", "", 136, 12, 100, 26);
  no->SetFocusControl(esPPRNo);
  auto* last = Make<TLabel>(this, "lblLastUpdate", "最終更新時間(&T)"_sj, 12, 50, 120, 18);
  edtLastUpdate = Make<TEdit>(this, "edtLastUpdate", "", 136, 46, 192, 26);
  last->SetFocusControl(edtLastUpdate);
  btnOK = Make<TButton>(this, "btnOK", "OK", 120, 84, 100, 30);
  btnOK->SetDefault(true);
  btnOK->SetOnClick([this](TObject*) {
    if (btnOKClick()) SetModalResult(mrOk);
  });
  btnCancel = Make<TButton>(this, "btnCancel", "キャンセル"_sj, 228, 84, 100, 30);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  InitializeForm(this);
}

void TfrmPaperUpdateInfo::Load(TPapersV2* Papers) {
  FPapers = Papers;
  if (!Papers) return;
  const TPaperUpdate& info = Papers->GetUpdateInfo();
  esPPRNo->SetValue(info.PPRNo());
  edtLastUpdate->SetText(DateTimeToStr(info.LastUpdate()));
}

bool TfrmPaperUpdateInfo::btnOKClick() {
  TDateTime when = 0;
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
