#pragma once
// The purposes of label faces in the paper database: "用途IDの編集" edits
// the list (IDs, display names, the shapes each offers, the order), and
// "使用用途IDのチェック" lists the papers whose faces name an ID the list
// lacks.
#include <memory>

#include "layout/faces/purposes.h"
#include "platform/vcl/forms.h"

class TButton;
class TCheckListBox;
class TEdit;
class TLabel;
class TListBox;
class TMemo;
class TPapers;
class TProgressBar;

class TfrmEditPurpose : public TForm {
  VN_CLASS(TfrmEditPurpose, TForm)
 public:
  explicit TfrmEditPurpose(TComponent* Owner);
  ~TfrmEditPurpose() override;

  void SetPapers(TPapers* Papers) { FPapers = Papers; }
  void LoadPurposes(const TPurposeList& List);
  // The edited list.
  TPurposeList& Purposes() { return *FList; }
  void ShowItem(int Index);
  void AddClick();
  void DeleteClick();
  void MoveClick(int Delta);
  void ShapeChecked();
  void CheckClick();
  // Empty when the IDs are usable as keys, else the reason.
  AnsiString IDProblem() const;

  TListBox* lstPurpose;
  TButton *btnUp, *btnDown, *btnAdd, *btnDelete;
  TEdit *edtID, *edtDisplayName;
  TCheckListBox* clbShapes;
  TButton *btnOK, *btnCancel, *btnCheck;

 private:
  void FillList(int Selected);
  TPurposeInfo* Current() const;
  std::unique_ptr<TPurposeList> FList;
  TPapers* FPapers = nullptr;
  int FHold = 0;
};

class TfrmCheckPurpose : public TForm {
  VN_CLASS(TfrmCheckPurpose, TForm)
 public:
  explicit TfrmCheckPurpose(TComponent* Owner);
  void Load(TPapers* Papers);
  void CheckClick();

  TLabel* lblInfo;
  TMemo* Memo1;
  TProgressBar* ProgressBar1;
  TButton *btnCheck, *btnClose, *btnAbort;

 private:
  TPapers* FPapers = nullptr;
  TStringList FIDs;
};
