#include "base/controls/form_panel.h"

#include "platform/vcl/publish.h"

VN_PUBLISHED(TFormPanel) {
  using namespace vn::vcl;
  PublishControl(p, pubWinControl | pubCaption | pubAutoSize);
  p.Bool("TrapHelp", &TFormPanel::TrapHelp, &TFormPanel::SetTrapHelp);
  p.Component("BaseControl", &TFormPanel::BaseControl, &TFormPanel::SetBaseControl);
  p.Object("AlignOffset", &TFormPanel::AlignOffset);
}

TFormPanel::TFormPanel(TComponent* Owner) : TCustomPanel(Owner), FAlignOffset(std::make_unique<TAlignOffset>()) {
  SetFullRepaint(false);
  FAlignOffset->OnChange = [this](TObject*) { Realign(); };
}

TFormPanel::~TFormPanel() {
  SetForm(nullptr);
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
}

void TFormPanel::SetForm(TForm* Form) {
  TCustomForm* host = GetParentForm(this);
  if (FForm) {
    TForm* old = FForm;
    FForm = nullptr;
    old->RemoveFreeNotification(this);
    if (FTrapHelp && host && old->HelpContext() == host->HelpContext()) host->SetHelpContext(0);
    if (host && host->Menu() && host->Menu()->Merged() == old->Menu()) host->Menu()->Unmerge(old->Menu());
    old->Hide();
    old->SetAlign(alNone);
    old->SetParent(nullptr);
    old->Close();
  }
  if (!Form) return;
  FForm = Form;
  Form->FreeNotification(this);
  Form->SetBorderStyle(bsNone);
  if (Form->Menu() && Form->Menu()->AutoMerge() && host && host->Menu()) host->Menu()->Merge(Form->Menu());
  if (FTrapHelp && Form->HelpContext() != 0 && host && host->HelpContext() == 0)
    host->SetHelpContext(Form->HelpContext());
  Form->SetParent(this);
  Form->SetAlign(alClient);
  Form->SetBounds(0, 0, Width(), Height());
  Form->Show();
  if (Form->OnActivate()) Form->OnActivate()(Form);
}

void TFormPanel::SetBaseControl(TControl* Value) {
  if (Value == FBaseControl) return;
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
  FBaseControl = Value;
  if (Value) Value->FreeNotification(this);
  Realign();
}

void TFormPanel::AdjustClientRect(TRect& Rect) {
  TCustomPanel::AdjustClientRect(Rect);
  FAlignOffset->AdjustRect(Rect);
}

void TFormPanel::AlignControls(TControl* Control, TRect& Rect) {
  if (FBaseControl && FBaseControl->Parent() == this) FBaseControl->SetBoundsRect(ClientRect());
  TCustomPanel::AlignControls(Control, Rect);
}

void TFormPanel::Notification(TComponent* Component, TOperation Operation) {
  TCustomPanel::Notification(Component, Operation);
  if (Operation != opRemove) return;
  if (Component == FForm) FForm = nullptr;
  if (Component == FBaseControl) FBaseControl = nullptr;
}
