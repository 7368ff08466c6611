/*
 * Prepares a new form in a fixed sequence: texts, help button, colours, background, position. The
 * background pack and the help handler are shared by all forms and held in globals here, so they
 * must be set before the forms that need them are initialized. The steps that walk the controls
 * call themselves for each child window.
 */
#include "base/controls/form_setup.h"

#include "base/app_frame.h"
#include "base/component_utils.h"
#include "base/controls/image_pack_controls.h"
#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"

namespace {
TImagePack* gDialogPack = nullptr;
TNotifyEvent gHelpClick;

// Colours the dialogs were designed with, and what they become.
const std::vector<int32_t> kDesignColors = {0xAFE7FF, 0x7F9FDF};
const std::vector<int32_t> kShownColors = {0xE6E6E6, 0xB4B4B4};
}  // namespace

void SetDialogBackgroundPack(TImagePack* Pack) { gDialogPack = Pack; }
TImagePack* DialogBackgroundPack() { return gDialogPack; }
void SetHelpClickHandler(TNotifyEvent Handler) { gHelpClick = std::move(Handler); }

void HookHelpButton(TWinControl* Control) {
  if (!Control) return;
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* c = Control->Controls(i);
    if (c->Name() == "btnHelp" && vn::base::controls::IsOfClassNamed(c, "TSpeedButton")) {
      c->SetOnClick(gHelpClick);
      // Ends the search among these siblings only; the callers further up go on with their
      // remaining controls.
      return;
    }
    if (auto* w = dynamic_cast<TWinControl*>(c)) HookHelpButton(w);
  }
}

void ClearParentColor(TControl* Control) {
  if (!Control) return;
  // A TPage keeps its setting, but the controls on it are still visited.
  if (Control->ClassName() != "TPage") Control->SetParentColor(false);
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    for (int i = 0; i < w->ControlCount(); ++i) ClearParentColor(w->Controls(i));
}

void ReplaceDesignColors(TControl* Control) {
  if (Control) ReplaceColorPropertiesDeep(*Control, kDesignColors, kShownColors);
}

void AddDialogBackground(TCustomForm* Form) {
  // A form that paints itself gets no background, nor does any form before the pack is set.
  if (!Form || Form->OnPaint() || !gDialogPack) return;
  auto* back = new TFillImage(Form);
  back->SetParent(Form);
  back->SetAlign(alClient);
  back->SendToBack();
  // Wizards get a flat colour: without a pack the fill image has no valid image and just fills
  // with its brush.
  if (vn::base::controls::IsOfClassNamed(Form, "TfrmWizardBase"))
    back->Brush().SetColor(TColor(0xE7D7D6));
  else
    back->SetImagePack(gDialogPack);
}

void CenterFormOnMainWindow(TCustomForm* Form) {
  TCustomForm* main = Application->MainForm();
  // The main form itself, or any form while the main one is hidden, is centred on the desktop
  // instead.
  const TRect around = main && main != Form && main->Visible() ? main->BoundsRect() : Screen->DesktopRect();
  int left = around.Left + (around.Width() - Form->Width()) / 2;
  int top = around.Top + (around.Height() - Form->Height()) / 2;
  const int sw = Screen->Width(), sh = Screen->Height();
  // Right and bottom are corrected before left and top, so a form too large for the screen keeps
  // its top left corner visible. A width of 1000 on a screen of 800 gives left -100, then -200,
  // and finally 0.
  if (left + Form->Width() > sw) left -= left + Form->Width() - sw;
  if (top + Form->Height() > sh) top -= top + Form->Height() - sh;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  Form->SetBounds(left, top, Form->Width(), Form->Height());
}

void InitializeForm(TCustomForm* Form) {
  if (!Form) return;
  ExpandComponentMacros(Form);
  // Forms with any other position setting get only their macros expanded.
  if (Form->Position() != poDesigned) return;
  if (Form->ClassName() == "TfrmMain") {
    LoadFormPlacement(Form->Handle(), 800, 600);
    return;
  }
  HookHelpButton(Form);
  ClearParentColor(Form);
  ReplaceDesignColors(Form);
  Form->SetColor(clWindow);
  // Added after the colour passes, which therefore do not touch the new background control.
  AddDialogBackground(Form);
  CenterFormOnMainWindow(Form);
}
