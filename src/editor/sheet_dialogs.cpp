// The two small dialogs of the sheet window: the sheet's name, and where a
// sheet goes among the others.
#include "editor/sheet_window.h"
#include "platform/vcl/forms.h"

namespace {

// OK has no modal result of its own, so its click handler alone ends the dialog with mrOk, and
// only after Accept agrees. A refused name leaves the dialog open with the text as typed.
class TfrmSheetName : public TForm {
 public:
  explicit TfrmSheetName(TComponent* Owner) : TForm(Owner) {
    SetName("frmSheetName");
    SetCaption("ラベルシート名の設定"_sj);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(320, 110);
    auto* label = new TLabel(this);
    label->SetCaption("ラベルシート名を入力してください(&N)"_sj);
    label->SetParent(this);
    label->SetBounds(12, 12, 296, 18);
    edtSheetName = new TEdit(this);
    edtSheetName->SetName("edtSheetName");
    edtSheetName->SetMaxLength(50);
    edtSheetName->SetParent(this);
    edtSheetName->SetBounds(12, 34, 296, 24);
    label->SetFocusControl(edtSheetName);
    btnOK = new TButton(this);
    btnOK->SetName("btnOK");
    btnOK->SetCaption("OK");
    btnOK->SetDefault(true);
    btnOK->SetParent(this);
    btnOK->SetBounds(132, 72, 84, 26);
    auto* cancel = new TButton(this);
    cancel->SetName("btnCancel");
    cancel->SetCaption("キャンセル"_sj);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    cancel->SetParent(this);
    cancel->SetBounds(224, 72, 84, 26);
    // An empty name cannot be confirmed. This runs on edits; ShowSheetNameDialog sets the same
    // state itself for the opening text.
    edtSheetName->SetOnChange([this](TObject*) { btnOK->SetEnabled(!edtSheetName->Text().empty()); });
    btnOK->SetOnClick([this](TObject*) {
      if (!Accept || Accept(edtSheetName->Text())) SetModalResult(mrOk);
    });
  }
  TEdit* edtSheetName;
  TButton* btnOK;
  // May stay unset, and then OK takes whatever name was typed.
  std::function<bool(const AnsiString&)> Accept;
};

// The user moves a row up or down, and the row selected when OK is pressed is the answer. The
// caller fills the list, selects a row and then calls UpdateButtons.
class TfrmSheetPos : public TForm {
 public:
  explicit TfrmSheetPos(TComponent* Owner) : TForm(Owner) {
    SetName("frmSheetPos");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(300, 260);
    lblGuidance = new TLabel(this);
    lblGuidance->SetName("lblGuidance");
    lblGuidance->SetParent(this);
    lblGuidance->SetBounds(12, 10, 276, 18);
    lbSheet = new TListBox(this);
    lbSheet->SetName("lbSheet");
    lbSheet->SetItemHeight(12);
    lbSheet->SetParent(this);
    lbSheet->SetBounds(12, 32, 220, 180);
    btnUP = new TButton(this);
    btnUP->SetName("btnUP");
    btnUP->SetCaption("↑"_sj);
    btnUP->SetParent(this);
    btnUP->SetBounds(240, 32, 48, 26);
    btnDown = new TButton(this);
    btnDown->SetName("btnDown");
    btnDown->SetCaption("↓"_sj);
    btnDown->SetParent(this);
    btnDown->SetBounds(240, 64, 48, 26);
    auto* ok = new TButton(this);
    ok->SetName("btnOK");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    ok->SetParent(this);
    ok->SetBounds(112, 222, 84, 26);
    auto* cancel = new TButton(this);
    cancel->SetName("btnCancel");
    cancel->SetCaption("キャンセル"_sj);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    cancel->SetParent(this);
    cancel->SetBounds(204, 222, 84, 26);
    btnUP->SetOnClick([this](TObject*) { Shift(-1); });
    btnDown->SetOnClick([this](TObject*) { Shift(1); });
    lbSheet->SetOnClick([this](TObject*) { UpdateButtons(); });
  }
  // Swaps the selected row with its neighbour and lets the selection follow it. With row 2 of 4
  // selected and By = -1, rows 2 and 1 change places and row 1 is selected. No selection (-1) or a
  // step past either end does nothing.
  void Shift(int By) {
    const int i = lbSheet->ItemIndex(), j = i + By;
    if (i < 0 || j < 0 || j >= lbSheet->Items()->Count()) return;
    lbSheet->Items()->Exchange(i, j);
    lbSheet->SetItemIndex(j);
    UpdateButtons();
  }
  // In a list of three, row 0 allows only down, row 2 only up and row 1 both; without a selection
  // both are off.
  void UpdateButtons() {
    const int i = lbSheet->ItemIndex();
    btnUP->SetEnabled(i > 0);
    btnDown->SetEnabled(i >= 0 && i < lbSheet->Items()->Count() - 1);
  }
  TLabel* lblGuidance;
  TListBox* lbSheet;
  TButton* btnUP;
  TButton* btnDown;
};

}  // namespace

// Name is the opening text and is written back only on OK; after a cancel it is unchanged.
bool ShowSheetNameDialog(TComponent* Owner, AnsiString& Name,
                         const std::function<bool(const AnsiString& Name)>& Accept) {
  TfrmSheetName form(Owner);
  form.Accept = Accept;
  form.edtSheetName->SetText(Name);
  form.btnOK->SetEnabled(!Name.empty());
  if (form.ShowModal() != mrOk) return false;
  Name = form.edtSheetName->Text();
  return true;
}

// For a move, Position comes in as the row to select. For a copy its incoming value is ignored: a
// row standing for the copy is added last and selected, so with two names it is row 2.
bool ShowSheetPositionDialog(TComponent* Owner, TStrings& Names, bool ForCopy, int& Position) {
  TfrmSheetPos form(Owner);
  form.SetCaption(ForCopy ? "ﾗﾍﾞﾙｼｰﾄの複写"_sj : "ﾗﾍﾞﾙｼｰﾄの移動"_sj);
  form.lblGuidance->SetCaption(ForCopy ? "ﾗﾍﾞﾙｼｰﾄの複写先を選択してください"_sj
                                       : "ﾗﾍﾞﾙｼｰﾄの移動先を選択してください"_sj);
  form.lbSheet->Items()->Assign(Names);
  if (ForCopy) form.lbSheet->Items()->Add("複写したﾗﾍﾞﾙｼｰﾄ"_sj);
  form.lbSheet->SetItemIndex(ForCopy ? form.lbSheet->Items()->Count() - 1 : Position);
  // Depends on both the row count and the selection, so it follows them.
  form.UpdateButtons();
  if (form.ShowModal() != mrOk) return false;
  Position = form.lbSheet->ItemIndex();
  // False also when no row is selected; Position is then -1.
  return Position >= 0;
}
