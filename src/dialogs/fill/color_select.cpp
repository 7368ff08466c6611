/*
 * Hosts one fill panel in a modal window and writes its edits straight into the caller's fill.
 * SetColorSpec keeps a copy in FSpare, panel changes flow into FTarget, and CloseQuery settles
 * which of the two stays. The target is not owned, so it must live until the dialog has closed.
 */
#include "dialogs/fill/color_select.h"

#include "base/controls/form_setup.h"

VN_PUBLISHED(TfrmColorSelect) {}

TfrmColorSelect::TfrmColorSelect(TComponent* Owner) : TForm(Owner), FSpare(std::make_unique<TColorSpec>()) {
  SetName("frmColorSelect");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(460, 248);
  fpnlColor = new TFormPanel(this);
  fpnlColor->SetName("fpnlColor");
  fpnlColor->SetParent(this);
  fpnlColor->SetBounds(8, 8, 360, 232);
  struct {
    TBitBtn*& button;
    const char* name;
    TBitBtnKind kind;
    int top;
  } buttons[3] = {{btnOK, "btnOK", bkOK, 12},
                  {btnCancel, "btnCancel", bkCancel, 46},
                  {btnHelp, "btnHelp", bkHelp, 80}};
  for (auto& b : buttons) {
    b.button = new TBitBtn(this);
    b.button->SetName(b.name);
    b.button->SetParent(this);
    b.button->SetKind(b.kind);
    b.button->SetBounds(376, b.top, 76, 28);
  }
  btnCancel->SetCaption("キャンセル"_sj);
  btnCancel->SetModalResult(TModalResult(2));
  btnHelp->SetCaption("ヘルプ"_sj);
  btnHelp->SetHint("この項目のヘルプを呼び出します"_sj);
  btnHelp->SetShowHint(true);
  InitializeForm(this);
  Panel = new TfrmColorSpec(this);
  fpnlColor->SetForm(Panel);
  Panel->OnChange = [this](TColorSpec*) {
    // The preview follows; the history waits for OK.
    if (FTarget) FTarget->Assign(Panel->CurrentColorSpec());
  };
}

// The form owns the panel and frees it after FSpare is gone, so the callback is cut first.
TfrmColorSelect::~TfrmColorSelect() { Panel->OnChange = nullptr; }

void TfrmColorSelect::SetColorSpec(TColorSpec* Target) {
  // Loading the panel raises a change; with no target set, that change cannot write back into
  // Target.
  FTarget = nullptr;
  if (Target) FSpare->Assign(Target);
  Panel->SetColorSpec(Target);
  FTarget = Target;
}

bool TfrmColorSelect::CloseQuery() {
  if (!TForm::CloseQuery()) return false;
  if (!FTarget) return true;
  // Result 1 is OK: GetColorSpec also records the fill in the history, which CurrentColorSpec does
  // not.
  if (ModalResult() == TModalResult(1))
    FTarget->Assign(Panel->GetColorSpec());
  else
    FTarget->Assign(FSpare.get());
  return true;
}
