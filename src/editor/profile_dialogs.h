#pragma once
// The sort, search and replace dialogs of the profile registration window.
// Each centres itself on its owner and remembers its settings for the run.
#include <vector>

#include "platform/vcl/forms.h"

class TListBox;
class TComboBox;
class TEdit;
class TRadioButton;
class TButton;
class TProfileRegistration;

constexpr int hcSortProfile = 8015;
constexpr int hcSearchProfile = 8019;
constexpr int hcReplaceProfile = 8020;

class TfrmSortProfile : public TForm {
  VN_CLASS(TfrmSortProfile, TForm)
 public:
  explicit TfrmSortProfile(TComponent* Owner = nullptr);
  // After OK: the key field and the direction (the settings are remembered).
  int FieldNo() const;
  bool Descending() const;
  void Confirm();

  TListBox* lbKey;
  TRadioButton* rbAscending;
  TRadioButton* rbDescending;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  std::vector<int> FFields;
};

class TfrmSearchProfile : public TForm {
  VN_CLASS(TfrmSearchProfile, TForm)
 public:
  TfrmSearchProfile(TComponent* Owner, TProfileRegistration& Registration);
  // The index found when OK ended the dialog; outside the records when none.
  int Result() const { return FResult; }
  void Confirm();

  TComboBox* cbKey;
  TEdit* edText;
  TRadioButton* rbUp;
  TRadioButton* rbDown;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  TProfileRegistration& FRegistration;
  std::vector<int> FFields;
  int FResult = -1;
};

class TfrmReplaceProfile : public TForm {
  VN_CLASS(TfrmReplaceProfile, TForm)
 public:
  TfrmReplaceProfile(TComponent* Owner, TProfileRegistration& Registration);
  // The number of profiles changed by OK.
  int Result() const { return FResult; }
  void Confirm();

  TComboBox* cbKey;
  TEdit* edSearch;
  TEdit* edReplace;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  TProfileRegistration& FRegistration;
  std::vector<int> FFields;
  int FResult = 0;
};
