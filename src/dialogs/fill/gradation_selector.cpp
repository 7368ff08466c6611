/*
 * Hosts a gradation page on a borderless form that owns the edited fill. Edits made in the page
 * change FSpec, whose notification is passed on through the form's OnChange.
 */
#include "dialogs/fill/gradation_selector.h"

#include "base/controls/form_setup.h"

VN_PUBLISHED(TfrmGradationSelector) {}

TfrmGradationSelector::TfrmGradationSelector(TComponent* Owner)
    : TForm(Owner), FSpec(std::make_unique<TColorSpec>()) {
  SetName("frmGradationSelector");
  SetBorderStyle(bsNone);
  SetShowHint(true);
  FSpec->SetKind(cskGradation);
  pnlBase = new TPanel(this);
  pnlBase->SetName("pnlBase");
  pnlBase->SetParent(this);
  pnlBase->SetCaption("");
  pnlBase->SetBevelOuter(bvNone);
  pnlBase->SetBounds(0, 0, 372, 200);
  Gradation =
      new TGradationPage(this, *FSpec,
                         {"2～7の間で色数を指定して下さい"_sj, "1～10の間で繰り返し回数を指定して下さい"_sj,
                          "0～359の範囲で方向を指定して下さい"_sj, "グラデーションの種類を選択します"_sj, true});
  Gradation->SetName("Gradation");
  Gradation->SetParent(pnlBase);
  Gradation->SetBounds(0, 0, 372, 200);
  for (TPaintBox* p : Gradation->imgKind) p->SetHint("グラデーションの種類を選択します"_sj);
  SetClientSize(pnlBase->Width(), pnlBase->Height());
  pnlBase->SetAlign(alClient);
  InitializeForm(this);
  FSpec->SetOnChange([this](TObject*) {
    if (OnChange) OnChange(this);
  });
  Gradation->Loaded();
}

// The handler captures this form, so it is detached before the form's members are destroyed.
TfrmGradationSelector::~TfrmGradationSelector() { FSpec->SetOnChange(nullptr); }

void TfrmGradationSelector::SetColorSpec(const TColorSpec* Spec) {
  // The bracket spans the normalising and the reload, so the controls already show the new fill
  // when the update ends. A null Spec keeps the current fill and just refreshes the controls.
  FSpec->BeginUpdate();
  if (Spec) FSpec->Assign(Spec);
  TGradationPage::NormalizeGradKind(*FSpec);
  Gradation->Loaded();
  FSpec->EndUpdate();
}
