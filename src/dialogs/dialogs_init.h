#pragma once
// Registration of the dialogs module: the property-dialog editors in their
// fixed order and the hooks the windows below ask. Runs the lower modules'
// registration first, so that these editors are asked before theirs.
// Idempotent.
void InitializeDialogsModule();

// One per property-dialog editor, each in its dialog's unit. The list asks
// its designers newest first, so an editor for a subclass must register
// after the editor of its base class.
void RegisterImageEditor();
void RegisterVardelLogoEditor();
void RegisterLineEditor();
void RegisterRectEditor();
void RegisterTextEditor();
void RegisterDecoLineEditor();
void RegisterDecoStringEditor();
void RegisterBackImageEditor();
void RegisterAlphaMaskEditor();
void RegisterQRCodeEditor();
void RegisterInsertionCreatorEditor();
