/*
 * Builds forms around one multi-line memo, so that a list of strings is edited as lines of text.
 * The base constructor creates the memo and the two buttons and places them; the names form then
 * adds its label and places them again, lower down. SetNames and GetNames copy whole lists into
 * and out of the memo, and closing the form writes nothing back by itself.
 */
#include "printing/paper_name_lists.h"

#include "base/controls/form_setup.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {
constexpr int kWidth = 360, kHeight = 360;
}

VN_PUBLISHED(TfrmStringsEditor) {}
VN_PUBLISHED(TfrmEditPaperNames) {}
VN_PUBLISHED(TfrmEditPaperGroup) {}
VN_PUBLISHED(TfrmEditPaperMaker) {}

TfrmStringsEditor::TfrmStringsEditor(TComponent* Owner) : TForm(Owner) {
  SetName("frmStringsEditor");
  SetCaption("文字列の編集"_sj);
  SetPosition(poScreenCenter);
  SetClientSize(kWidth, kHeight);
  Memo1 = new TMemo(this);
  Memo1->SetName("Memo1");
  Memo1->SetParent(this);
  Memo1->SetScrollBars(ssBoth);
  Memo1->SetWordWrap(false);
  btnOK = new TButton(this);
  btnOK->SetName("btnOK");
  btnOK->SetParent(this);
  btnOK->SetCaption("OK");
  btnOK->SetModalResult(mrOk);
  btnCancel = new TButton(this);
  btnCancel->SetName("btnCancel");
  btnCancel->SetParent(this);
  btnCancel->SetCaption("キャンセル"_sj);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  BuildMemo(8);
  InitializeForm(this);
}

// Works from the constants of the initial client size, so it belongs in the constructors, before a
// user can resize the form. The memo's lower edge stays at 310 whatever Top is: 8 gives a height
// of 302, 32 gives 278, and the buttons begin at 322.
void TfrmStringsEditor::BuildMemo(int Top) {
  Memo1->SetBounds(8, Top, kWidth - 16, kHeight - Top - 50);
  Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
  btnOK->SetBounds(kWidth - 216, kHeight - 38, 100, 30);
  btnCancel->SetBounds(kWidth - 108, kHeight - 38, 100, 30);
  for (TButton* b : {btnOK, btnCancel}) b->SetAnchors({akRight, akBottom});
}

TfrmEditPaperNames::TfrmEditPaperNames(TComponent* Owner, const char* Name, const AnsiString& Label)
    : TfrmStringsEditor(Owner) {
  SetName(Name);
  SetCaption(Name);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  auto* label = new TLabel(this);
  label->SetName("lblNames");
  label->SetParent(this);
  label->SetCaption(Label);
  label->SetBounds(8, 10, 200, 18);
  label->SetFocusControl(Memo1);
  BuildMemo(32);
}

void TfrmEditPaperNames::SetNames(const TStrings& List) { Memo1->Lines()->Assign(List); }

void TfrmEditPaperNames::GetNames(TStrings& List) const { List.Assign(*Memo1->Lines()); }

TfrmEditPaperGroup::TfrmEditPaperGroup(TComponent* Owner)
    : TfrmEditPaperNames(Owner, "frmEditPaperGroup", "グループ名"_sj) {}

TfrmEditPaperMaker::TfrmEditPaperMaker(TComponent* Owner)
    : TfrmEditPaperNames(Owner, "frmEditPaperMaker", "メーカー名"_sj) {}
