/*
 * Edits the list of label purposes and checks which purpose IDs the papers use that the list
 * lacks. The edit form works on its own FList: the list box selects an item, ShowItem copies it
 * into the fields, and each change in a field goes straight back to the item. FHold is raised
 * while code fills the controls, so that their change events do not write back. List box and FList
 * must keep the same order, because the selected index is used for both.
 */
#include "printing/paper_purpose_dialogs.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "paper/papers.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_dialog_parts.h"

namespace {

using vn::printing::MakeControl;

// IDs that differ only in case count as the same, both when a new ID is chosen and when duplicates
// are looked for.
bool SameID(const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B) == 0; }
}  // namespace

VN_PUBLISHED(TfrmEditPurpose) {}
VN_PUBLISHED(TfrmCheckPurpose) {}

TfrmEditPurpose::TfrmEditPurpose(TComponent* Owner) : TForm(Owner), FList(std::make_unique<TPurposeList>()) {
  SetName("frmEditPurpose");
  SetCaption("用途IDの編集"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(520, 340);
  MakeControl<TLabel>(this, this, "lblOrder", "表示順"_sj, 8, 8, 120, 18);
  lstPurpose = MakeControl<TListBox>(this, this, "lstPurpose", "", 8, 28, 200, 256);
  btnUp = MakeControl<TButton>(this, this, "btnUp", "↑"_sj, 212, 28, 32, 30);
  btnDown = MakeControl<TButton>(this, this, "btnDown", "↓"_sj, 212, 62, 32, 30);
  btnAdd = MakeControl<TButton>(this, this, "btnAdd", "追加"_sj, 8, 294, 96, 30);
  btnDelete = MakeControl<TButton>(this, this, "btnDelete", "削除"_sj, 112, 294, 96, 30);
  MakeControl<TLabel>(this, this, "lblID", "用途ＩＤ"_sj, 256, 8, 120, 18);
  edtID = MakeControl<TEdit>(this, this, "edtID", "", 256, 28, 252, 26);
  MakeControl<TLabel>(this, this, "lblDisplayName", "表示名"_sj, 256, 60, 120, 18);
  edtDisplayName = MakeControl<TEdit>(this, this, "edtDisplayName", "", 256, 80, 252, 26);
  MakeControl<TLabel>(this, this, "lblShapes", "選択可能な形状"_sj, 256, 112, 160, 18);
  clbShapes = MakeControl<TCheckListBox>(this, this, "clbShapes", "", 256, 132, 252, 120);
  btnCheck = MakeControl<TButton>(this, this, "btnCheck", "用途IDチェック"_sj, 256, 260, 140, 30);
  btnOK = MakeControl<TButton>(this, this, "btnOK", "OK", 300, 300, 100, 30);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", "キャンセル"_sj, 408, 300, 100, 30);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  // The button has no modal result of its own, so the form closes with mrOk only after IDProblem
  // has found nothing.
  btnOK->SetOnClick([this](TObject*) {
    // IDs are the keys purposes are merged and looked up by.
    if (const AnsiString problem = IDProblem(); !problem.empty())
      AppMessageBoxText(problem, {bkOK}, 0, 0);
    else
      SetModalResult(mrOk);
  });
  lstPurpose->SetOnClick([this](TObject*) { ShowItem(lstPurpose->ItemIndex()); });
  btnUp->SetOnClick([this](TObject*) { MoveClick(-1); });
  btnDown->SetOnClick([this](TObject*) { MoveClick(1); });
  btnAdd->SetOnClick([this](TObject*) { AddClick(); });
  btnDelete->SetOnClick([this](TObject*) { DeleteClick(); });
  btnCheck->SetOnClick([this](TObject*) { CheckClick(); });
  // Every keystroke is stored at once, so an ID may be empty or a duplicate while it is being
  // typed; this is tested on OK. Under FHold the text comes from ShowItem and must not be stored.
  edtID->SetOnChange([this](TObject*) {
    if (TPurposeInfo* p = Current(); p && !FHold) p->SetID(edtID->Text());
  });
  edtDisplayName->SetOnChange([this](TObject*) {
    TPurposeInfo* p = Current();
    if (!p || FHold) return;
    p->SetDisplayName(edtDisplayName->Text());
    ++FHold;
    // Replacing the line can drop the selection, so its index is read before and set again after.
    const int at = lstPurpose->ItemIndex();
    lstPurpose->Items()->SetStrings(at, p->DisplayName());
    lstPurpose->SetItemIndex(at);
    --FHold;
  });
  clbShapes->SetOnClickCheck([this](TObject*) { ShapeChecked(); });
  InitializeForm(this);
}

// Defined here, where TPurposeList is a complete type, as the deletion through unique_ptr needs.
TfrmEditPurpose::~TfrmEditPurpose() = default;

// Null when nothing is selected, so each caller has to test for it.
TPurposeInfo* TfrmEditPurpose::Current() const {
  const int at = lstPurpose->ItemIndex();
  return at >= 0 && at < FList->Count() ? FList->GetItem(at) : nullptr;
}

// Rebuilds the list box after any change of FList and limits the selection to what is left.
// Deleting the last of three items asks for index 2 with two left and selects 1; an empty list
// selects -1, which makes ShowItem blank the fields.
void TfrmEditPurpose::FillList(int Selected) {
  TStringList names;
  FList->GetDisplayNames(names);
  lstPurpose->Items()->Assign(names);
  if (FList->Count() == 0) Selected = -1;
  if (Selected >= FList->Count()) Selected = FList->Count() - 1;
  lstPurpose->SetItemIndex(Selected);
  ShowItem(Selected);
}

void TfrmEditPurpose::LoadPurposes(const TPurposeList& List) {
  FList->Assign(&List);
  FillList(0);
}

void TfrmEditPurpose::ShowItem(int Index) {
  // A counter rather than a flag, so that a hold inside another one does not end the outer hold
  // early.
  ++FHold;
  TStringList captions;
  captions.SetCommaText(TFaceInfo::GetShapeCaptions());
  clbShapes->Items()->Assign(captions);
  const TPurposeInfo* p = Index >= 0 && Index < FList->Count() ? FList->GetItem(Index) : nullptr;
  edtID->SetText(p ? p->ID() : AnsiString());
  edtDisplayName->SetText(p ? p->DisplayName() : AnsiString());
  // An empty mask means no restriction and is shown with every box checked. The box index is cast
  // to TFaceShape, so the captions must come in the order of that enumeration.
  for (int i = 0; i < clbShapes->Items()->Count(); ++i)
    clbShapes->SetChecked(i, p && (p->ShapeMask().Empty() || p->ShapeMask().Contains(static_cast<TFaceShape>(i))));
  --FHold;
}

// Builds the mask anew from all the boxes instead of changing one shape in it. An unrestricted
// purpose has an empty mask, so clearing one box must turn it into all the other shapes: with
// three shapes and the middle box cleared, the mask becomes shapes 0 and 2.
void TfrmEditPurpose::ShapeChecked() {
  TPurposeInfo* p = Current();
  if (!p) return;
  TFaceShapes mask;
  bool all = true;
  for (int i = 0; i < clbShapes->Items()->Count(); ++i) {
    if (clbShapes->Checked(i))
      mask.Include(static_cast<TFaceShape>(i));
    else
      all = false;
  }
  // Every shape checked is stored as no restriction.
  p->SetShapeMask(all ? TFaceShapes() : mask);
}

// Takes the lowest free number, so with NewID1 and NewID3 present the new purpose is NewID2. The
// display name gets the same number without being tested itself. If all 999 are taken, nothing is
// added.
void TfrmEditPurpose::AddClick() {
  for (int j = 1; j <= 999; ++j) {
    const AnsiString id = Format("NewID%d", {j});
    bool taken = false;
    for (int i = 0; i < FList->Count() && !taken; ++i) taken = SameID(FList->GetItem(i)->ID(), id);
    if (taken) continue;
    TPurposeInfo item;
    item.SetID(id);
    item.SetDisplayName(Format("新規用途%d"_sj, {j}));
    FList->AddUnique(&item);
    FillList(FList->Count() - 1);
    return;
  }
}

void TfrmEditPurpose::DeleteClick() {
  const int at = lstPurpose->ItemIndex();
  if (at < 0 || at >= FList->Count()) return;
  FList->Delete(at);
  // The same index now holds the following item, so the selection moves on to that one, or back to
  // the new last item.
  FillList(at);
}

void TfrmEditPurpose::MoveClick(int Delta) {
  const int at = lstPurpose->ItemIndex(), to = at + Delta;
  // at needs its own test: with nothing selected, moving down gives -1 + 1 = 0, which would pass
  // as a target.
  if (at < 0 || to < 0 || to >= FList->Count()) return;
  FList->GetItem(at)->SetIndex(to);
  FillList(to);
}

// Returns the message for the first problem in list order, or an empty string if there is none.
// Each ID is compared with those before it, so a duplicate is reported at its second place.
AnsiString TfrmEditPurpose::IDProblem() const {
  for (int i = 0; i < FList->Count(); ++i) {
    const AnsiString& id = FList->GetItem(i)->ID();
    if (id.empty()) return "用途ＩＤを入力してください"_sj;
    for (int k = 0; k < i; ++k)
      if (SameID(FList->GetItem(k)->ID(), id)) return Format("用途ＩＤ「%s」が重複しています"_sj, {id});
  }
  return AnsiString();
}

void TfrmEditPurpose::CheckClick() {
  TfrmCheckPurpose check(this);
  // The IDs come from the purpose list of FPapers, not from FList, so edits still open in this
  // dialog do not count in the check.
  check.Load(FPapers);
  check.ShowModal();
}

TfrmCheckPurpose::TfrmCheckPurpose(TComponent* Owner) : TForm(Owner) {
  SetName("frmCheckPurpose");
  SetCaption("使用用途IDのチェック"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(420, 320);
  lblInfo = MakeControl<TLabel>(this, this, "lblInfo", "情報"_sj, 8, 8, 404, 18);
  Memo1 = MakeControl<TMemo>(this, this, "Memo1", "", 8, 30, 404, 210);
  Memo1->SetScrollBars(ssBoth);
  Memo1->SetReadOnly(true);
  ProgressBar1 = MakeControl<TProgressBar>(this, this, "ProgressBar1", "", 8, 248, 404, 18);
  ProgressBar1->SetVisible(false);
  btnCheck = MakeControl<TButton>(this, this, "btnCheck", "チェック"_sj, 96, 280, 100, 30);
  btnCheck->SetDefault(true);
  btnCheck->SetOnClick([this](TObject*) { CheckClick(); });
  btnAbort = MakeControl<TButton>(this, this, "btnAbort", "中断"_sj, 204, 280, 100, 30);
  btnAbort->SetEnabled(false);
  btnClose = MakeControl<TButton>(this, this, "btnClose", "閉じる"_sj, 312, 280, 100, 30);
  btnClose->SetModalResult(mrCancel);
  btnClose->SetCancel(true);
  InitializeForm(this);
}

// Copies the IDs once, so later changes of the purpose list need another Load. Without papers the
// list stays empty and CheckClick does nothing.
void TfrmCheckPurpose::Load(TPapers* Papers) {
  FPapers = Papers;
  FIDs.Clear();
  if (!Papers) return;
  const TPurposeList& list = Papers->PurposeList();
  for (int i = 0; i < list.Count(); ++i) FIDs.Add(list.GetItem(i)->ID());
}

void TfrmCheckPurpose::CheckClick() {
  if (!FPapers) return;
  // The label serves as a progress display during the run; its caption is kept here to be put back
  // afterwards.
  const AnsiString before = lblInfo->Caption();
  Memo1->Lines()->Clear();
  btnAbort->SetEnabled(true);
  ProgressBar1->SetMax(FPapers->GetCount());
  ProgressBar1->SetVisible(true);
  // An exception must not leave the dialog in its running state, so the handler restores the
  // controls before passing it on. The lines after the handler do the same for a normal end and
  // have to be kept in step with it.
  try {
    for (int i = 0; i < FPapers->GetCount(); ++i) {
      ProgressBar1->SetPosition(i + 1);
      const TPaperInfo* paper = FPapers->GetPaper(i);
      auto check = [&](const AnsiString& ID) {
        const AnsiString text = Format("%s:[%s]", {paper->PaperName(), ID});
        lblInfo->SetCaption(text);
        if (FIDs.IndexOf(ID) < 0) Memo1->Lines()->Add(text);
      };
      // A matrix paper has one purpose for all its labels, a free paper one for each face, so a
      // free paper can appear in the memo several times. An empty purpose is looked up like the
      // others and is listed as "name:[]" if the list has no such ID.
      if (auto* m = dynamic_cast<const TMatrixPaperInfo*>(paper)) check(m->FacePurpose());
      if (auto* f = dynamic_cast<const TFreePaperInfo*>(paper))
        for (int k = 0; k < f->Faces().Count(); ++k) check(f->Faces().GetItem(k)->FacePurpose());
    }
  } catch (...) {
    lblInfo->SetCaption(before);
    btnAbort->SetEnabled(false);
    ProgressBar1->SetVisible(false);
    throw;
  }
  lblInfo->SetCaption(before);
  btnAbort->SetEnabled(false);
  ProgressBar1->SetVisible(false);
}
