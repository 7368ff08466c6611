/*
 * Swaps one form at a time into a panel and ties its menu and help context to the form that holds
 * the panel. SetForm first undoes these ties for the old form, then makes them for the new one.
 * The hosted form and the base control are raw pointers, which Notification clears when either is
 * removed.
 */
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
  // Releases the hosted form while the panel is still whole, so its menu and help context leave
  // the host form too.
  SetForm(nullptr);
  if (FBaseControl) FBaseControl->RemoveFreeNotification(this);
}

void TFormPanel::SetForm(TForm* Value) {
  TCustomForm* host = GetParentForm(this);
  if (FForm) {
    TForm* old = FForm;
    // Cleared before the steps below, so code that runs during Hide or Close finds no hosted form
    // in the panel.
    FForm = nullptr;
    old->RemoveFreeNotification(this);
    // The host's context is reset only while it still equals the old form's; a different one set
    // meanwhile stays.
    if (FTrapHelp && host && old->HelpContext() == host->HelpContext()) host->SetHelpContext(0);
    if (host && host->Menu() && host->Menu()->Merged() == old->Menu()) host->Menu()->Unmerge(old->Menu());
    old->Hide();
    old->SetAlign(alNone);
    old->SetParent(nullptr);
    old->Close();
  }
  if (!Value) return;
  FForm = Value;
  Value->FreeNotification(this);
  Value->SetBorderStyle(bsNone);
  if (Value->Menu() && Value->Menu()->AutoMerge() && host && host->Menu()) host->Menu()->Merge(Value->Menu());
  // A context of the host's own wins: with 0 in the host and 120 in the form the host takes 120,
  // with 50 in the host it keeps 50.
  if (FTrapHelp && Value->HelpContext() != 0 && host && host->HelpContext() == 0)
    host->SetHelpContext(Value->HelpContext());
  Value->SetParent(this);
  Value->SetAlign(alClient);
  Value->SetBounds(0, 0, Width(), Height());
  Value->Show();
  // The handler is called directly, after the form is placed and shown, so it sees the final size.
  if (Value->OnActivate()) Value->OnActivate()(Value);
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
