#include "dialogs/dialogs_init.h"

// Until its dialog joins, the object keeps the designers of the layout module.
void RegisterInsertionCreatorEditor() {}
