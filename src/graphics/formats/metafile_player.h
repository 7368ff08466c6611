#pragma once
// Plays enhanced-metafile records onto any device context, stretched into
// a rectangle, through the context's own drawing calls. Every count, size
// and offset in the data is checked; damaged data raise EInvalidGraphic.
#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"

namespace vn::emf {

// The picture size an enhanced metafile declares (pixels of its bounds).
struct EmfSize {
  int Width = 0, Height = 0;
};
// Checks the header; EInvalidGraphic when it is not an enhanced metafile.
EmfSize MeasureEnhanced(const uint8_t* data, size_t size);

// Draws the records into rect (logical units of dc). The context's state is
// the same afterwards, also when the data turn out damaged (EInvalidGraphic).
void PlayEnhanced(HDC dc, const uint8_t* data, size_t size, const TRect& rect);

// Walks every record as playing would, drawing into a 1 x 1 bitmap, so that
// damaged data are found when they are loaded rather than when shown.
void CheckEnhanced(const uint8_t* data, size_t size);

}  // namespace vn::emf
