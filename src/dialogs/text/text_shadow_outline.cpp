/*
 * Two modal dialogs that edit a text object in place, one for its shadow and one for its outline.
 * LoadFrom has to run before the dialog is shown: it takes a backup, fills the controls and sets
 * FText last. From then on the control events write straight into the text; while FText is null
 * they leave it alone. DoClose settles the outcome, keeping the text on mrOk and copying the
 * backup over it on any other result. The text belongs to the caller and must outlive the closing
 * of the dialog.
 */
#include "dialogs/text/text_shadow_outline.h"

#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/text/shadow_sample.h"
#include "layout/text/text_object.h"

VN_PUBLISHED(TfrmTextShadow) {}
VN_PUBLISHED(TfrmTextOutline) {}

namespace {

constexpr int kColorW = 360, kColorH = 232;

TRadioButton* AddRadio(TForm* Form, const char* Name, const AnsiString& Caption, int X, int Y, int W) {
  auto* r = new TRadioButton(Form);
  r->SetName(Name);
  r->SetCaption(Caption);
  r->SetParent(Form);
  r->SetBounds(X, Y, W, 22);
  return r;
}

TFormPanel* AddFormPanel(TForm* Form, const char* Name, TForm* Hosted, int X, int Y, int W, int H) {
  auto* p = new TFormPanel(Form);
  p->SetName(Name);
  p->SetParent(Form);
  p->SetBounds(X, Y, W, H);
  p->SetForm(Hosted);
  return p;
}

TButton* AddButtons(TForm* Form, int Y) {
  auto* ok = new TButton(Form);
  ok->SetName("btnOK");
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  ok->SetParent(Form);
  // Needs the final client width, so the constructors set the client size first. At 384 wide, OK
  // starts at 200 and Cancel at 292, which ends at 376 and leaves 8 at the right edge.
  ok->SetBounds(Form->ClientWidth() - 2 * 92, Y, 84, 26);
  auto* cancel = new TButton(Form);
  cancel->SetName("btnCancel");
  cancel->SetCaption("キャンセル"_sj);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  cancel->SetParent(Form);
  cancel->SetBounds(Form->ClientWidth() - 92, Y, 84, 26);
  return ok;
}

// A text object of the edited one's class, holding what it was.
std::unique_ptr<TLOText> BackupOf(TLOText* Text) {
  // Created through the object's own class, so that a descendant of TLOText is backed up as that
  // descendant and Assign works between equals. With no owner passed, the unique_ptr alone frees
  // it.
  std::unique_ptr<TLOText> b(static_cast<TLOText*>(Text->ClassType().Create(nullptr)));
  b->Assign(Text);
  return b;
}

}  // namespace

TExSpinEdit* CreateOutlineWidthEdit(TComponent* Owner, TWinControl* Parent, int X, int Y) {
  auto* spn = new TExSpinEdit(Owner);
  spn->SetName("spnOutlineWidth");
  spn->SetMinValue(kOutlineWidthMin);
  spn->SetMaxValue(kOutlineWidthMax);
  // The value stays a whole number of tenths and only the display is divided: 1 shows as 0.1, 15
  // as 1.5 and 999 as 99.9.
  spn->SetValueRatio(10);
  spn->SetDisplayFormat("%g");
  spn->SetValue(kOutlineWidthMin);
  spn->SetParent(Parent);
  spn->SetBounds(X, Y, 64, 24);
  return spn;
}

TfrmTextShadow::TfrmTextShadow(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTextShadow");
  SetCaption("文字の影の設定"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // The height follows the rows placed below: direction panel at 34, colour panel at 156, buttons
  // at 400 to 426, in a client height of 434. A change to one row has to be carried into this sum
  // and into the positions after it.
  SetClientSize(12 + kColorW + 12, 8 + 24 + 122 + kColorH + 12 + 26 + 10);
  rbShadowOn = AddRadio(this, "rbShadowOn", "影を付ける"_sj, 12, 8, 110);
  rbShadowOff = AddRadio(this, "rbShadowOff", "付けない"_sj, 130, 8, 110);
  frmShadow = new TfrmShadowSample(this);
  fpnlDirection = AddFormPanel(this, "fpnlDirection", frmShadow, 12, 34, kColorW, 118);
  frmColor = new TfrmColorSpec(this);
  fpnlColor = AddFormPanel(this, "fpnlColor", frmColor, 12, 34 + 122, kColorW, kColorH);
  btnOK = AddButtons(this, 34 + 122 + kColorH + 12);
  frmColor->OnChange = [this](TColorSpec* Spec) {
    if (FText) FText->SetShadowColor(*Spec);
  };
  // Offsets are taken only while the shadow is on; otherwise a change in the panel would overwrite
  // the zeros with which ShadowClicked switched it off.
  frmShadow->OnChange = [this](int, int X, int Y) {
    if (!FText || !rbShadowOn->Checked()) return;
    FText->SetShadowOffsetX(X);
    FText->SetShadowOffsetY(Y);
  };
  rbShadowOn->SetOnClick([this](TObject*) { ShadowClicked(); });
  rbShadowOff->SetOnClick([this](TObject*) { ShadowClicked(); });
}

TfrmTextShadow::~TfrmTextShadow() {
  // The hosted panels outlive this body: nothing of theirs may call back here.
  frmColor->OnChange = nullptr;
  frmShadow->OnChange = nullptr;
}

void TfrmTextShadow::LoadFrom(TLOText* Text) {
  // Cleared first, since filling the controls can fire their events, and those would write
  // half-loaded settings into the new text or into the one edited before.
  FText = nullptr;
  FBackup = BackupOf(Text);
  frmColor->SetColorSpec(&Text->ShadowColor());
  rbShadowOn->SetChecked(Text->Shadow() != 0);
  rbShadowOff->SetChecked(Text->Shadow() == 0);
  frmShadow->SetShadow(Text->Shadow(), Text->ShadowOffsetX(), Text->ShadowOffsetY());
  FText = Text;
  // Runs with FText set, so it does more than adjust the controls: it also writes the offsets
  // shown, or zeros without a shadow, back into the text.
  ShadowClicked();
}

void TfrmTextShadow::ShadowClicked() {
  const bool on = rbShadowOn->Checked();
  // The controls follow the radio button even when no text is loaded; only the writes below need
  // one.
  frmColor->SetEnabled(on);
  fpnlDirection->SetVisible(on);
  if (!FText) return;
  // The offsets the panel shows, never the preset of its direction: a
  // distance the user set stays.
  FText->SetShadowOffsetX(on ? frmShadow->OffsetX() : 0);
  FText->SetShadowOffsetY(on ? frmShadow->OffsetY() : 0);
}

void TfrmTextShadow::DoClose(TCloseAction& Action) {
  if (FText && FBackup) {
    // The offsets are already in the text, so OK only takes the colour once more from its panel.
    // FText and FBackup stay set afterwards: showing the dialog again without a new LoadFrom would
    // make Cancel return to the older state.
    if (ModalResult() == mrOk)
      FText->SetShadowColor(*frmColor->GetColorSpec());
    else
      FText->Assign(FBackup.get());
  }
  TForm::DoClose(Action);
}

TfrmTextOutline::TfrmTextOutline(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTextOutline");
  SetCaption("縁取りの設定"_sj);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(12 + kColorW + 12, 8 + 24 + 32 + kColorH + 12 + 26 + 10);
  rbOutlineOn = AddRadio(this, "rbOutlineOn", "縁取りを付ける(&O)"_sj, 12, 8, 150);
  rbOutlineOff = AddRadio(this, "rbOutlineOff", "付けない(&F)"_sj, 170, 8, 110);
  lblWidth = new TLabel(this);
  lblWidth->SetName("lblWidth");
  lblWidth->SetCaption("縁取りの太さ(&T)"_sj);
  lblWidth->SetParent(this);
  lblWidth->SetBounds(12, 40, 110, 16);
  spnWidth = CreateOutlineWidthEdit(this, this, 126, 36);
  lblWidth->SetFocusControl(spnWidth);
  lblMM = new TLabel(this);
  lblMM->SetName("lblMM");
  lblMM->SetCaption("mm");
  lblMM->SetParent(this);
  lblMM->SetBounds(196, 40, 30, 16);
  frmColor = new TfrmColorSpec(this);
  fpnlColor = AddFormPanel(this, "fpnlColor", frmColor, 12, 66, kColorW, kColorH);
  btnOK = AddButtons(this, 66 + kColorH + 12);
  frmColor->OnChange = [this](TColorSpec* Spec) {
    if (FText) FText->SetOutlineColor(*Spec);
  };
  rbOutlineOn->SetOnClick([this](TObject*) { OutlineClicked(); });
  rbOutlineOff->SetOnClick([this](TObject*) { OutlineClicked(); });
  spnWidth->SetOnChange([this](TObject*) { WidthChanged(); });
}

// The colour form is owned by this dialog and destroyed by the base class after this body. Its
// handler captures this, so it is detached while the dialog is still whole.
TfrmTextOutline::~TfrmTextOutline() { frmColor->OnChange = nullptr; }

void TfrmTextOutline::LoadFrom(TLOText* Text) {
  FText = nullptr;
  FBackup = BackupOf(Text);
  frmColor->SetColorSpec(&Text->OutlineColor());
  rbOutlineOn->SetChecked(Text->Outline());
  rbOutlineOff->SetChecked(!Text->Outline());
  spnWidth->SetValue(Text->OutLineWidth());
  FText = Text;
  // Visibility is set here from the text and not through OutlineClicked with FText set, so loading
  // writes nothing into the text.
  const bool on = Text->Outline();
  for (TControl* c : std::initializer_list<TControl*>{lblWidth, spnWidth, lblMM, fpnlColor}) c->SetVisible(on);
}

void TfrmTextOutline::OutlineClicked() {
  const bool on = rbOutlineOn->Checked();
  for (TControl* c : std::initializer_list<TControl*>{lblWidth, spnWidth, lblMM, fpnlColor}) c->SetVisible(on);
  // Only the on/off setting is written. The hidden width and colour controls keep their contents
  // and show them again when the outline is switched back on.
  if (FText) FText->SetOutline(on);
}

void TfrmTextOutline::WidthChanged() {
  // An entry that does not count as valid, such as one still being typed, is skipped, and the text
  // keeps the last width accepted.
  if (!FText || IsSpinEditValueInvalid(spnWidth)) return;
  FText->SetOutLineWidth(spnWidth->Value());
}

void TfrmTextOutline::DoClose(TCloseAction& Action) {
  if (FText && FBackup) {
    // The width is not read again on OK: WidthChanged has already stored each valid value, and an
    // invalid entry left in the edit must not reach the text.
    if (ModalResult() == mrOk)
      FText->SetOutlineColor(*frmColor->GetColorSpec());
    else
      FText->Assign(FBackup.get());
  }
  TForm::DoClose(Action);
}
