/*
 * Implements the two pages for a text's content, the memo and the profile field page, and the
 * layout file behind the bulk mode. The dialog fills a page with LoadFrom and gets the result back
 * with SaveTo; FLoading separates values set by the code from changes by the user. The field page
 * keeps vectors of catalogue numbers parallel to its list boxes, since a line's position is not
 * its field number. Choices confirmed through Remember live in gMemory and preset the page the
 * next time it is loaded.
 */
#include "dialogs/text/text_pages.h"

#include <algorithm>

#include "base/app_frame.h"
#include "dialogs/frame/dialog_build.h"
#include "layout/profiles/profile_fields.h"
#include "layout/profiles/profile_info.h"
#include "layout/text/profile_text.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/str_utils.h"

VN_PUBLISHED(TTextPage) {}
VN_PUBLISHED(TfrmTextPropText) {}
VN_PUBLISHED(TfrmTextPropField) {}

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

constexpr int kPageW = 400, kPageH = 300;

// What the field page remembers for the rest of the run.
struct TFieldPageMemory {
  // Line of rgSelect: 0 for a single field, 1 for bulk mode.
  int Select = 0;
  int SingleGroup = 0, SingleIndex = 0;
  // While this is false the two values above are not used, and a new text shows the field it came
  // with.
  bool SingleKnown = false;
  // -1 until bulk mode has been confirmed once; no group equals it, so BulkChecks is not consulted
  // before then.
  int BulkGroup = -1;
  bool AutoSize = true, AutoVertical = false, AutoHanToZen = false, AutoFont = true;
  std::vector<bool> BulkChecks;
} gMemory;

using TFieldList = void (*)(TStrings&);
// Indexed by the line of rgFieldType, so the order must follow the captions added in the page's
// constructor.
const TFieldList kGroupLists[6] = {GetNameFieldNames,    GetPersonalFieldNames,       GetPersonalEnglishFieldNames,
                                   GetCompanyFieldNames, GetCompanyEnglishFieldNames, GetFreeFieldNames};

// The catalogue numbers and names of a group as the page lists them.
void GroupFields(int Group, std::vector<int>& Numbers, TStrings* Names) {
  Numbers.clear();
  if (Names) Names->Clear();
  if (Group < 0 || Group >= 6) return;
  TStringList list;
  kGroupLists[Group](list);
  for (int i = 0; i < list.Count(); ++i) {
    // The number has to be looked up from the entry, because the position in a group's list is not
    // the catalogue number.
    const int no = ProfileFieldNumberOf(list, i);
    if (Group == 0 && no == kProfileInsertField) continue;  // "差込" is no text of its own
    // Numbers and Names skip the same entries, so line i of the list box still belongs to
    // Numbers[i].
    Numbers.push_back(no);
    if (Names) Names->Add(list.Strings(i));
  }
}

// The position is the bulk group: the same index serves TBulkLayout::Fields and the lines of
// rgMltFieldType.
const char* const kBulkSections[4] = {"Private/Japanese", "Private/English", "Company/Japanese",
                                      "Company/English"};

}  // namespace

// --- the plain text page ------------------------------------------------------

TfrmTextPropText::TfrmTextPropText(TComponent* AOwner) : TTextPage(AOwner) {
  SetName("frmTextPropText");
  SetBorderStyle(bsNone);
  SetClientSize(kPageW, kPageH);
  auto* label = PlaceLabel(this, "lblText", 8, 8, "文字(&T)"_sj);
  Memo1 = Place<TMemo>(this, this, "Memo1", 8, 28, kPageW - 16, kPageH - 36);
  Memo1->SetScrollBars(ssBoth);
  Memo1->SetWordWrap(false);
  Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
  label->SetFocusControl(Memo1);
  // The dialog is told about edits by the user, not about LoadFrom filling the memo.
  Memo1->SetOnChange([this](TObject* Sender) {
    if (!FLoading && OnTextChange) OnTextChange(Sender);
  });
}

// Only a completely empty memo is refused; a single space passes.
bool TfrmTextPropText::Validate() {
  if (!Memo1->Text().empty()) return true;
  AppShowMessage("文字が入力されていません"_sj);
  return false;
}

void TfrmTextPropText::LoadFrom(TLOTextVardelV3* Text) {
  FLoading = true;
  Memo1->Lines()->Assign(Text->Text());
  FLoading = false;
}

void TfrmTextPropText::SaveTo(TLOTextVardelV3* Text) {
  Text->SetFieldNo(0);
  Text->SetBaseText("");
  Text->SetAddedText("");
  Text->SetText(*Memo1->Lines());
}

// --- the layout file of the bulk mode ------------------------------------------

void TBulkLayout::Load(const AnsiString& LayoutFile) {
  *this = TBulkLayout{};
  // The members were reset first, so either early return leaves Found false and nothing of an
  // earlier layout behind.
  if (LayoutFile.empty() || !FileExists(LayoutFile)) return;
  TIniFile ini(LayoutFile);
  if (!ini.Loaded()) return;
  Found = true;
  FileName = LayoutFile;
  for (int g = 0; g < 4; ++g) {
    TStringList items;
    // "3,7,x" yields the fields 3 and 7, in the order the file lists them; that order becomes the
    // order of the bulk list.
    items.SetCommaText(ini.ReadString(kBulkSections[g], "Fields", ""));
    for (int i = 0; i < items.Count(); ++i) {
      // A number that does not parse would name the insert field: left out.
      int no = 0;
      if (TryStrToInt(Trim(items.Strings(i)), no)) Fields[g].push_back(no);
    }
  }
  TemplateDir = ini.ReadString("Layout", "Dir", "");
  // "A\B" becomes "A/B", which Windows and POSIX systems both accept as a path.
  std::replace(TemplateDir.begin(), TemplateDir.end(), '\\', '/');
}

bool TBulkLayout::Offered() const {
  if (!Found) return false;
  for (const auto& f : Fields)
    if (f.size() < 2) return false;
  return true;
}

// The template folder is taken relative to the folder of the layout file. An unknown group, a
// layout that was not found or a folder with too few files gives an empty name.
AnsiString TBulkLayout::TemplateFile(int Group, bool Vertical, bool Tall) const {
  if (!Found || Group < 0 || Group > 3) return AnsiString();
  const AnsiString dir = IncludeTrailingPathDelimiter(ExtractFilePath(FileName) + TemplateDir);
  TStringList names;
  TSearchRec rec;
  if (FindFirst(dir + "*.kdt", 0, rec) == 0) {
    do names.Add(rec.Name);
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  names.Sort();  // as a sorted string list orders them: case-insensitive
  // Templates are found by their position in the sorted names, so adding or removing a .kdt file
  // shifts those after it. Group 2, vertical and not tall, is 4 * 2 + 1 + 0 = 9, the tenth name.
  const int entry = 4 * Group + (Vertical ? 1 : 0) + (Tall ? 2 : 0);
  return entry < names.Count() ? dir + names.Strings(entry) : AnsiString();
}

// --- the field page -------------------------------------------------------------

TfrmTextPropField::TfrmTextPropField(TComponent* AOwner) : TTextPage(AOwner) {
  SetName("frmTextPropField");
  SetBorderStyle(bsNone);
  SetClientSize(kPageW, kPageH);
  rgSelect = Place<TRadioGroup>(this, this, "rgSelect", 8, 4, kPageW - 16, 44, "指定方法(&S)"_sj);
  rgSelect->SetColumns(2);
  rgSelect->Items()->Add("項目指定"_sj);
  rgSelect->Items()->Add("一括指定"_sj);
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 0, 52, kPageW, kPageH - 52);
  TStringList pages;
  pages.Add("SingleObject");
  pages.Add("ManyObjects");
  Notebook1->SetPages(&pages);

  TWinControl* single = Notebook1->Page(0);
  rgFieldType = Place<TRadioGroup>(single, this, "rgFieldType", 8, 0, 170, 168, "分類(&G)"_sj);
  // The captions follow kGroupLists, because the chosen line is used as the index into it.
  for (const AnsiString& s : {"基本情報"_sj, "個人情報(日本語)"_sj, "個人情報(英語)"_sj, "会社情報(日本語)"_sj,
                              "会社情報(英語)"_sj, "自由項目"_sj})
    rgFieldType->Items()->Add(s);
  auto* fieldLabel = PlaceLabel(single, "lblFieldName", 188, 0, "項目(&F)"_sj);
  cmbFieldName = Place<TListBox>(single, this, "cmbFieldName", 188, 18, kPageW - 196, 150);
  fieldLabel->SetFocusControl(cmbFieldName);
  auto* addedLabel = PlaceLabel(single, "lblAddedText", 8, 180, "付加文字列(&A)"_sj);
  edtAddedText = Place<TEdit>(single, this, "edtAddedText", 110, 176, kPageW - 118, 24);
  addedLabel->SetFocusControl(edtAddedText);
  PlaceLabel(single, "lblSample", 8, 212, "サンプル"_sj);
  Edit1 = Place<TEdit>(single, this, "Edit1", 110, 208, kPageW - 118, 24);
  Edit1->SetReadOnly(true);
  Edit1->SetColor(TColor(0xE6E6E6));
  Edit1->SetTabStop(false);

  TWinControl* bulk = Notebook1->Page(1);
  rgMltFieldType = Place<TRadioGroup>(bulk, this, "rgMltFieldType", 8, 0, 170, 120, "分類(&G)"_sj);
  // The captions follow kBulkSections and TBulkLayout::Fields, because the chosen line is the
  // group number.
  for (const AnsiString& s : {"個人/日本語"_sj, "個人/英語"_sj, "会社/日本語"_sj, "会社/英語"_sj})
    rgMltFieldType->Items()->Add(s);
  auto* listLabel = PlaceLabel(bulk, "lblMltFields", 188, 0, "項目(&F)"_sj);
  cbMltFileds = Place<TCheckListBox>(bulk, this, "cbMltFileds", 188, 18, kPageW - 196, 222);
  listLabel->SetFocusControl(cbMltFileds);
  cbAutoSize = Place<TCheckBox>(bulk, this, "cbAutoSize", 8, 128, 176, 22, "自動フォントサイズ(&Z)"_sj);
  cbAutoVertical = Place<TCheckBox>(bulk, this, "cbAutoVertical", 8, 154, 176, 22, "縦書きで配置(&V)"_sj);
  cbAutoHanToZen = Place<TCheckBox>(bulk, this, "cbAutoHanToZen", 8, 180, 176, 22, "半角・全角を自動変換(&H)"_sj);
  cbAutoFont = Place<TCheckBox>(bulk, this, "cbAutoFont", 8, 206, 176, 22, "自動フォント名(&F)"_sj);

  rgSelect->SetOnClick([this](TObject*) { SelectChanged(); });
  rgFieldType->SetOnClick([this](TObject*) { FieldTypeChanged(); });
  cmbFieldName->SetOnClick([this](TObject*) { FieldNameChanged(); });
  edtAddedText->SetOnChange([this](TObject*) { RefreshSample(); });
  rgMltFieldType->SetOnClick([this](TObject*) { MltFieldTypeChanged(); });
  for (TCheckBox* c : {cbAutoSize, cbAutoVertical, cbAutoHanToZen, cbAutoFont})
    c->SetOnClick([this](TObject* Sender) {
      if (!FLoading && OnOptionsChanged) OnOptionsChanged(Sender);
    });
  cbMltFileds->SetOnDblClick([this](TObject* Sender) {
    if (OnConfirm) OnConfirm(Sender);
  });
}

TfrmTextPropField::~TfrmTextPropField() = default;

// Translates the selected line through FShownFields. The bounds check covers both an empty
// selection and a line without a number.
int TfrmTextPropField::SelectedField() const {
  const int i = cmbFieldName->ItemIndex();
  return i >= 0 && i < int(FShownFields.size()) ? FShownFields[size_t(i)] : -1;
}

// Refills the list box and FShownFields together, so that SelectedField keeps translating
// correctly. The selection is left to the caller, and both callers set it right afterwards.
void TfrmTextPropField::FillFieldNames() {
  TStringList names;
  GroupFields(rgFieldType->ItemIndex(), FShownFields, &names);
  cmbFieldName->Items()->Assign(names);
}

// Layout and Profile must be set before this call: the first decides whether bulk mode is offered,
// the second supplies the sample. A text without a parent counts as new.
void TfrmTextPropField::LoadFrom(TLOTextVardelV3* Text) {
  FLoading = true;
  const bool isNew = Text->Parent() == nullptr;
  edtAddedText->SetText(Text->AddedText());
  // FieldNo is one above the catalogue number, as 0 marks a plain text: FieldNo 5 searches for
  // number 4. The first group that lists it wins; if none does, both stay -1.
  int group = -1, index = -1;
  for (int g = 0; g < 6 && group < 0; ++g) {
    std::vector<int> numbers;
    GroupFields(g, numbers, nullptr);
    for (size_t i = 0; i < numbers.size(); ++i)
      if (numbers[i] + 1 == Text->FieldNo()) {
        group = g;
        index = int(i);
        break;
      }
  }
  // A new text opens on the field confirmed last time instead of the one it carries.
  if (isNew && gMemory.SingleKnown) group = gMemory.SingleGroup, index = gMemory.SingleIndex;
  rgFieldType->SetItemIndex(group < 0 ? 0 : group);
  FillFieldNames();
  // A remembered line beyond the end of the list selects nothing.
  cmbFieldName->SetItemIndex(index < cmbFieldName->Items()->Count() ? index : -1);
  // An existing text cannot become several, so bulk mode is for new ones. Without the selector the
  // notebook moves up over its row and takes the full height.
  const bool offered = isNew && Layout.Offered();
  rgSelect->SetVisible(offered);
  Notebook1->SetBounds(0, offered ? 52 : 0, kPageW, offered ? kPageH - 52 : kPageH);
  cbAutoSize->SetChecked(gMemory.AutoSize);
  cbAutoVertical->SetChecked(gMemory.AutoVertical);
  cbAutoHanToZen->SetChecked(gMemory.AutoHanToZen);
  cbAutoFont->SetChecked(gMemory.AutoFont);
  // Loading ends here so that the next calls reach the dialog through OnOptionsChanged.
  // SelectChanged is called directly as well, which brings the page up to date whether or not
  // setting the index raised a click.
  FLoading = false;
  rgSelect->SetItemIndex(offered ? gMemory.Select : 0);
  SelectChanged();
  RefreshSample();
}

void TfrmTextPropField::SaveTo(TLOTextVardelV3* Text) {
  if (BulkMode()) return;
  const int field = SelectedField();
  if (field < 0) return;  // nothing chosen: the text keeps its field
  // The reverse of the search in LoadFrom: catalogue number 4 is stored as FieldNo 5.
  Text->SetFieldNo(field + 1);
  // This is the value RefreshSample read from the profile, which is why each change of the
  // selection has to run it.
  Text->SetBaseText(FBaseText);
  Text->SetAddedText(edtAddedText->Text());
}

void TfrmTextPropField::SelectChanged() {
  const bool bulk = BulkMode();
  Notebook1->SetPageIndex(bulk ? 1 : 0);
  // A group is chosen on the first switch to bulk mode; later switches keep the one the user is
  // on.
  if (bulk && rgMltFieldType->ItemIndex() < 0)
    rgMltFieldType->SetItemIndex(gMemory.BulkGroup >= 0 ? gMemory.BulkGroup : 0);
  if (!FLoading && OnOptionsChanged) OnOptionsChanged(this);
}

// LoadFrom sets the group too and then selects its own line. Without the check on FLoading, that
// line could be replaced by the first one.
void TfrmTextPropField::FieldTypeChanged() {
  if (FLoading) return;
  FillFieldNames();
  cmbFieldName->SetItemIndex(cmbFieldName->Items()->Count() > 0 ? 0 : -1);
  RefreshSample();
}

void TfrmTextPropField::FieldNameChanged() { RefreshSample(); }

// Rebuilds the bulk list from the layout's numbers, looking each one up in the complete catalogue
// for its name. A number the catalogue does not have is dropped from both the list and
// FBulkFields, which keeps the two parallel.
void TfrmTextPropField::MltFieldTypeChanged() {
  const int g = rgMltFieldType->ItemIndex();
  cbMltFileds->Items()->Clear();
  FBulkFields.clear();
  if (g < 0 || g > 3) return;
  TStringList all;
  GetAllFieldNames(all, true);
  for (int no : Layout.Fields[g]) {
    for (int i = 0; i < all.Count(); ++i)
      if (ProfileFieldNumberOf(all, i) == no) {
        cbMltFileds->Items()->Add(all.Strings(i));
        FBulkFields.push_back(no);
        break;
      }
  }
  // The remembered checks are positions, not field numbers, so they apply only to the same group
  // with the same number of lines. Otherwise each line starts checked.
  const bool remembered = g == gMemory.BulkGroup && gMemory.BulkChecks.size() == FBulkFields.size();
  for (int i = 0; i < cbMltFileds->Items()->Count(); ++i)
    cbMltFileds->SetChecked(i, remembered ? bool(gMemory.BulkChecks[size_t(i)]) : true);
}

void TfrmTextPropField::RefreshSample() {
  // With the "Special" setting on, the sample and FBaseText stay as they are.
  if (ReadSettingBool("Special", false)) return;
  const int field = SelectedField();
  if (field < 0) return;
  if (Profile) {
    // The added text goes in front for display while FBaseText keeps the bare value: "TEL " and
    // "123" show as "TEL 123". SaveTo stores the two separately.
    FBaseText = Profile->GetValue(field);
    Edit1->SetText(edtAddedText->Text() + FBaseText);
  }
}

// Bulk choices are remembered at each confirmation in that mode. A single field is remembered just
// for a new text, so editing an existing one does not change what the next new text starts with.
void TfrmTextPropField::Remember(bool NewObject) {
  gMemory.Select = rgSelect->ItemIndex() < 0 ? 0 : rgSelect->ItemIndex();
  if (BulkMode()) {
    gMemory.BulkGroup = rgMltFieldType->ItemIndex();
    gMemory.AutoSize = cbAutoSize->Checked();
    gMemory.AutoVertical = cbAutoVertical->Checked();
    gMemory.AutoHanToZen = cbAutoHanToZen->Checked();
    gMemory.AutoFont = cbAutoFont->Checked();
    gMemory.BulkChecks.clear();
    for (int i = 0; i < cbMltFileds->Items()->Count(); ++i) gMemory.BulkChecks.push_back(cbMltFileds->Checked(i));
  } else if (NewObject) {
    gMemory.SingleGroup = rgFieldType->ItemIndex();
    gMemory.SingleIndex = cmbFieldName->ItemIndex();
    gMemory.SingleKnown = true;
  }
}

// The second bound guards FBulkFields should the list box ever hold more lines than it.
std::vector<int> TfrmTextPropField::CheckedFields() const {
  std::vector<int> out;
  for (int i = 0; i < cbMltFileds->Items()->Count() && i < int(FBulkFields.size()); ++i)
    if (cbMltFileds->Checked(i)) out.push_back(FBulkFields[size_t(i)]);
  return out;
}
