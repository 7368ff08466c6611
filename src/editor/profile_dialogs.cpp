/*
 * Builds three small modal dialogs in code and carries their answers back to the registration
 * window. Each constructor lays out its controls, runs InitializeForm and only then puts back the
 * values kept in a file-level settings struct. OK calls Confirm, which stores the values there
 * again; the search and replace dialogs also run their operation at that point and keep the
 * outcome for Result. The sort dialog changes no records: its caller reads FieldNo and Descending
 * once ShowModal has returned mrOk. Cancel leaves the remembered settings as they were.
 */
#include "editor/profile_dialogs.h"

#include "base/controls/form_setup.h"
#include "editor/profile_registration.h"
#include "editor/profile_sort.h"
#include "layout/profiles/profile_fields.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmSortProfile) {}
VN_PUBLISHED(TfrmSearchProfile) {}
VN_PUBLISHED(TfrmReplaceProfile) {}

namespace {

// What the dialogs remember for the rest of the run.
struct TSortSettings {
  // A position in the list, not a field number; FFields translates between the two.
  int Key = 0;
  bool Descending = false;
} gSort;
struct TSearchSettings {
  // Direction 0 checks the up button and 1 the down button, so the first search of a run offers
  // upward.
  int Key = 0, Direction = 0;
  AnsiString Text;
} gSearch;
struct TReplaceSettings {
  int Key = 0;
  AnsiString Search, Replacement;
} gReplace;

void SetUpDialog(TForm* Form, const char* Name, const AnsiString& Caption, int HelpContext, int Width,
                 int Height) {
  Form->SetName(Name);
  Form->SetCaption(Caption);
  Form->SetBorderStyle(bsDialog);
  Form->SetPosition(poOwnerFormCenter);
  Form->SetClientSize(Width, Height);
  Form->SetHelpContext(HelpContext);
  Form->Font()->SetName("MS UI Gothic");
  Form->Font()->SetCharset(SHIFTJIS_CHARSET);
  Form->Font()->SetHeight(-12);
}

template <class T>
T* Make(TForm* Form, TWinControl* Parent, const char* Name, int L, int T_, int W, int H) {
  auto* c = new T(Form);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(L, T_, W, H);
  return c;
}

// Focus must already exist, so each control is made before its caption; the caption's Alt key then
// moves to that control.
TLabel* MakeCaption(TForm* Form, const char* Name, const AnsiString& Text, int L, int T, TWinControl* Focus) {
  auto* l = Make<TLabel>(Form, Form, Name, L, T, 160, 16);
  l->SetCaption(Text);
  l->SetFocusControl(Focus);
  return l;
}

// OK and Cancel at the bottom right; OK runs Confirm before the dialog ends.
void Buttons(TForm* Form, TButton*& OK, TButton*& Cancel, std::function<void()> Confirm) {
  // The positions come from the client size, so SetUpDialog has to run first. For the sort dialog,
  // 336 by 268, OK lands at 152, 228 and Cancel at 244, 228.
  const int y = Form->ClientHeight() - 40, w = Form->ClientWidth();
  OK = Make<TButton>(Form, Form, "btnOK", w - 184, y, 84, 28);
  OK->SetCaption("OK");
  OK->SetDefault(true);
  // The modal result is set last, so an exception from Confirm does not end the dialog with mrOk.
  OK->SetOnClick([Form, Confirm](TObject*) {
    Confirm();
    Form->SetModalResult(mrOk);
  });
  Cancel = Make<TButton>(Form, Form, "btnCancel", w - 92, y, 84, 28);
  Cancel->SetCaption("キャンセル"_sj);
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
}

// The field names without "差込" in a key combo, after an optional first entry.
void FillKeyCombo(TComboBox* Combo, std::vector<int>& Fields, const AnsiString& First) {
  TStringList names;
  GetAllFieldNames(names, false);
  Combo->SetStyle(csDropDownList);
  // The extra entry takes position 0 in both lists and shifts the real fields down by one, so the
  // first field name is then at position 1.
  if (!First.empty()) {
    Combo->Items()->Add(First);
    Fields.push_back(kSearchAllFields);
  }
  for (int i = 0; i < names.Count(); ++i) {
    Combo->Items()->Add(names[i]);
    Fields.push_back(ProfileFieldNumberOf(names, i));
  }
}

// An index outside the list, such as -1 for no selection, gives the first field. Fields must hold
// at least one entry.
int FieldAt(const std::vector<int>& Fields, int Index) {
  return Index >= 0 && Index < static_cast<int>(Fields.size()) ? Fields[static_cast<std::size_t>(Index)]
                                                               : Fields.front();
}

}  // namespace

// ---- sort ----

TfrmSortProfile::TfrmSortProfile(TComponent* Owner) : TForm(Owner) {
  SetUpDialog(this, "frmSortProfile", "プロフィール情報の並べかえ"_sj, hcSortProfile, 336, 268);
  lbKey = Make<TListBox>(this, this, "lbKey", 12, 30, 200, 180);
  MakeCaption(this, "lblKey", "キー項目(&K)"_sj, 12, 10, lbKey);
  TStringList names;
  GetAllFieldNames(names, true);
  for (int i = 0; i < names.Count(); ++i) {
    lbKey->Items()->Add(names[i]);
    FFields.push_back(ProfileFieldNumberOf(names, i));
  }
  rbAscending = Make<TRadioButton>(this, this, "rbAscending", 228, 34, 96, 20);
  rbAscending->SetCaption("昇順(&U)"_sj);
  rbDescending = Make<TRadioButton>(this, this, "rbDescending", 228, 60, 96, 20);
  rbDescending->SetCaption("降順(&D)"_sj);
  Buttons(this, btnOK, btnCancel, [this] { Confirm(); });
  InitializeForm(this);
  // A remembered position past the end selects the last entry instead.
  lbKey->SetItemIndex(std::clamp(gSort.Key, 0, lbKey->Items()->Count() - 1));
  (gSort.Descending ? rbDescending : rbAscending)->SetChecked(true);
}

// With nothing selected, -1 is stored as 0, which agrees with the field FieldAt falls back to.
void TfrmSortProfile::Confirm() {
  gSort.Key = std::max(lbKey->ItemIndex(), 0);
  gSort.Descending = rbDescending->Checked();
}

// Reads the list box itself, so the dialog object must still exist when the caller asks.
int TfrmSortProfile::FieldNo() const { return FieldAt(FFields, lbKey->ItemIndex()); }
bool TfrmSortProfile::Descending() const { return rbDescending->Checked(); }

// ---- search ----

TfrmSearchProfile::TfrmSearchProfile(TComponent* Owner, TProfileRegistration& Registration)
    : TForm(Owner), FRegistration(Registration) {
  SetUpDialog(this, "frmSearchProfile", "プロフィール情報の検索"_sj, hcSearchProfile, 360, 196);
  cbKey = Make<TComboBox>(this, this, "cbKey", 120, 14, 228, 24);
  MakeCaption(this, "lblKey", "キー項目(&K)"_sj, 12, 18, cbKey);
  FillKeyCombo(cbKey, FFields, "全項目から検索"_sj);
  edText = Make<TEdit>(this, this, "edText", 120, 48, 228, 24);
  MakeCaption(this, "lblText", "検索文字列(&S)"_sj, 12, 52, edText);
  auto* group = Make<TGroupBox>(this, this, "gbDirection", 12, 84, 160, 56);
  group->SetCaption("検索方向"_sj);
  rbUp = Make<TRadioButton>(this, group, "rbUp", 12, 24, 68, 20);
  rbUp->SetCaption("上へ(&U)"_sj);
  rbDown = Make<TRadioButton>(this, group, "rbDown", 84, 24, 68, 20);
  rbDown->SetCaption("下へ(&D)"_sj);
  Buttons(this, btnOK, btnCancel, [this] { Confirm(); });
  InitializeForm(this);
  cbKey->SetItemIndex(std::clamp(gSearch.Key, 0, cbKey->Items()->Count() - 1));
  (gSearch.Direction == 0 ? rbUp : rbDown)->SetChecked(true);
  edText->SetText(gSearch.Text);
}

// The settings are stored before the search starts, so a text that is not found is still offered
// next time. The search runs while the dialog is up, and the caller only looks at the index.
void TfrmSearchProfile::Confirm() {
  gSearch.Key = std::max(cbKey->ItemIndex(), 0);
  gSearch.Direction = rbDown->Checked() ? 1 : 0;
  gSearch.Text = edText->Text();
  FResult = FRegistration.Search(FieldAt(FFields, cbKey->ItemIndex()), gSearch.Text, rbDown->Checked());
}

// ---- replace ----

TfrmReplaceProfile::TfrmReplaceProfile(TComponent* Owner, TProfileRegistration& Registration)
    : TForm(Owner), FRegistration(Registration) {
  SetUpDialog(this, "frmReplaceProfile", "プロフィール情報の置換"_sj, hcReplaceProfile, 360, 160);
  cbKey = Make<TComboBox>(this, this, "cbKey", 120, 14, 228, 24);
  MakeCaption(this, "lblKey", "キー項目(&K)"_sj, 12, 18, cbKey);
  // No entry for all fields here: a replacement works on one field, and position 0 is the first
  // real one.
  FillKeyCombo(cbKey, FFields, AnsiString());
  edSearch = Make<TEdit>(this, this, "edSearch", 120, 48, 228, 24);
  MakeCaption(this, "lblSearch", "検索文字列(&S)"_sj, 12, 52, edSearch);
  edReplace = Make<TEdit>(this, this, "edReplace", 120, 80, 228, 24);
  MakeCaption(this, "lblReplace", "置換文字列(&R)"_sj, 12, 84, edReplace);
  Buttons(this, btnOK, btnCancel, [this] { Confirm(); });
  InitializeForm(this);
  cbKey->SetItemIndex(std::clamp(gReplace.Key, 0, cbKey->Items()->Count() - 1));
  edSearch->SetText(gReplace.Search);
  edReplace->SetText(gReplace.Replacement);
}

// The records are changed here, before ShowModal returns; the caller only reports the count.
void TfrmReplaceProfile::Confirm() {
  gReplace.Key = std::max(cbKey->ItemIndex(), 0);
  gReplace.Search = edSearch->Text();
  gReplace.Replacement = edReplace->Text();
  FResult = FRegistration.Replace(FieldAt(FFields, cbKey->ItemIndex()), gReplace.Search, gReplace.Replacement);
}
