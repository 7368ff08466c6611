/*
 * Asks for a CSV file and options, runs the profile import or export under a progress window, and
 * reports errors in message boxes. One dialog serves both directions: for an import it ties CSV
 * columns to profile columns, for an export it offers the header option. The ties live in
 * FMapping, one entry per profile column; the add and remove buttons change it, and FillLists
 * rebuilds both lists from it. Confirm puts the checkbox choices into ProfileCSVSettings, where
 * the runs read them after the dialog is gone.
 */
#include "editor/profile_csv_form.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "editor/progress_popup.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmReadCSV) {}

namespace {

const AnsiString& CSVFilter() {
  static const AnsiString filter = "CSVﾌｧｲﾙ(*.CSV)|*.CSV|すべてのﾌｧｲﾙ(*.*)|*.*"_sj;
  return filter;
}

// Form is both owner and parent: as owner it frees the control, as parent it shows it.
template <class T>
T* Make(TForm* Form, const char* Name, int L, int T_, int W, int H) {
  auto* c = new T(Form);
  c->SetName(Name);
  c->SetParent(Form);
  c->SetBounds(L, T_, W, H);
  return c;
}

}  // namespace

// One object for the life of the program, so the next dialog starts with the choices last stored
// by Confirm.
TProfileCSVSettings& ProfileCSVSettings() {
  static TProfileCSVSettings settings;
  return settings;
}

// Lines is kept as a pointer and must outlive the dialog; the export passes null.
TfrmReadCSV::TfrmReadCSV(TComponent* Owner, const TCSVLines* Lines) : TForm(Owner), FLines(Lines) {
  SetName("frmReadCSV");
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetHelpContext(hcCSVProfiles);
  Font()->SetName("MS UI Gothic");
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetHeight(-12);
  const TProfileCSVSettings& settings = ProfileCSVSettings();
  // Controls of the mode not in use stay null, so ShowRecord, UpdateButtons and Confirm test
  // ImportMode before touching them.
  lbSource = lbProfile = nullptr;
  sbRecord = nullptr;
  lblRecord = nullptr;
  btnAdd = btnRemove = nullptr;
  cbClear = cbSkipFirst = cbWithHeader = nullptr;
  if (!ImportMode()) {
    SetCaption("CSV形式の出力"_sj);
    SetClientSize(340, 110);
    cbWithHeader = Make<TCheckBox>(this, "cbWithHeader", 16, 20, 300, 20);
    cbWithHeader->SetCaption("項目名も出力(&I)"_sj);
    cbWithHeader->SetHint("「氏名」や「住所1」などの項目名を付けて出力します"_sj);
    cbWithHeader->SetShowHint(true);
    cbWithHeader->SetChecked(settings.WithHeader);
  } else {
    SetCaption("CSV形式の読込み"_sj);
    SetClientSize(620, 440);
    lbSource = Make<TListBox>(this, "lbSource", 12, 30, 260, 300);
    auto* l1 = Make<TLabel>(this, "lblSource", 12, 10, 200, 16);
    l1->SetCaption("読込み元CSV(&S)"_sj);
    l1->SetFocusControl(lbSource);
    lbProfile = Make<TListBox>(this, "lbProfile", 348, 30, 260, 300);
    auto* l2 = Make<TLabel>(this, "lblProfile", 348, 10, 200, 16);
    l2->SetCaption("プロフィール項目(&P)"_sj);
    l2->SetFocusControl(lbProfile);
    btnAdd = Make<TButton>(this, "btnAdd", 280, 130, 60, 28);
    btnAdd->SetCaption("加える→"_sj);
    btnAdd->SetOnClick([this](TObject*) { AddClick(); });
    btnRemove = Make<TButton>(this, "btnRemove", 280, 168, 60, 28);
    btnRemove->SetCaption("←解除"_sj);
    btnRemove->SetOnClick([this](TObject*) { RemoveClick(); });
    sbRecord = Make<TScrollBar>(this, "sbRecord", 12, 338, 200, 18);
    sbRecord->SetKind(sbHorizontal);
    sbRecord->SetHint("読み込み元の表示レコードを移動します"_sj);
    sbRecord->SetShowHint(true);
    // Positions are record indexes: 5 records give 0 to 4, an empty file 0 to 0. The change
    // handler is attached afterwards, since ShowRecord needs lblRecord and FMapping, which are set
    // further down.
    sbRecord->SetParams(0, 0, std::max(FLines->Count() - 1, 0));
    sbRecord->SetOnChange([this](TObject*) { ShowRecord(sbRecord->Position()); });
    lblRecord = Make<TLabel>(this, "lblRecord", 220, 340, 80, 16);
    cbClear = Make<TCheckBox>(this, "cbClear", 12, 366, 360, 20);
    cbClear->SetCaption("プロフィール情報をクリアしてから読み込む"_sj);
    cbClear->SetChecked(settings.ClearFirst);
    cbSkipFirst = Make<TCheckBox>(this, "cbSkipFirst", 12, 390, 360, 20);
    cbSkipFirst->SetCaption("1件目をスキップする"_sj);
    cbSkipFirst->SetChecked(settings.SkipFirst);
    lbSource->SetOnClick([this](TObject*) { UpdateButtons(); });
    lbProfile->SetOnClick([this](TObject*) { UpdateButtons(); });
    TCSVStringList header;
    // The guess uses the first record whether or not it is a header; where no name matches, the
    // user makes the ties by hand.
    if (FLines->Count() > 0) ParseProfileCSVRecord(FLines->View(0), header);
    FMapping = GuessProfileCSVMapping(header);
  }
  // Taken from the client size, so both modes share this code: at 620 by 440 the buttons sit at y
  // 400 and x 436 and 528.
  const int y = ClientHeight() - 40, w = ClientWidth();
  btnOK = Make<TButton>(this, "btnOK", w - 184, y, 84, 28);
  btnOK->SetCaption(ImportMode() ? "開始"_sj : AnsiString("OK"));
  btnOK->SetDefault(true);
  // OK has no modal result of its own, so the dialog stays open when Confirm refuses.
  btnOK->SetOnClick([this](TObject*) {
    if (Confirm()) SetModalResult(mrOk);
  });
  btnCancel = Make<TButton>(this, "btnCancel", w - 92, y, 84, 28);
  btnCancel->SetCaption("キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  InitializeForm(this);
  // Comes last, because it fills the lists from FMapping and writes to lblRecord.
  if (ImportMode()) ShowRecord(0);
}

void TfrmReadCSV::ShowRecord(int Index) {
  if (!ImportMode()) return;
  // The inner max keeps the upper bound at 0 for an empty file; clamp must not get a high bound
  // below the low one.
  FRecord = std::clamp(Index, 0, std::max(FLines->Count() - 1, 0));
  FFields.Clear();
  if (FRecord < FLines->Count()) ParseProfileCSVRecord(FLines->View(FRecord), FFields);
  lblRecord->SetCaption(Format("%d/%d", FRecord + 1, FLines->Count()));
  FillLists();
}

void TfrmReadCSV::FillLists() {
  // Clearing the lists loses the selections, so they are read first and put back at the end.
  const int sourceAt = lbSource->ItemIndex(), profileAt = lbProfile->ItemIndex();
  lbSource->Items()->BeginUpdate();
  lbSource->Items()->Clear();
  FSourceColumns.clear();
  int columns = FFields.Count();
  if (FLines->Count() > 0) {
    TCSVStringList header;
    ParseProfileCSVRecord(FLines->View(0), header);
    // A record shorter than the first one still offers all columns of the first.
    columns = std::max(columns, header.Count());
  }
  for (int c = 0; c < columns; ++c) {
    // Tied columns are left out, so a list position is not a CSV column number. With 4 columns and
    // ties to 0 and 2, the list shows columns 1 and 3, and FSourceColumns is {1, 3}.
    if (std::find(FMapping.begin(), FMapping.end(), c) != FMapping.end()) continue;
    const AnsiString value = FFields[c];
    // An empty value would leave a blank entry, so its column number, counted from 1, is shown
    // instead.
    lbSource->Items()->Add(value.empty() ? Format("***項目%d***"_sj, c + 1) : value);
    FSourceColumns.push_back(c);
  }
  lbSource->Items()->EndUpdate();
  lbProfile->Items()->BeginUpdate();
  lbProfile->Items()->Clear();
  const auto& columnsList = ProfileCSVColumns();
  for (std::size_t k = 0; k < columnsList.size(); ++k) {
    const int tie = FMapping[k];
    lbProfile->Items()->Add(columnsList[k].Name + "："_sj +
                            (tie == kUnmappedColumn ? AnsiString("***") : FFields[tie]));
  }
  lbProfile->Items()->EndUpdate();
  // The source list may have shrunk: a selection past its end moves to the new last item, and an
  // empty list gives -1. The profile list keeps its length, so its index still fits.
  lbSource->SetItemIndex(std::min(sourceAt, lbSource->Items()->Count() - 1));
  lbProfile->SetItemIndex(profileAt);
  UpdateButtons();
}

void TfrmReadCSV::UpdateButtons() {
  if (!ImportMode()) return;
  const int p = lbProfile->ItemIndex();
  btnAdd->SetEnabled(lbSource->ItemIndex() >= 0 && p >= 0);
  btnRemove->SetEnabled(p >= 0 && p < static_cast<int>(FMapping.size()) &&
                        FMapping[static_cast<std::size_t>(p)] != kUnmappedColumn);
}

void TfrmReadCSV::AddClick() {
  const int s = lbSource->ItemIndex(), p = lbProfile->ItemIndex();
  if (s < 0 || p < 0 || s >= static_cast<int>(FSourceColumns.size())) return;
  // Replaces an earlier tie of this entry; the column it held returns to the source list unless
  // another entry uses it.
  FMapping[static_cast<std::size_t>(p)] = FSourceColumns[static_cast<std::size_t>(s)];
  FillLists();
}

void TfrmReadCSV::RemoveClick() {
  const int p = lbProfile->ItemIndex();
  if (p < 0 || p >= static_cast<int>(FMapping.size())) return;
  FMapping[static_cast<std::size_t>(p)] = kUnmappedColumn;
  FillLists();
}

bool TfrmReadCSV::Confirm() {
  TProfileCSVSettings& settings = ProfileCSVSettings();
  if (!ImportMode()) {
    settings.WithHeader = cbWithHeader->Checked();
    return true;
  }
  // Stored before the question below, so the choices are remembered even if the user declines.
  settings.ClearFirst = cbClear->Checked();
  settings.SkipFirst = cbSkipFirst->Checked();
  if (settings.ClearFirst &&
      !AppConfirm("現在のデータをすべてクリアしてから\r\nインポートを開始します。よろしいですか？"_sj))
    return false;
  return true;
}

// False means the database was not touched: no file chosen, file unreadable, or dialog cancelled.
// True follows a run that began, also when it was cancelled or stopped by a picture.
bool ImportProfilesFromCSV(TComponent* Owner, TProfileDB2& DB,
                           const std::function<void(const TProfileInfo2&)>& SetDocumentProfile) {
  TOpenDialog open(Owner);
  open.SetFilter(CSVFilter());
  open.SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist});
  if (!open.Execute()) return false;
  const AnsiString file = open.FileName();
  TCSVLines lines;
  try {
    ReadProfileCSVFile(file, lines);
  } catch (const Exception& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
    return false;
  }
  std::vector<int> mapping;
  {
    // The mapping is copied out and the dialog destroyed before the progress window opens.
    TfrmReadCSV dialog(Owner, &lines);
    if (dialog.ShowModal() != mrOk) return false;
    mapping = dialog.Mapping();
  }
  const TProfileCSVSettings& settings = ProfileCSVSettings();
  try {
    TProgressPopup popup(Owner, "CSVデータの読み込み"_sj, "CSVデータを読み込んでいます。"_sj,
                         "CSVデータの読み込みを中止します。\r\nよろしいですか？"_sj, true);
    // Relative picture paths resolve against the folder of the CSV file.
    ImportProfileCSV(
        DB, lines, mapping, {settings.ClearFirst, settings.SkipFirst}, ExtractFilePath(file),
        [&] { return popup.Cancelled(); }, [&](int Done, int Total) { popup.Step(Done, Total); });
  } catch (const EProfileCSVPicture& e) {
    // The rows before the picture stay; the document keeps its profile.
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
    return true;
  }
  TProfileInfo2 first;
  // The document takes record 0, after a cancelled run too. An empty database, as when it was
  // cleared and no row followed, gives a record with all its values blank.
  if (DB.GetCount() > 0) {
    DB.Read(0, first);
  } else {
    first.InitFields();
    for (int i = 0; i < first.GetValueCount(); ++i) first.SetValue(i, AnsiString());
  }
  if (SetDocumentProfile) SetDocumentProfile(first);
  return true;
}

void ExportProfilesToCSV(TComponent* Owner, TProfileDB2& DB) {
  {
    TfrmReadCSV dialog(Owner, nullptr);
    if (dialog.ShowModal() != mrOk) return;
  }
  TSaveDialog save(Owner);
  save.SetFilter(CSVFilter());
  save.SetDefaultExt("CSV");
  save.SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist});
  if (!save.Execute()) return;
  try {
    TProgressPopup popup(Owner, "CSVデータの出力"_sj, "CSVデータを出力しています。"_sj,
                         "CSVデータの出力を中止します。\r\nよろしいですか？"_sj, true);
    // The result is not needed: a cancel ends without a message, and a failure arrives as an
    // exception. By the time that is shown, popup has already been destroyed.
    ExportProfileCSV(
        DB, save.FileName(), ProfileCSVSettings().WithHeader, [&] { return popup.Cancelled(); },
        [&](int Done, int Total) { popup.Step(Done, Total); });
  } catch (const Exception& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
  }
}
