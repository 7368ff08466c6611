#pragma once
// Outlines of label faces that the drawing layer has no call for.
#include "platform/gdi/canvas.h"

// Adds the barrel of R to the canvas's path: the part inside R of the circle
// centred in R whose diameter is R's longer side, cut flat by R's longer edges.
void AddBarrelPath(TCanvas& Canvas, const TRect& R);

namespace vn::layout {
// The canvas's closed path outlined with its pen and filled with its brush.
void StrokeAndFillCanvasPath(TCanvas& Canvas);
}  // namespace vn::layout
