#pragma once
// The set-up every form runs when it is created: macros in its texts,
// colours, the dialog background, the help button, and its place on the
// screen.
#include "platform/vcl/forms.h"

class TImagePack;

void InitializeForm(TCustomForm* Form);

// Set once by the main window: the pack of the dialog pattern, and the
// handler of every help button.
void SetDialogBackgroundPack(TImagePack* Pack);
TImagePack* DialogBackgroundPack();
void SetHelpClickHandler(TNotifyEvent Handler);

// The steps of InitializeForm, also called by a few windows directly.
void AddDialogBackground(TCustomForm* Form);
void HookHelpButton(TWinControl* Control);
void ClearParentColor(TControl* Control);
void ReplaceDesignColors(TControl* Control);
// Centres the form on the main window (the screen without one) and moves it
// inside the screen.
void CenterFormOnMainWindow(TCustomForm* Form);
