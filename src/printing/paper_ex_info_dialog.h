#pragma once
// "用紙情報の拡張情報": a paper's maker and category, its corner size, the
// paper pictures taken from a document, and its card-paper record, edited
// in the advanced paper mode. OK writes into the records and the paper it
// was given.
#include "paper/papers.h"
#include "platform/vcl/forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TExSpinEdit;
class TMemo;

class TfrmPaperExFunc : public TForm {
  VN_CLASS(TfrmPaperExFunc, TForm)
 public:
  explicit TfrmPaperExFunc(TComponent* Owner);

  void SetExPaperInfo(TExPaperInfo* Record);
  void SetImagePaperInfo(TImagePaperInfo* Record);
  void SetExVardelInfo(TExVardelInfo* Record);
  void SetPaper(TPaperInfo* Paper);
  void btnOKClick();
  void AddPatternClick();
  void DeletePatternClick();

  TEdit *edtMaker, *edtPurpose;
  TExSpinEdit* esRoundSize;
  TButton *btnAddPattern, *btnDeletePattern;
  TEdit *edtFrontPaper, *edtBackPaper;
  TMemo* mmPaperMemo;
  TCheckBox *chkFullPaint, *chkRollPaper;
  TButton *btnOK, *btnCancel;

 private:
  TExPaperInfo* FEx = nullptr;
  TImagePaperInfo* FImages = nullptr;
  TExVardelInfo* FVardel = nullptr;
  TPaperInfo* FPaper = nullptr;
};
