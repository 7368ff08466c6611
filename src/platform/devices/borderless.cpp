/*
 * Turns paper sizes and margins in metric units into printer dots with plain integer arithmetic,
 * keeping no state.
 */
#include "platform/devices/borderless.h"

#include "platform/rtl/numerics.h"

namespace vn::devices {

BorderlessCaps CanonBorderlessCaps(const TRect& margins, int paperWidth, int paperLength, int resolution, int dpi,
                                   bool landscape) {
  BorderlessCaps c;
  c.Resolution = resolution;
  c.PhysicalWidth = MulDiv(paperWidth, resolution, 254);
  c.PhysicalHeight = MulDiv(paperLength, resolution, 254);
  if (landscape) {
    c.OffsetX = MulDiv(margins.Top, dpi, 2540);
    // A right edge of 21300 on paper 2100 wide overhangs by 300, which at 600 dpi gives -71.
    c.OffsetY = -MulDiv(margins.Right - paperWidth * 10, dpi, 2540);
  } else {
    c.OffsetX = MulDiv(margins.Left, dpi, 2540);
    c.OffsetY = MulDiv(margins.Top, dpi, 2540);
  }
  return c;
}

TPoint EpsonBorderlessOffsets(TPoint sizeDifference, int dpi) {
  // Dividing by 508 halves the tenths-to-dots factor of 254; a difference of 50 at 600 dpi gives
  // -59.
  return {(-sizeDifference.X * dpi) / 508, (-sizeDifference.Y * dpi) / 508};
}

}  // namespace vn::devices
