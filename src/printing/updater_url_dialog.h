#pragma once
// "用紙情報アップデートファイルのURLの変更": the URL of the paper update's
// version file ("PPRUpdaterURL").
#include "platform/vcl/forms.h"

class TEdit;

class TfrmURLEdit : public TForm {
  VN_CLASS(TfrmURLEdit, TForm)
 public:
  explicit TfrmURLEdit(TComponent* Owner = nullptr);
  TEdit* URL() const { return FURL; }

 private:
  TEdit* FURL;
};

// The main window's command: the setting into the field, back on OK; true then.
bool EditUpdaterURL();
