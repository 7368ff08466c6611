#pragma once
// The plain line editors of the paper maintenance: group names, maker names
// and any list of lines (the paper order), one entry per line of a memo.
#include "platform/vcl/forms.h"
#include "platform/rtl/string_list.h"

class TButton;
class TMemo;

class TfrmStringsEditor : public TForm {
  VN_CLASS(TfrmStringsEditor, TForm)
 public:
  explicit TfrmStringsEditor(TComponent* Owner);
  TMemo* Memo1;
  TButton *btnOK, *btnCancel;

 protected:
  // The memo below Top, the buttons under it.
  void BuildMemo(int Top);
};

// "グループ名" or "メーカー名" above the memo.
class TfrmEditPaperNames : public TfrmStringsEditor {
  VN_CLASS(TfrmEditPaperNames, TfrmStringsEditor)
 public:
  TfrmEditPaperNames(TComponent* Owner, const char* Name, const AnsiString& Label);
  void SetNames(const TStrings& List);
  void GetNames(TStrings& List) const;
};

class TfrmEditPaperGroup : public TfrmEditPaperNames {
  VN_CLASS(TfrmEditPaperGroup, TfrmEditPaperNames)
 public:
  explicit TfrmEditPaperGroup(TComponent* Owner);
};

class TfrmEditPaperMaker : public TfrmEditPaperNames {
  VN_CLASS(TfrmEditPaperMaker, TfrmEditPaperNames)
 public:
  explicit TfrmEditPaperMaker(TComponent* Owner);
};
