#pragma once
// The corrected device capabilities of a borderless print job: where the
// paper lies on the page the driver prints, in printer dots.
#include "platform/gdi/types.h"

namespace vn::devices {

struct BorderlessCaps {
  int OffsetX = 0, OffsetY = 0;
  int Resolution = 0;
  int PhysicalWidth = 0, PhysicalHeight = 0;
};

// Canon: the driver's margins of the printed page (0.01 mm, portrait), the
// device mode's paper (0.1 mm), the quality's resolution and the driver's
// own LOGPIXELSX; landscape takes its offsets from the top and right overhangs.
BorderlessCaps CanonBorderlessCaps(const TRect& margins, int paperWidth, int paperLength, int resolution, int dpi,
                                   bool landscape);
// Epson: the page starts half the difference of the driver's page and the
// form (0.1 mm) before the paper's edge.
TPoint EpsonBorderlessOffsets(TPoint sizeDifference, int dpi);

}  // namespace vn::devices
