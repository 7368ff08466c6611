/*
 * Puts two modal scanner dialogs behind plain functions and hands these to the picture choosers as
 * hooks, together with the plug-in page.
 */
#include "dialogs/pictures/acquisition.h"

#include "dialogs/pictures/plugin_import.h"
#include "dialogs/pictures/source_dialogs.h"
#include "dialogs/pictures/twain.h"
#include "dialogs/pictures/twain_form.h"

bool SelectAcquisitionSource(TComponent* Owner) {
  TTWainSelectDialog dialog(Owner);
  return dialog.Execute();
}

TModalResult AcquirePicture(TComponent* Owner, TPicture& Picture) {
  TfrmTwain form(Owner);
  const TModalResult result = form.ShowModal();
  // The form ends with this function, so its picture is taken over here; any other result leaves
  // Picture as it was.
  if (result == mrOk) Picture.Assign(&form.Picture());
  return result;
}

void InstallAcquisition() {
  SetAcquisitionHooks({SelectAcquisitionSource, AcquirePicture});
  InstallPluginPage();
}
