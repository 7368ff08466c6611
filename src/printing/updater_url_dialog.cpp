#include "printing/updater_url_dialog.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "paper/proxy_settings.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmURLEdit) {}

TfrmURLEdit::TfrmURLEdit(TComponent* Owner) : TForm(Owner) {
  SetName("frmURLEdit");
  SetCaption("用紙情報アップデートファイルのURLの変更"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(460, 108);
  auto* label = new TLabel(this);
  label->SetName("lblURL");
  label->SetParent(this);
  label->SetCaption("URL:");
  label->SetBounds(12, 16, 436, 18);
  FURL = new TEdit(this);
  FURL->SetName("edtURL");
  FURL->SetParent(this);
  FURL->SetBounds(12, 36, 436, 26);
  label->SetFocusControl(FURL);
  auto* ok = new TButton(this);
  ok->SetName("btnOK");
  ok->SetParent(this);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  ok->SetBounds(460 - 2 * (92 + 8) - 4, 72, 92, 28);
  auto* cancel = new TButton(this);
  cancel->SetName("btnCancel");
  cancel->SetParent(this);
  cancel->SetCaption("キャンセル"_sj);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  cancel->SetBounds(460 - 92 - 12, 72, 92, 28);
  SetActiveControl(FURL);
  InitializeForm(this);
}

bool EditUpdaterURL() {
  TfrmURLEdit form;
  form.URL()->SetText(vn::paper::ReadUpdaterURL());
  if (form.ShowModal() != mrOk) return false;
  WriteSettingString("PPRUpdaterURL", form.URL()->Text());
  return true;
}
