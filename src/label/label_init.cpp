#include "label/label_init.h"

#include "label/document.h"

void InitializeLabelModule() { vn::label::RegisterDocumentClasses(); }
