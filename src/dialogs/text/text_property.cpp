/*
 * Runs the text dialog, which edits a working copy of a text and writes the result back on
 * request. LoadFrom makes the copy, creates the page that fits the text and fills the controls
 * from the original; the handlers then change the copy and refresh the preview. FLoading silences
 * those handlers while controls are being filled, and the touched flags record what the user
 * really changed. SaveTo combines the pages, the touched values and the copy into the target
 * object. OkClicked checks the pages first and either closes the dialog or starts the bulk
 * insertion.
 */
#include "dialogs/text/text_property.h"

#include "base/app_frame.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "dialogs/text/bulk_insertion.h"
#include "dialogs/text/shadow_sample.h"
#include "dialogs/text/text_pages.h"
#include "dialogs/text/text_shadow_outline.h"
#include "dialogs/text/transform_property.h"
#include "editor/main_form.h"
#include "platform/shell/shell.h"
#include "layout/insertion_creator.h"
#include "layout/text/profile_text.h"

VN_PUBLISHED(TfrmTextProperty) {}

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

constexpr int kNotebookW = 445, kNotebookH = 400, kPreviewW = 240;
// The page shown when the dialog was last closed.
int gPage = 0;

TFormPanel* HostPanel(TWinControl* Page, TComponent* Owner, const char* Name, TForm* Form, int X, int Y, int W,
                      int H) {
  auto* p = Place<TFormPanel>(Page, Owner, Name, X, Y, W, H);
  p->SetForm(Form);
  return p;
}

// Pairs TLOTextVardelV3 objects with this dialog; RegisterTextEditor has to run before the pairing
// is known.
class TDOTextEditor : public TDOPropertyEditor<TLOTextVardelV3, TfrmTextProperty> {};

}  // namespace

void RegisterTextEditor() { RegisterPropertyEditor<TDOTextEditor>(); }

TfrmTextProperty::TfrmTextProperty(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTextProperty");
  SetCaption("文字の編集・設定"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetHelpContext(kTextHelpContext);
  const int buttonsX = 8 + kNotebookW + 8;
  // buttonsX is 8 + 445 + 8 = 461, so the window is 461 + 92 + 8 + 240 + 8 = 809 wide: notebook,
  // buttons, preview.
  SetClientSize(buttonsX + 92 + 8 + kPreviewW + 8, 8 + 28 + kNotebookH + 8);

  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, kNotebookW, 28);
  TStringList tabs;
  // A tab's index is used directly as the notebook's page index, so the captions and the page
  // names below must stay in the same order.
  for (const AnsiString& t : {"文字"_sj, "文字色"_sj, "変形"_sj, "影"_sj, "縁取り"_sj, "位置"_sj}) tabs.Add(t);
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, kNotebookW, kNotebookH);
  TStringList pages;
  for (const char* p : {"Text", "TextColor", "Transform", "Shadow", "Outline", "Position"}) pages.Add(p);
  Notebook1->SetPages(&pages);
  Notebook1->SetColor(clWindow);

  // This panel stays empty until LoadFrom knows whether the text needs the memo or the field page.
  fpnlText = Place<TFormPanel>(Notebook1->Page(tpText), this, "fpnlText", 8, 8, kNotebookW - 16, kNotebookH - 16);
  frmTextColor = new TfrmColorSpec(this);
  frmTextColor->SetName("frmTextColor");
  fpnlTextColor = HostPanel(Notebook1->Page(tpTextColor), this, "fpnlTextColor", frmTextColor, 8, 8, 360, 232);
  frmTransform = new TfrmTransformProperty(this);
  fpnlTransform = HostPanel(Notebook1->Page(tpTransform), this, "fpnlTransform", frmTransform, 2, 8, 440, 272);

  TWinControl* shadow = Notebook1->Page(tpShadow);
  rbShadowOn = Place<TRadioButton>(shadow, this, "rbShadowOn", 8, 8, 150, 22, "影を付ける(&O)"_sj);
  rbShadowOff = Place<TRadioButton>(shadow, this, "rbShadowOff", 166, 8, 150, 22, "付けない(&F)"_sj);
  frmShadow = new TfrmShadowSample(this);
  fpnlShadow = HostPanel(shadow, this, "fpnlShadow", frmShadow, 8, 36, 360, 118);
  frmShadowColor = new TfrmColorSpec(this);
  frmShadowColor->SetName("frmShadowColor");
  fpnlShadowColor = HostPanel(shadow, this, "fpnlShadowColor", frmShadowColor, 8, 160, 360, 232);

  TWinControl* outline = Notebook1->Page(tpOutline);
  rbOutlineOn = Place<TRadioButton>(outline, this, "rbOutlineOn", 8, 8, 150, 22, "縁取りを付ける(&O)"_sj);
  rbOutlineOff = Place<TRadioButton>(outline, this, "rbOutlineOff", 166, 8, 150, 22, "付けない(&F)"_sj);
  lblOutlineWidth = PlaceLabel(outline, "lblOutlineWidth", 8, 42, "縁取りの太さ(&T)"_sj);
  spnOutlineWidth = CreateOutlineWidthEdit(this, outline, 122, 38);
  lblOutlineWidth->SetFocusControl(spnOutlineWidth);
  lblOutlineMM = PlaceLabel(outline, "lblOutlineMM", 192, 42, "mm");
  frmOutlineColor = new TfrmColorSpec(this);
  frmOutlineColor->SetName("frmOutlineColor");
  fpnlOutlineColor = HostPanel(outline, this, "fpnlOutlineColor", frmOutlineColor, 8, 70, 360, 232);

  frmPosition = new TfrmPosition(this);
  fpnlPosition = HostPanel(Notebook1->Page(tpPosition), this, "fpnlPosition", frmPosition, 8, 8, 292, 132);

  Preview = new TframeObjectPreview(this);
  Preview->SetName("Preview");
  Preview->SetParent(this);
  Preview->SetBounds(buttonsX + 92 + 8, 36, kPreviewW, kNotebookH);

  const vn::dialogs::TDialogButtons buttons = vn::dialogs::PlaceOkCancel(this, buttonsX, 36);
  btnOK = buttons.Ok;
  btnCancel = buttons.Cancel;
  btnOK->SetModalResult(mrNone);  // OK closes once the pages agree
  btnOK->SetOnClick([this](TObject*) { OkClicked(); });
  btnHelp = Place<TSpeedButton>(this, this, "btnHelp", buttonsX, 36 + 2 * 34, 92, 28, "ヘルプ"_sj);
  btnHelp->SetOnClick([this](TObject*) { AppHelpCommand(vn::shell::HELP_CONTEXT, HelpContext()); });

  // Each colour panel colours the copy, and marks its colour as the user's.
  frmTextColor->OnChange = [this](TColorSpec* Spec) { ColorChanged(0, Spec); };
  frmShadowColor->OnChange = [this](TColorSpec* Spec) { ColorChanged(1, Spec); };
  frmOutlineColor->OnChange = [this](TColorSpec* Spec) { ColorChanged(2, Spec); };
  frmTransform->OnTextChanged = [this] { UpdatePreview(); };
  // The direction is dropped, as the shadow is stored by its offsets. Reports made during loading
  // are ignored, because the panel rounds a free shadow to one of its eight directions.
  frmShadow->OnChange = [this](int, int X, int Y) {
    if (!FCopy || FLoading) return;
    FShadowTouched = true;
    FCopy->SetShadowOffsetX(X);
    FCopy->SetShadowOffsetY(Y);
    UpdatePreview();
  };
  frmPosition->OnChange = [this](TObject*) { PositionChanged(); };
  rbShadowOn->SetOnClick([this](TObject*) { ShadowClicked(); });
  rbShadowOff->SetOnClick([this](TObject*) { ShadowClicked(); });
  rbOutlineOn->SetOnClick([this](TObject*) { OutlineClicked(); });
  rbOutlineOff->SetOnClick([this](TObject*) { OutlineClicked(); });
  spnOutlineWidth->SetOnChange([this](TObject*) { OutlineWidthChanged(); });
  RestorePage(Notebook1, TabbedPanel1, gPage);
}

TfrmTextProperty::~TfrmTextProperty() {
  StorePage(Notebook1, gPage);
  // The hosted pages outlive this body: nothing of theirs may call back here.
  for (TfrmColorSpec* panel : {frmTextColor, frmShadowColor, frmOutlineColor}) panel->OnChange = nullptr;
  frmTransform->OnTextChanged = nullptr;
  frmShadow->OnChange = nullptr;
  frmPosition->OnChange = nullptr;
  if (FTextPage) FTextPage->OnTextChange = nullptr;
  if (FFieldPage) {
    FFieldPage->OnOptionsChanged = nullptr;
    FFieldPage->OnSaveTo = nullptr;
    FFieldPage->OnFontAvailable = nullptr;
    FFieldPage->OnConfirm = nullptr;
  }
}

// Sets the notebook and the tabs together so that they cannot show different pages.
void TfrmTextProperty::ShowPage(int Page) {
  Notebook1->SetPageIndex(Page);
  TabbedPanel1->SetTabIndex(Page);
}

void TfrmTextProperty::UpdatePreview() {
  if (FCopy && !FLoading) Preview->UpdatePreview();
}

void TfrmTextProperty::LoadFrom(TDrawObject* Obj) {
  auto* text = dynamic_cast<TLOTextVardelV3*>(Obj);
  if (!text) return;
  FLoading = true;
  // A text that has no parent yet is being inserted; this decides the caption, the starting page
  // and what the field page remembers.
  FNew = Obj->Parent() == nullptr;
  FCopy = new TLOTextVardelV3();
  FCopy->Assign(text);
  Preview->SetObject(FCopy);
  // The transform page reads the copy before the angle, blend ratio and bulge are replaced by
  // neutral values below.
  frmTransform->LoadFrom(FCopy);
  // The preview shows the text upright, opaque and straight; what is stored
  // comes from the position page, and the arc is never touched here.
  FCopy->SetAngle(0);
  FCopy->SetBlendRatio(100);
  FCopy->SetBulge(0);

  // The same rule the pages write by: the memo page stores FieldNo 0, the field page a catalogue
  // number plus 1.
  const bool field = text->FieldNo() >= 1;
  if (!field) {
    FTextPage = new TfrmTextPropText(this);
    FPage = FTextPage;
    fpnlText->SetForm(FTextPage);
    SetCaption(FNew ? "文字の追加"_sj : "文字の編集・設定"_sj);
    FTextPage->LoadFrom(text);
    FTextPage->OnTextChange = [this](TObject*) {
      FCopy->SetText(*FTextPage->Memo1->Lines());
      // An empty memo is shown as a single blank, so the copy keeps one line of text. The memo
      // itself stays empty, and Validate still refuses it on OK.
      if (FTextPage->Memo1->Text().empty()) {
        TStringList blank;
        blank.Add(" ");
        FCopy->SetText(blank);
      }
      UpdatePreview();
    };
    // Called once by hand to bring the copy in line with the memo; the preview waits, since
    // loading is still in progress.
    FTextPage->OnTextChange(nullptr);
  } else {
    FFieldPage = new TfrmTextPropField(this);
    FPage = FFieldPage;
    fpnlText->SetForm(FFieldPage);
    SetCaption(FNew ? "プロフィールの追加"_sj : "プロフィールの編集・設定"_sj);
    // The callbacks, the layout and the profile are set before the page's LoadFrom, which uses the
    // last two and may already report changed options.
    FFieldPage->OnOptionsChanged = [this](TObject*) { FieldOptionsChanged(); };
    FFieldPage->OnSaveTo = [this](TLOTextVardelV3* Obj) { SaveTo(Obj); };
    FFieldPage->OnFontAvailable = [this](const AnsiString& Name) {
      return frmTransform->cmbFontName->Items()->IndexOf(Name) >= 0;
    };
    FFieldPage->OnConfirm = [this](TObject*) { OkClicked(); };
    // The content path in the locator's form, so that it is found on this file system.
    FFieldPage->Layout.Load(LocateContent("Data\\Template\\LAYOUT.DAT"));
    // The outer call returns a getter that may be empty. Profile is then null, and RefreshSample
    // leaves the sample unchanged.
    FFieldPage->Profile = CurrentDocumentProfile() ? CurrentDocumentProfile()() : nullptr;
    FFieldPage->LoadFrom(text);
    SetHelpContext(kFieldTextHelpContext);
    // A profile text has no preview, so the window shrinks to 8 + 445 + 8 + 92 + 8 = 561.
    Preview->SetVisible(false);
    SetClientWidth(8 + kNotebookW + 8 + 92 + 8);
  }

  rbOutlineOn->SetChecked(text->Outline());
  rbOutlineOff->SetChecked(!text->Outline());
  spnOutlineWidth->SetValue(text->OutLineWidth());
  frmTextColor->SetColorSpec(&text->TextColor());
  frmOutlineColor->SetColorSpec(&text->OutlineColor());
  frmShadowColor->SetColorSpec(&text->ShadowColor());
  TPositionData position;
  // Read from the original, because the copy's angle and blend ratio no longer hold the stored
  // values.
  ReadObjectPosition(text, position);
  frmPosition->SetData(position);
  // The panel answers with offsets computed from its own controls. FLoading is still set, so the
  // copy keeps the offsets of the text.
  frmShadow->SetShadow(text->Shadow(), text->ShadowOffsetX(), text->ShadowOffsetY());
  rbShadowOn->SetChecked(text->Shadow() != 0);
  rbShadowOff->SetChecked(text->Shadow() == 0);
  FLoading = false;
  // Cleared after the controls are filled, so nothing set above counts as a change by the user.
  FShadowTouched = FOutlineWidthTouched = false;
  FColorTouched[0] = FColorTouched[1] = FColorTouched[2] = false;
  // The copy shows what it had; only the controls' states follow.
  const bool shadowOn = rbShadowOn->Checked(), outlineOn = rbOutlineOn->Checked();
  frmShadowColor->SetEnabled(shadowOn);
  fpnlShadow->SetVisible(shadowOn);
  for (TControl* c : std::initializer_list<TControl*>{lblOutlineWidth, spnOutlineWidth, lblOutlineMM})
    c->SetVisible(outlineOn);
  frmOutlineColor->SetEnabled(outlineOn);
  // Needed for a plain text as well: without a field page, bulk mode counts as off and the
  // transform controls are enabled accordingly.
  FieldOptionsChanged();
  if (FNew) ShowPage(tpText);
  UpdatePreview();
  if (FTextPage && Notebook1->PageIndex() == tpText) SetActiveControl(FTextPage->Memo1);
}

// The target need not be the text that was loaded: the field page's OnSaveTo leads here with
// whatever object it is given. Any other kind of object is left alone.
void TfrmTextProperty::SaveTo(TDrawObject* Obj) {
  auto* text = dynamic_cast<TLOTextVardelV3*>(Obj);
  if (!text) return;
  TPositionData position;
  frmPosition->GetData(position);
  WriteObjectPosition(text, position);
  // GetColorSpec confirms a fill (it enters the history): only those the user changed.
  if (FColorTouched[0]) text->SetTextColor(*frmTextColor->GetColorSpec());
  if (FColorTouched[1]) text->SetShadowColor(*frmShadowColor->GetColorSpec());
  if (FColorTouched[2]) text->SetOutlineColor(*frmOutlineColor->GetColorSpec());
  text->SetOutline(rbOutlineOn->Checked());
  // An untouched width stays as it was in the text. A text whose width differs from the copy's
  // still gets the value, which covers another target as well as an outline just switched on with
  // a new width.
  if (rbOutlineOn->Checked() && (FOutlineWidthTouched || text->OutLineWidth() != FCopy->OutLineWidth()))
    text->SetOutLineWidth(spnOutlineWidth->Value());
  // No shadow is stored as two zero offsets. A shadow that is on but untouched keeps its offsets,
  // so a free one is not rounded to the panel's directions.
  if (!rbShadowOn->Checked()) {
    text->SetShadowOffsetX(0);
    text->SetShadowOffsetY(0);
  } else if (FShadowTouched) {
    text->SetShadowOffsetX(frmShadow->OffsetX());
    text->SetShadowOffsetY(frmShadow->OffsetY());
  }
  // In bulk mode the field page writes nothing, and the target keeps the field it came with.
  if (FPage) FPage->SaveTo(text);
  // The remaining properties come from the copy. Its angle, blend ratio and bulge must not be
  // added here: they were set to 0, 100 and 0 for the preview and would overwrite the stored
  // values.
  text->SetFont(FCopy->Font());
  text->SetCharSpacing(FCopy->CharSpacing());
  text->SetLineSpacing(FCopy->LineSpacing());
  text->SetAlign(FCopy->Align());
  text->SetNumToKnj(FCopy->NumToKnj());
  text->SetVertical(FCopy->Vertical());
  text->SetHanToZen(FCopy->HanToZen());
  text->SetMinusExc(FCopy->MinusExc());
  text->SetDistortionRatio(FCopy->DistortionRatio());
  text->SetCoonsDistortion(FCopy->CoonsDistortion());
  text->SetFeedAngle(FCopy->FeedAngle());
}

// The page with the problem is brought to the front and the dialog stays open, as no modal result
// is set. The text is checked before the transform.
void TfrmTextProperty::OkClicked() {
  if (FPage && !FPage->Validate()) {
    ShowPage(tpText);
    return;
  }
  if (!frmTransform->IsValid()) {
    ShowPage(tpTransform);
    AppShowMessage("変形パターンが指定されていません"_sj);
    return;
  }
  if (FFieldPage) {
    // Both checks have passed here, so a refused or cancelled dialog does not change what is
    // remembered.
    FFieldPage->Remember(FNew);
    if (FFieldPage->BulkMode()) {
      RunBulkInsertion(*this, *FFieldPage);
      SetModalResult(mrCancel);  // the insert command drops its placeholder
      return;
    }
  }
  SetModalResult(mrOk);
}

// Which is 0 for the text, 1 for the shadow and 2 for the outline; SaveTo reads FColorTouched by
// the same numbers.
void TfrmTextProperty::ColorChanged(int Which, TColorSpec* Spec) {
  if (!FCopy || FLoading) return;
  if (Which == 0) FCopy->SetTextColor(*Spec);
  if (Which == 1) FCopy->SetShadowColor(*Spec);
  if (Which == 2) FCopy->SetOutlineColor(*Spec);
  FColorTouched[Which] = true;
  UpdatePreview();
}

// The controls follow the radio buttons even while loading; the copy changes only after the check
// below.
void TfrmTextProperty::OutlineClicked() {
  const bool on = rbOutlineOn->Checked();
  for (TControl* c : std::initializer_list<TControl*>{lblOutlineWidth, spnOutlineWidth, lblOutlineMM})
    c->SetVisible(on);
  frmOutlineColor->SetEnabled(on);
  if (!FCopy || FLoading) return;
  FCopy->SetOutline(on);
  // Switching on also takes over the width shown. If the edit holds invalid input, the copy keeps
  // the width it had.
  if (on && !IsSpinEditValueInvalid(spnOutlineWidth)) FCopy->SetOutLineWidth(spnOutlineWidth->Value());
  UpdatePreview();
}

void TfrmTextProperty::OutlineWidthChanged() {
  // Half-typed input is skipped, so neither the copy nor the touched flag reacts until the number
  // is valid.
  if (!FCopy || FLoading || IsSpinEditValueInvalid(spnOutlineWidth)) return;
  FOutlineWidthTouched = true;
  FCopy->SetOutLineWidth(spnOutlineWidth->Value());
  UpdatePreview();
}

void TfrmTextProperty::ShadowClicked() {
  const bool on = rbShadowOn->Checked();
  frmShadowColor->SetEnabled(on);
  fpnlShadow->SetVisible(on);
  if (!FCopy || FLoading) return;
  // The copy shows what OK stores: the panel's offsets, not a preset's.
  FCopy->SetShadowOffsetX(on ? frmShadow->OffsetX() : 0);
  FCopy->SetShadowOffsetY(on ? frmShadow->OffsetY() : 0);
  // Switching counts as a change in itself, so SaveTo stores the panel's offsets even if no
  // direction or distance was picked.
  FShadowTouched = true;
  UpdatePreview();
}

void TfrmTextProperty::PositionChanged() {
  if (!FCopy || FLoading) return;
  TPositionData d;
  frmPosition->GetData(d);
  // A width or height of 0 or less, as can occur while typing, is not applied.
  if (d.Width <= 0 || d.Height <= 0) return;
  const TRect r = FCopy->ObjectRect();
  FCopy->SetAutoSize(d.AutoSize);
  if (d.AutoSize) {
    // With automatic size the page supplies the corner and the text its extent: left 10 and a
    // measured rectangle from 5 to 55 give a right edge of 10 + 55 - 5 = 60. The page's width and
    // height are not used.
    TRect measured = r;
    FCopy->MeasureTextRect(measured);
    FCopy->SetObjectRect(
        TRect{d.Left, d.Top, d.Left + measured.Right - measured.Left, d.Top + measured.Bottom - measured.Top});
  } else {
    FCopy->SetObjectRect(TRect{d.Left, d.Top, d.Left + d.Width, d.Top + d.Height});
  }
  UpdatePreview();
}

// Each automatic option takes effect in bulk mode alone. In single mode, or without a field page,
// the flags are all false and the controls come back.
void TfrmTextProperty::FieldOptionsChanged() {
  const bool bulk = FFieldPage && FFieldPage->BulkMode();
  const bool autoFont = bulk && FFieldPage->cbAutoFont->Checked();
  const bool autoSize = bulk && FFieldPage->cbAutoSize->Checked();
  const bool autoVertical = bulk && FFieldPage->cbAutoVertical->Checked();
  const bool autoHanToZen = bulk && FFieldPage->cbAutoHanToZen->Checked();
  frmTransform->cmbFontName->SetEnabled(!autoFont);
  // Set before UpdateTransformControls runs, so that the update works with the current flag. The
  // vertical and conversion boxes are enabled after it, which makes these the states that stand.
  frmTransform->AutoFontSize = autoSize;
  frmTransform->UpdateTransformControls();
  frmTransform->cbVertical->SetEnabled(!autoVertical);
  for (TCheckBox* c : {frmTransform->cbHanToZen, frmTransform->cbNumToKnj, frmTransform->cbMinusExc})
    c->SetEnabled(!autoHanToZen);
}
