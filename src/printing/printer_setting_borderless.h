#pragma once
// The borderless adjusters: for the length of a print job on an Epson or
// Canon printer in borderless mode, the printer context's device
// capabilities (offsets, resolution, physical size) are answered with
// where the paper lies on the page the driver prints. Other contexts are
// answered unchanged. Releasing an adjuster removes its correction; they
// are released in the reverse order of their making.
#include "base/interface_base.h"

// Each installs nothing when its printer is not in borderless mode.
void CreateCanonEdgeToEdgeAdjuster(IPtr<IUnknown>& Adjuster);
void CreateEpsonEdgeToEdgeAdjuster(IPtr<IUnknown>& Adjuster);
// Puts both on the print job's adjuster hook, Canon first. Idempotent.
void RegisterEdgeToEdgeAdjusters();
