#pragma once
// "用紙の更新情報": the paper database's update number and time, edited in
// the advanced paper mode and written at OK.
#include "platform/vcl/forms.h"

class TButton;
class TEdit;
class TExSpinEdit;
class TPapersV2;

class TfrmPaperUpdateInfo : public TForm {
  VN_CLASS(TfrmPaperUpdateInfo, TForm)
 public:
  explicit TfrmPaperUpdateInfo(TComponent* Owner);
  void Load(TPapersV2* Papers);
  // True when the record was written.
  bool btnOKClick();

  TExSpinEdit* esPPRNo;
  TEdit* edtLastUpdate;
  TButton *btnOK, *btnCancel;

 private:
  TPapersV2* FPapers = nullptr;
};
