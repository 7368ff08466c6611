/*
 * Shows up to four objects of the caller in one dialog and copies the fields back on OK. Each
 * setter keeps the raw pointer it gets and sets up the controls that depend on it, so the objects
 * must stay alive while the dialog is in use and be handed over before it is shown. The two
 * records and the paper are written in btnOKClick alone, which leaves them untouched on Cancel.
 * Pictures work differently: adding and deleting change the caller's picture record at once,
 * whichever button closes the dialog.
 */
#include "printing/paper_ex_info_dialog.h"

#include <algorithm>

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit.h"
#include "platform/rtl/format.h"
#include "platform/vcl/application.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_dialog_parts.h"

using vn::printing::MakeControl;

VN_PUBLISHED(TfrmPaperExFunc) {}

TfrmPaperExFunc::TfrmPaperExFunc(TComponent* Owner) : TForm(Owner) {
  SetName("frmPaperExFunc");
  SetCaption("用紙情報の拡張情報"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(560, 300);
  auto* ex = MakeControl<TGroupBox>(this, this, "gbExInfo", "拡張情報"_sj, 8, 8, 264, 240);
  MakeControl<TLabel>(ex, this, "lblMaker", "メーカー名"_sj, 12, 28, 200, 18);
  edtMaker = MakeControl<TEdit>(ex, this, "edtMaker", "", 12, 48, 240, 26);
  MakeControl<TLabel>(ex, this, "lblPurpose", "用紙用途"_sj, 12, 80, 200, 18);
  edtPurpose = MakeControl<TEdit>(ex, this, "edtPurpose", "", 12, 100, 240, 26);
  MakeControl<TLabel>(ex, this, "lblRoundSize", "角丸サイズ(直径:mm)"_sj, 12, 136, 150, 18);
  esRoundSize = MakeControl<TExSpinEdit>(ex, this, "esRoundSize", "", 166, 132, 86, 26);
  // The value counts tenths of the millimetres named in the label, so the limit of 1000 reads as
  // 100 mm and one step of 10 is 1 mm.
  esRoundSize->SetMinValue(1);
  esRoundSize->SetMaxValue(1000);
  esRoundSize->SetValueRatio(10);
  esRoundSize->SetIncrement(10);
  btnAddPattern = MakeControl<TButton>(ex, this, "btnAddPattern", "用紙柄追加"_sj, 12, 176, 116, 30);
  btnDeletePattern = MakeControl<TButton>(ex, this, "btnDeletePattern", "用紙柄削除"_sj, 136, 176, 116, 30);
  btnAddPattern->SetOnClick([this](TObject*) { AddPatternClick(); });
  btnDeletePattern->SetOnClick([this](TObject*) { DeletePatternClick(); });
  // No picture record is known yet; SetImagePaperInfo and the two pattern handlers set this state
  // from then on.
  btnDeletePattern->SetEnabled(false);

  auto* vardel = MakeControl<TGroupBox>(this, this, "gbVardelInfo", "ヴァルデル拡張情報"_sj, 280, 8, 272, 240);
  MakeControl<TLabel>(vardel, this, "lblFrontPaper", "表面用紙名"_sj, 12, 28, 90, 18);
  edtFrontPaper = MakeControl<TEdit>(vardel, this, "edtFrontPaper", "", 104, 24, 156, 26);
  MakeControl<TLabel>(vardel, this, "lblBackPaper", "裏面用紙名"_sj, 12, 60, 90, 18);
  edtBackPaper = MakeControl<TEdit>(vardel, this, "edtBackPaper", "", 104, 56, 156, 26);
  MakeControl<TLabel>(vardel, this, "lblPaperMemo", "用紙種類"_sj, 12, 90, 90, 18);
  mmPaperMemo = MakeControl<TMemo>(vardel, this, "mmPaperMemo", "", 12, 110, 248, 88);
  mmPaperMemo->SetScrollBars(ssVertical);
  chkFullPaint = MakeControl<TCheckBox>(vardel, this, "chkFullPaint", "全面"_sj, 12, 206, 100, 22);
  chkRollPaper = MakeControl<TCheckBox>(vardel, this, "chkRollPaper", "ロール紙"_sj, 120, 206, 120, 22);

  btnOK = MakeControl<TButton>(this, this, "btnOK", "OK", 344, 260, 100, 30);
  btnOK->SetDefault(true);
  // The fields are copied before the modal result is set, so the caller finds the records filled
  // when ShowModal returns.
  btnOK->SetOnClick([this](TObject*) {
    btnOKClick();
    SetModalResult(mrOk);
  });
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", "キャンセル"_sj, 452, 260, 100, 30);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  InitializeForm(this);
}

// A null record empties both fields, and the stored null makes btnOKClick pass over this part.
void TfrmPaperExFunc::SetExPaperInfo(TExPaperInfo* Record) {
  FEx = Record;
  edtMaker->SetText(Record ? Record->Company() : AnsiString());
  edtPurpose->SetText(Record ? Record->Purpose() : AnsiString());
}

void TfrmPaperExFunc::SetImagePaperInfo(TImagePaperInfo* Record) {
  FImages = Record;
  btnDeletePattern->SetEnabled(Record && !Record->IsEmpty());
}

// The null is stored before the early return, so OK skips the record; the fields then keep
// whatever they showed.
void TfrmPaperExFunc::SetExVardelInfo(TExVardelInfo* Record) {
  FVardel = Record;
  if (!Record) return;
  edtFrontPaper->SetText(Record->FrontPaper());
  edtBackPaper->SetText(Record->BackPaper());
  mmPaperMemo->SetText(Record->PaperMemo());
  chkFullPaint->SetChecked(Record->FullPaint());
  chkRollPaper->SetChecked(Record->RollPaper());
}

// A matrix paper has one corner size for all labels, but a free paper has one per face and the
// field can show just one, so the largest is taken: faces with 20, 0 and 35 give 35. No paper, or
// a free paper without faces, gives 0.
void TfrmPaperExFunc::SetPaper(TPaperInfo* Paper) {
  FPaper = Paper;
  int32_t size = 0;
  if (auto* m = dynamic_cast<TMatrixPaperInfo*>(Paper)) {
    size = m->RoundSize();
  } else if (auto* f = dynamic_cast<TFreePaperInfo*>(Paper)) {
    for (int i = 0; i < f->Faces().Count(); ++i) size = std::max(size, f->Faces().GetItem(i)->RoundSize());
  }
  esRoundSize->SetValue(size);
}

void TfrmPaperExFunc::btnOKClick() {
  if (FVardel) {
    FVardel->SetFrontPaper(edtFrontPaper->Text());
    FVardel->SetBackPaper(edtBackPaper->Text());
    FVardel->SetPaperMemo(mmPaperMemo->Text());
    FVardel->SetFullPaint(chkFullPaint->Checked());
    FVardel->SetRollPaper(chkRollPaper->Checked());
  }
  if (FEx) {
    FEx->SetCompany(edtMaker->Text());
    FEx->SetPurpose(edtPurpose->Text());
  }
  // The size passes through the field's own CheckValue before it reaches the paper.
  const int32_t size = esRoundSize->CheckValue(esRoundSize->Value());
  if (auto* m = dynamic_cast<TMatrixPaperInfo*>(FPaper)) {
    m->SetRoundSize(size);
  } else if (auto* f = dynamic_cast<TFreePaperInfo*>(FPaper)) {
    // The one size goes to every face, so after OK the faces agree, whatever each held before.
    for (int i = 0; i < f->Faces().Count(); ++i) f->Faces().GetItem(i)->SetRoundSize(size);
  }
}

void TfrmPaperExFunc::AddPatternClick() {
  if (!FImages) return;
  TOpenDialog dialog(this);
  dialog.SetFilter(Format(AppExpandMacros("$(OpenDataFilter)"), {Application->Title(), "kd6", "kd6"}));
  dialog.SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
  if (!dialog.Execute()) return;
  LoadPaperImagesFromDocument(dialog.FileName(), FImages);
  // The state is read from the record, because a chosen document need not have brought in a
  // picture.
  btnDeletePattern->SetEnabled(!FImages->IsEmpty());
}

void TfrmPaperExFunc::DeletePatternClick() {
  if (!FImages) return;
  // Empties the caller's record in place; the pointer stays, so new pictures can be added
  // afterwards.
  FImages->Clear();
  btnDeletePattern->SetEnabled(false);
}
