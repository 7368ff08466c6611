/*
 * Lets the user choose what to print on label sheets and passes the choices on. They live in one
 * shared object: ShowChoices loads the controls from it, Confirm checks the controls and writes
 * them back, and FillPrintSpec copies the object into a print spec, so the spec matches the dialog
 * only after Confirm has succeeded. Chosen positions are kept in FFlags by front-side number
 * whichever side is shown; StoreFaceFlags and CheckFacesFromFlags translate between them and the
 * faces through MapPosition. Changes to the merge settings end in UpdateNeedCount, which shows how
 * many sheets are needed.
 */
#include "printing/print_dialog.h"

#include <algorithm>

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit_control.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "layout/profiles/profile_db.h"
#include "paper/paper_info.h"
#include "platform/rtl/format.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_view.h"
#include "printing/print_merge.h"
#include "printing/print_site.h"
#include "printing/printer_configuration.h"
#include "printing/printer_util.h"

VN_PUBLISHED(TfrmPrintPaper) {}

// One object for the whole run of the program, made at the first call, which is how a new dialog
// shows the choices of the last one.
TPrintPaperChoices& PrintPaperChoices() {
  static TPrintPaperChoices choices;
  return choices;
}

void FillPrintSpec(TPrintSpec& Spec) {
  const TPrintPaperChoices& c = PrintPaperChoices();
  Spec.PageCount = c.PageCount;
  Spec.PrintFrame = c.Frame;
  // The kind stays stored while cut lines are off, so 0 is passed here to mean none.
  Spec.CutLine = c.CutLineOn ? c.CutLineKind : 0;
  Spec.PrintPaperImages = c.PaperImages;
  Spec.Offset = {c.LeftOffset, c.TopOffset};
  Spec.AllLabels = !c.SelectedLabels;
  // SideFlags is numbered by the side shown when the choices were confirmed, unlike Flags, which
  // is numbered by the front. With all labels chosen the list is empty and AllLabels decides.
  Spec.LabelFlags = c.SelectedLabels ? c.SideFlags : std::vector<bool>();
  Spec.FixedProfile = c.FixedProfile;
  Spec.ProfilePerSheet = c.PerSheet;
  Spec.SheetsPerProfile = c.SheetsPerProfile;
  Spec.LabelsPerProfile = c.LabelsPerProfile;
  Spec.CountPrintedLabelsOnly = c.CountPrintedOnly;
  Spec.ProfileStart = c.ProfileStart;
  Spec.ProfileEnd = c.ProfileEnd;
  Spec.SelectedProfilesOnly = c.SelectedProfilesOnly;
}

// By sheets, 3 profiles at 2 sheets each need 6. By labels the division rounds up: 5 profiles at 4
// labels make 20 labels, and on 8 positions (8 + 20 - 1) / 8 gives 3. A negative profile count is
// taken as 0, and the 64-bit product is capped so that it fits an int.
int NeededSheets(bool PerSheet, int Profiles, int SheetsPerProfile, int LabelsPerProfile, int Positions) {
  const int64_t a = std::max(0, Profiles);
  if (PerSheet) return int(std::min<int64_t>(a * SheetsPerProfile, INT32_MAX));
  // Nothing to count over: no sheet can be worked out (and OK refuses anyway).
  if (Positions <= 0) return 0;
  return int(std::min<int64_t>((Positions + a * LabelsPerProfile - 1) / Positions, INT32_MAX));
}

namespace {
template <class T>
T* Make(TWinControl* Parent, const char* Name, const AnsiString& Caption, int X, int Y, int W, int H) {
  auto* c = new T(Parent->Owner() ? Parent->Owner() : Parent);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(X, Y, W, H);
  // Lets control types without SetCaption be made by the same helper; their Caption argument goes
  // unused.
  if constexpr (requires { c->SetCaption(Caption); }) c->SetCaption(Caption);
  return c;
}

TSpinEditControl* Spin(TWinControl* Parent, const char* Name, int X, int Y, int W, int Min, int Max) {
  auto* s = Make<TSpinEditControl>(Parent, Name, "", X, Y, W, 24);
  s->Spin().SetMinValue(Min);
  s->Spin().SetMaxValue(Max);
  s->Spin().SetValue(Min);
  return s;
}

constexpr TColor kGrey = static_cast<TColor>(0xC0C0C0);
}  // namespace

TfrmPrintPaper::TfrmPrintPaper(TComponent* Owner, TLabelData* LabelData, TProfileDB2* Profiles)
    : TForm(Owner), FLabelData(LabelData), FProfiles(Profiles) {
  SetName("frmPrintPaper");
  SetCaption("ラベルシートの印刷"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(664, 440);
  BuildControls();
  InitializeForm(this);
  FFrontSide = true;
  // Has to come before ShowChoices, which reads the profile count and whether cbOnlySelect is
  // enabled.
  CountSelectedProfiles();
  // After a merge PageCount holds the sheets that merge needed. Left alone, a merge of 40 sheets
  // would come back as 40 copies in the sheet count field.
  if (!PrintPaperChoices().FixedProfile) PrintPaperChoices().PageCount = 1;
  ShowChoices();
}

void TfrmPrintPaper::BuildControls() {
  // Each pair of radio buttons is a group of its own.
  auto group = [this](const char* name, int x, int y, int w, int h) {
    auto* p = Make<TPanel>(this, name, "", x, y, w, h);
    p->SetBevelOuter(bvNone);
    return p;
  };
  TPanel* labelKind = group("pnlLabelKind", 12, 8, 236, 50);
  rbAllLabel = Make<TRadioButton>(labelKind, "rbAllLabel", "全ラベル(&A)"_sj, 0, 2, 200, 22);
  rbSelLabel = Make<TRadioButton>(labelKind, "rbSelLabel", "指定ラベル(&S)"_sj, 0, 26, 200, 22);
  auto* paperPanel = Make<TPanel>(this, "pnlPaper", "", 12, 60, 236, 324);
  paperPanel->SetBevelOuter(bvLowered);
  PaperSite1 = new TPaperSite(this);
  PaperSite1->SetName("PaperSite1");
  PaperSite1->SetParent(paperPanel);
  // Without multiple selection the faces would be exclusive, and checking all of them in a loop
  // would leave just the last one checked.
  PaperSite1->SetMultiSelect(true);
  PaperSite1->SetDrawInfo(false);
  PaperSite1->SetFaceColor(static_cast<TColor>(11197695));
  PaperSite1->Scaler()->SetUnitDPI(254);
  PaperSite1->SetHint("オレンジ色で表示されているラベルを印刷します"_sj);
  PaperSite1->SetShowHint(true);
  // Called for mouse clicks; checks set by code don't arrive here, so the code that sets them does
  // its own storing and counting.
  PaperSite1->SetOnFaceClick([this](TObject*) {
    StoreFaceFlags();
    UpdateNeedCount();
  });

  cbFrame = Make<TCheckBox>(this, "cbFrame", "ラベル枠線を印刷(&F)"_sj, 264, 10, 250, 22);
  cbCutLine = Make<TCheckBox>(this, "cbCutLine", "切り取り線を印刷(&N)"_sj, 264, 34, 250, 22);
  const std::pair<const char*, AnsiString> kinds[] = {{"btnDot", "点線"_sj},
                                                      {"btnTonboOutLine", "トンボ(外側)"_sj},
                                                      {"btnTonboCross", "トンボ(十字)"_sj}};
  TSpeedButton* buttons[3];
  for (int k = 0; k < 3; ++k) {
    buttons[k] = Make<TSpeedButton>(this, kinds[k].first, kinds[k].second, 284 + k * 108, 58, 104, 26);
    // A shared group index makes the three buttons exclude one another.
    buttons[k]->SetGroupIndex(1);
    buttons[k]->SetTag(k);
    buttons[k]->SetHint(kinds[k].second);
  }
  btnDot = buttons[0];
  btnTonboOutLine = buttons[1];
  btnTonboCross = buttons[2];
  btnDot->SetDown(true);
  cbCutLine->SetOnClick([this](TObject*) { UpdateEnabling(); });
  cbPaperImage = Make<TCheckBox>(this, "cbPaperImage", "用紙柄を印刷(&M)"_sj, 264, 92, 250, 22);

  auto* top = Make<TLabel>(this, "lblTopMargin", "上から(&T)"_sj, 264, 124, 80, 20);
  spnTopMargin = Spin(this, "spnTopMargin", 348, 120, 90, -999, 999);
  auto* left = Make<TLabel>(this, "lblLeftMargin", "左から(&L)"_sj, 264, 152, 80, 20);
  spnLeftMargin = Spin(this, "spnLeftMargin", 348, 148, 90, -999, 999);
  for (auto [label, spin, hint] :
       {std::tuple{top, spnTopMargin, "プラスの指定で全体の印刷位置を下にずらします"_sj},
        std::tuple{left, spnLeftMargin, "プラスの指定で全体の印刷位置を右にずらします"_sj}}) {
    // The value is in tenths of a millimetre: 15 shows as 1.5, one step is 1.0 mm, and the limits
    // of 999 mean 99.9 mm either way.
    spin->Spin().SetValueRatio(10);
    spin->Spin().SetDisplayFormat("%.1f");
    spin->Spin().SetIncrement(10);
    spin->Spin().SetValue(0);
    spin->SetHint(hint);
    spin->SetShowHint(true);
    label->SetFocusControl(spin);
    Make<TLabel>(this, spin == spnTopMargin ? "lblTopMM" : "lblLeftMM", "mm", 444, label->Top(), 30, 20);
  }

  TPanel* profileKind = group("pnlProfileKind", 264, 182, 392, 48);
  rbProfileFix =
      Make<TRadioButton>(profileKind, "rbProfileFix", "表示されているプロフィール（&D)"_sj, 0, 2, 360, 22);
  rbProfileInsertion =
      Make<TRadioButton>(profileKind, "rbProfileInsertion", "プロフィールの差込み印刷(&I)"_sj, 0, 24, 360, 22);
  rbProfileFix->SetOnClick([this](TObject*) {
    Notebook1->SetActivePage("FixProfile");
    UpdateEnabling();
  });
  rbProfileInsertion->SetOnClick([this](TObject*) {
    Notebook1->SetActivePage("Insertion");
    UpdateEnabling();
  });

  Notebook1 = Make<TNotebook>(this, "Notebook1", "", 264, 230, 392, 156);
  TStringList pages;
  pages.Add("FixProfile");
  pages.Add("Insertion");
  // The order matters: the controls are put on pages 0 and 1 by index, while the radio buttons
  // switch pages by name.
  Notebook1->SetPages(&pages);
  TWinControl* fix = Notebook1->Page(0);
  TWinControl* ins = Notebook1->Page(1);
  auto* count = Make<TLabel>(fix, "lblCount", "印刷シート数(&C)"_sj, 20, 12, 130, 20);
  spnCount = Spin(fix, "spnCount", 154, 8, 70, 1, 99);
  count->SetFocusControl(spnCount);

  rbNextSheet = Make<TRadioButton>(ins, "rbNextSheet", "シート毎に次のプロフィール(&H)"_sj, 0, 0, 226, 22);
  spnSheetCount = Spin(ins, "spnSheetCount", 230, 0, 60, 1, 100);
  lblSheetCount = Make<TLabel>(ins, "lblSheetCount", "シート毎(&E)"_sj, 296, 4, 94, 20);
  rbNextLabel = Make<TRadioButton>(ins, "rbNextLabel", "ラベル毎に次のプロフィール(&B)"_sj, 0, 26, 226, 22);
  spnLabelCount = Spin(ins, "spnLabelCount", 230, 26, 60, 1, 100);
  lblLabelCount = Make<TLabel>(ins, "lblLabelCount", "ラベル毎(&Q)"_sj, 296, 30, 94, 20);
  lblSheetCount->SetFocusControl(spnSheetCount);
  lblLabelCount->SetFocusControl(spnLabelCount);
  cbPrintSeq = Make<TCheckBox>(ins, "cbPrintSeq", "印刷ラベルだけカウント(&U)"_sj, 18, 50, 300, 22);
  lblProfileCount = Make<TLabel>(ins, "lblProfileCount", "", 0, 80, 200, 20);
  // Both names refer to one label; UpdateEnabling greys it through this one.
  lblRecords = lblProfileCount;
  spnPrtProfileStart = Spin(ins, "spnPrtProfileStart", 200, 76, 70, 1, 1000);
  Make<TLabel>(ins, "lblTo", "～"_sj, 274, 80, 16, 20);
  spnPrtProfileEnd = Spin(ins, "spnPrtProfileEnd", 292, 76, 70, 1, 1000);
  cbOnlySelect = Make<TCheckBox>(ins, "cbOnlySelect", "選択プロフィールだけを印刷"_sj, 18, 104, 300, 22);
  lblNeedCount = Make<TLabel>(ins, "lblNeedCount", "", 18, 132, 300, 20);
  for (TRadioButton* r : {rbNextSheet, rbNextLabel}) r->SetOnClick([this](TObject*) { UpdateEnabling(); });
  for (TCheckBox* c : {cbPrintSeq, cbOnlySelect}) c->SetOnClick([this](TObject*) { UpdateEnabling(); });
  for (TSpinEditControl* s : {spnSheetCount, spnLabelCount})
    s->Spin().OnChange = [this](TObject*) { UpdateNeedCount(); };
  // Keeps the range in order by pulling the end along: with 2 to 5 showing, a start of 8 makes it
  // 8 to 8. The end's own handler then finds the two equal and changes nothing, so they don't
  // chase each other. A start above the maximum isn't passed on, and Confirm refuses the reversed
  // range.
  spnPrtProfileStart->Spin().OnChange = [this](TObject*) {
    const int v = spnPrtProfileStart->Spin().Value();
    if (v > spnPrtProfileEnd->Spin().Value() && v <= spnPrtProfileEnd->Spin().MaxValue())
      spnPrtProfileEnd->Spin().SetValue(v);
    UpdateNeedCount();
  };
  // The mirror case: an end below the start pulls the start down, unless it is under the minimum.
  spnPrtProfileEnd->Spin().OnChange = [this](TObject*) {
    const int v = spnPrtProfileEnd->Spin().Value();
    if (v < spnPrtProfileStart->Spin().Value() && v >= spnPrtProfileStart->Spin().MinValue())
      spnPrtProfileStart->Spin().SetValue(v);
    UpdateNeedCount();
  };

  rbAllLabel->SetOnClick([this](TObject*) {
    StoreFaceFlags();
    PaperSite1->SetEnabled(false);
    // Shows the whole sheet as chosen. FFlags keeps the user's own selection, because faces are
    // stored only while rbSelLabel is checked.
    for (int i = 0; i < GetFaceObjectCount(PaperSite1); ++i) PaperSite1->SetFaceChecked(i, true);
    UpdateEnabling();
  });
  rbSelLabel->SetOnClick([this](TObject*) {
    PaperSite1->SetEnabled(true);
    // The flags are shown before faces are stored. In the other order the faces, all checked while
    // all labels were chosen, would overwrite the user's selection.
    CheckFacesFromFlags();
    // An empty selection starts with the first position, so that there is something to print.
    // Without a paper there is no face, and this does nothing.
    if (PaperSite1->GetCheckedFaceIndex() < 0) CheckPaperSiteFace(PaperSite1, 0);
    StoreFaceFlags();
    UpdateEnabling();
  });

  btnSetup = Make<TButton>(this, "btnSetup", "プリンタ設定"_sj, 12, 400, 110, 28);
  btnPreview = Make<TButton>(this, "btnPreview", "印刷プレビュー..."_sj, 128, 400, 130, 28);
  btnStart = Make<TButton>(this, "btnStart", "印刷開始"_sj, 454, 400, 96, 28);
  btnCancel = Make<TButton>(this, "btnCancel", "キャンセル"_sj, 556, 400, 96, 28);
  btnStart->SetDefault(true);
  btnCancel->SetCancel(true);
  // Cancel closes the dialog by itself. Start has no modal result here, since StartClick may set
  // one only after Confirm agrees.
  btnCancel->SetModalResult(mrCancel);
  btnStart->SetOnClick([this](TObject*) { StartClick(); });
  btnPreview->SetOnClick([this](TObject*) { PreviewClick(); });
  btnSetup->SetOnClick([this](TObject*) {
    if (OnSetup) OnSetup();
  });
}

// The faces aren't updated here. They show the other side's numbering once the flags are read
// again, as SetPaper does, so the side should be set before the paper.
void TfrmPrintPaper::SetFrontSide(bool Value) { FFrontSide = Value; }

// Turns a displayed position into its front-side number. On the front, or without paper or
// document, they are the same. If position 0 of the back lies behind 2, its check is kept in
// FFlags[2]. Callers check the range of the result before using it as an index.
int TfrmPrintPaper::MapPosition(int Displayed) const {
  if (FFrontSide || !FPaper || !FLabelData) return Displayed;
  return OtherSideLabelIndex(Displayed, FPaper, *FLabelData);
}

void TfrmPrintPaper::SetPaper(TPaperInfo* Paper) {
  FPaper = Paper;
  const size_t faces = Paper ? size_t(Paper->GetFaceCount()) : 0;
  // A paper with the same number of faces keeps the current selection, even if it is a different
  // paper.
  if (FFlags.size() != faces) {
    // The positions kept from the last run, unless the paper has others.
    const std::vector<bool>& kept = PrintPaperChoices().Flags;
    FFlags = kept.size() == faces ? kept : std::vector<bool>(faces, false);
  }
  // Builds new, unchecked faces, so the checks have to be put back after this call.
  PaperSite1->SetPaper(Paper);
  if (rbAllLabel->Checked()) {
    PaperSite1->SetEnabled(false);
    for (size_t i = 0; i < faces; ++i) PaperSite1->SetFaceChecked(int(i), true);
  } else {
    PaperSite1->SetEnabled(true);
    CheckFacesFromFlags();
  }
  UpdateNeedCount();
}

void TfrmPrintPaper::StoreFaceFlags() {
  // While all labels are chosen every face is checked, and storing that would wipe out the user's
  // selection.
  if (!rbSelLabel->Checked()) return;
  for (size_t i = 0; i < FFlags.size(); ++i) {
    const int front = MapPosition(int(i));
    if (front >= 0 && size_t(front) < FFlags.size()) FFlags[size_t(front)] = PaperSite1->FaceChecked(int(i));
  }
}

// The reverse of StoreFaceFlags. Unchosen faces are unchecked as well, so nothing left from an
// earlier display remains, and a position with no valid counterpart shows unchecked.
void TfrmPrintPaper::CheckFacesFromFlags() {
  for (size_t i = 0; i < FFlags.size(); ++i) {
    const int front = MapPosition(int(i));
    PaperSite1->SetFaceChecked(int(i), front >= 0 && size_t(front) < FFlags.size() && FFlags[size_t(front)]);
  }
}

void TfrmPrintPaper::CountSelectedProfiles() {
  FProfileCount = FProfiles ? FProfiles->GetCount() : 0;
  // A negative number means not counted yet, so the marked profiles are counted once and the
  // result is reused.
  if (FSelectedProfiles < 0) FSelectedProfiles = FProfiles ? CountMarkedProfiles(*FProfiles) : 0;
  cbOnlySelect->SetEnabled(FSelectedProfiles > 0);
  // With no marked profile the option is cleared too, not just disabled, because the sheet count
  // and Confirm read its checked state.
  if (!cbOnlySelect->Enabled()) cbOnlySelect->SetChecked(false);
}

// Reloads the stored choices at each activation, replacing edits that Confirm hasn't stored.
// PreviewClick confirms before it opens the preview, so its edits are still there on return.
void TfrmPrintPaper::Activate() {
  TForm::Activate();
  ShowChoices();
}

void TfrmPrintPaper::ShowChoices() {
  const TPrintPaperChoices& c = PrintPaperChoices();
  spnCount->Spin().SetValue(c.PageCount);
  cbFrame->SetChecked(c.Frame);
  cbCutLine->SetChecked(c.CutLineOn);
  // The kind last chosen shows again, like every other choice.
  btnDot->SetDown(c.CutLineKind <= 1);
  btnTonboOutLine->SetDown(c.CutLineKind == 2);
  btnTonboCross->SetDown(c.CutLineKind == 3);
  cbPaperImage->SetChecked(c.PaperImages);
  spnTopMargin->Spin().SetValue(c.TopOffset);
  spnLeftMargin->Spin().SetValue(c.LeftOffset);
  (c.SelectedLabels ? rbSelLabel : rbAllLabel)->SetChecked(true);
  (c.FixedProfile ? rbProfileFix : rbProfileInsertion)->SetChecked(true);
  // Set here as well as in the radio buttons' handlers, because a button that was already checked
  // raises no click.
  Notebook1->SetActivePage(c.FixedProfile ? "FixProfile" : "Insertion");
  (c.PerSheet ? rbNextSheet : rbNextLabel)->SetChecked(true);
  spnSheetCount->Spin().SetValue(c.SheetsPerProfile);
  spnLabelCount->Spin().SetValue(c.LabelsPerProfile);
  cbPrintSeq->SetChecked(c.CountPrintedOnly);
  cbOnlySelect->SetChecked(c.SelectedProfilesOnly && cbOnlySelect->Enabled());
  lblProfileCount->SetCaption(Format("印刷するプロフィール(1～%d件)"_sj, {FProfileCount}));
  // The new maximum is set before the values it has to admit. It is at least 1, the fields'
  // minimum, even without profiles.
  for (TSpinEditControl* s : {spnPrtProfileStart, spnPrtProfileEnd})
    s->Spin().SetMaxValue(std::max(1, FProfileCount));
  if (cbOnlySelect->Checked()) {
    // With marked profiles only, the stored end is their number and not a record number. If 4 of
    // 50 are marked, 1 to 4 is stored, but the greyed fields show 1 to 50.
    spnPrtProfileStart->Spin().SetValue(1);
    spnPrtProfileEnd->Spin().SetValue(std::max(1, FProfileCount));
  } else {
    spnPrtProfileStart->Spin().SetValue(c.ProfileStart);
    // The end comes second: raising the start may have pulled the end along, and this puts the
    // stored one back.
    spnPrtProfileEnd->Spin().SetValue(c.ProfileEnd);
  }
  // Fits the paper again and restores the checks from FFlags, or checks every face if all labels
  // are chosen.
  if (FPaper) SetPaper(FPaper);
  UpdateEnabling();
}

void TfrmPrintPaper::UpdateEnabling() {
  for (TSpeedButton* b : {btnDot, btnTonboOutLine, btnTonboCross}) b->SetEnabled(cbCutLine->Checked());
  const bool perSheet = rbNextSheet->Checked();
  spnSheetCount->SetEnabled(perSheet);
  spnLabelCount->SetEnabled(!perSheet);
  lblSheetCount->Font()->SetColor(perSheet ? clBlack : kGrey);
  lblLabelCount->Font()->SetColor(perSheet ? kGrey : clBlack);
  // Counting printed labels alone makes a difference only when profiles advance by label and some
  // positions are left out.
  cbPrintSeq->SetEnabled(!perSheet && rbSelLabel->Checked());
  const bool only = cbOnlySelect->Checked();
  spnPrtProfileStart->SetEnabled(!only);
  spnPrtProfileEnd->SetEnabled(!only);
  lblRecords->Font()->SetColor(only ? kGrey : clBlack);
  UpdateNeedCount();
}

// The range includes both ends, so 3 to 7 is 5 profiles. Positions are all faces of the paper, or
// just the checked ones if unprinted labels don't count. With 5 profiles at 3 labels, a sheet of
// 12 gives 2 sheets, but with 4 of its positions checked and counted alone it takes 4.
int TfrmPrintPaper::NeededSheetCount() const {
  const int a = cbOnlySelect->Checked()
                    ? FSelectedProfiles
                    : spnPrtProfileEnd->Spin().Value() - spnPrtProfileStart->Spin().Value() + 1;
  int n = FPaper ? FPaper->GetFaceCount() : 0;
  if (rbSelLabel->Checked() && cbPrintSeq->Checked()) {
    n = 0;
    for (int i = 0; i < GetFaceObjectCount(PaperSite1); ++i) n += PaperSite1->FaceChecked(i);
  }
  return NeededSheets(rbNextSheet->Checked(), a, spnSheetCount->Spin().Value(), spnLabelCount->Spin().Value(), n);
}

void TfrmPrintPaper::UpdateNeedCount() {
  lblNeedCount->SetCaption(Format("必要な用紙数：%d枚"_sj, {NeededSheetCount()}));
}

// Validates first, then asks, and writes the shared choices last, so a refusal or a cancelled
// prompt leaves them as they were. FFlags is brought up to date in any case. Prompt is false for
// the preview, where no paper has to be loaded yet.
bool TfrmPrintPaper::Confirm(bool Prompt) {
  StoreFaceFlags();
  if (rbSelLabel->Checked() && PaperSite1->GetCheckedFaceIndex() < 0) {
    AppMessageBoxText("印刷するラベルを指定してください"_sj, {bkOK}, 0, 0);
    return false;
  }
  const bool merge = rbProfileInsertion->Checked();
  // A merge with no record to take would print the document's own profile as if merged.
  if (merge &&
      ((!cbOnlySelect->Checked() && spnPrtProfileEnd->Spin().Value() < spnPrtProfileStart->Spin().Value()) ||
       FProfileCount == 0)) {
    AppMessageBoxText("印刷するプロフィールを正しく指定してください"_sj, {bkOK}, 0, 0);
    return false;
  }
  // The page count means sheets needed for a merge and copies for a fixed profile.
  const int pages = merge ? NeededSheetCount() : spnCount->Spin().Value();
  if (Prompt) {
    AnsiString size;
    IPtr<IqPrinterConfiguration> config;
    try {
      GetPrinterConfiguration(config);
      if (config && FPaper) GetPrintPaperSizeName(config.get(), *FPaper, size);
    } catch (const Exception&) {
      size.clear();  // the prompt without a size
    }
    const AnsiString text =
        size.empty()
            ? "印刷を開始します\r\n\r\n用紙をセットして「OK」を押してください"_sj
            : Format("印刷を開始します\r\n\r\n「%s」サイズの用紙をセットして「OK」を押してください"_sj, {size});
    if (AppMessageBoxText(text, {bkOK, bkCancel}, 0, 1) != mrOk) return false;
  }
  TPrintPaperChoices& c = PrintPaperChoices();
  c.PageCount = pages;
  c.Frame = cbFrame->Checked();
  c.CutLineOn = cbCutLine->Checked();
  // Falls back to the dotted line when neither of the other two is down, and is stored even if cut
  // lines are off, so the kind is remembered.
  c.CutLineKind = btnTonboOutLine->Down() ? 2 : btnTonboCross->Down() ? 3 : 1;
  c.PaperImages = cbPaperImage->Checked();
  c.TopOffset = spnTopMargin->Spin().Value();
  c.LeftOffset = spnLeftMargin->Spin().Value();
  c.SelectedLabels = rbSelLabel->Checked();
  // Flags keeps the front numbering for the next dialog, while SideFlags is the same selection
  // renumbered for the side now shown. If back position 0 lies behind front position 2,
  // SideFlags[0] takes the value of FFlags[2].
  c.Flags = FFlags;
  c.SideFlags.assign(FFlags.size(), false);
  for (size_t i = 0; i < FFlags.size(); ++i) {
    const int front = MapPosition(int(i));
    c.SideFlags[i] = front >= 0 && size_t(front) < FFlags.size() && FFlags[size_t(front)];
  }
  c.FixedProfile = rbProfileFix->Checked();
  c.PerSheet = rbNextSheet->Checked();
  c.SheetsPerProfile = spnSheetCount->Spin().Value();
  c.LabelsPerProfile = spnLabelCount->Spin().Value();
  c.CountPrintedOnly = cbPrintSeq->Checked();
  c.SelectedProfilesOnly = cbOnlySelect->Checked();
  if (c.SelectedProfilesOnly) {
    // Here the range counts within the marked profiles, from the first to the last of them, and
    // not within all records.
    c.ProfileStart = 1;
    c.ProfileEnd = FSelectedProfiles;
  } else {
    c.ProfileStart = spnPrtProfileStart->Spin().Value();
    c.ProfileEnd = spnPrtProfileEnd->Spin().Value();
  }
  return true;
}

void TfrmPrintPaper::StartClick() {
  if (Confirm(true)) SetModalResult(mrOk);
}

// The choices are stored without a prompt so that the preview can work from them. If it returns
// true, printing goes on through StartClick, which validates again and now asks for the paper.
void TfrmPrintPaper::PreviewClick() {
  if (!Confirm(false)) return;
  if (OnPreview && OnPreview()) StartClick();
}
