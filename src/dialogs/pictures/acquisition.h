#pragma once
// What the windows with a scanner button call: choose the source (false:
// none; ETwain when the layer is missing), then acquire modally (the
// picture is filled on result 1). InstallAcquisition makes both, and the
// plug-in page, the picture choosers'.
#include "platform/vcl/forms.h"

class TPicture;

bool SelectAcquisitionSource(TComponent* Owner);
TModalResult AcquirePicture(TComponent* Owner, TPicture& Picture);
void InstallAcquisition();
