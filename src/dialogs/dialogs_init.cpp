#include "dialogs/dialogs_init.h"

#include "dialogs/content/document_browser.h"
#include "dialogs/content/logo_property.h"
#include "dialogs/content/template_command.h"
#include "dialogs/pictures/acquisition.h"
#include "dialogs/pictures/select_face.h"
#include "dialogs/pictures/source_dialogs.h"
#include "dialogs/shapes/grid_dialog.h"
#include "editor/program.h"

void InitializeDialogsModule() {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeProgramModules();
  // Oldest first: a decorative line is a line and an insertion item a
  // rectangle, so their editors come after those of their base classes.
  RegisterImageEditor();
  RegisterVardelLogoEditor();
  RegisterLineEditor();
  RegisterRectEditor();
  RegisterTextEditor();
  RegisterDecoLineEditor();
  RegisterDecoStringEditor();
  RegisterBackImageEditor();
  RegisterAlphaMaskEditor();
  RegisterQRCodeEditor();
  RegisterInsertionCreatorEditor();
  InstallLayoutDialogs();
  InstallPictureEditorHooks();
  InstallPhotoCDDialog();
  InstallDocumentBrowser();
  InstallAcquisition();
  InstallTemplateCommand();
  InstallLogoPictureMaker();
}
