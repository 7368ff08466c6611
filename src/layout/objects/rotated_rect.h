#pragma once
// The geometry of an object rectangle turned by its rotator: corners, the
// box of the turned rectangle, hit test, outline, and sizing through the box.
#include <array>

#include "graphics/transformer.h"
#include "platform/gdi/types.h"

class TCanvas;

namespace vn::layout {

// (Left, Top), (Right, Top), (Right, Bottom), (Left, Bottom), turned.
std::array<TPoint, 4> RotatedCorners(const TRect& R, TRotator& Rotator);
// The box of the winding polygon region of the turned corners.
TRect RotatedBounds(const TRect& R, TRotator& Rotator);
bool PtInRotatedRect(const TRect& R, TRotator& Rotator, TPoint P);
// The closed outline with the canvas's current pen.
void DrawRotatedOutline(TCanvas& Canvas, const TRect& R, TRotator& Rotator);
// The width and height that give the turned rectangle a box of W x H: the
// size itself when not turned, else each side scaled by the box.
TSize SizeThroughBounds(const TRect& R, TRotator& Rotator, int W, int H);

}  // namespace vn::layout
