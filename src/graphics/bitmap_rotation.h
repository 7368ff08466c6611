#pragma once
// Pictures turned by texture mapping: the source rectangle's corners go to
// the four corners of a quadrilateral and every destination pixel inside it
// takes the nearest source pixel.
#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/graphic.h"

// Maps SrcRect of Source onto P0..P3 (the images of SrcRect's top-left,
// top-right, bottom-right and bottom-left corners). Dest takes Source's
// format and palette and the size of the points' bounding box, which Bounds
// receives; pixels outside the quadrilateral are BackColor. Sources of other
// than 8, 15, 16, 24 or 32 bits leave Dest untouched.
void MapBitmapToQuad(TBitmap& Dest, TRect& Bounds, TPoint P0, TPoint P1, TPoint P2, TPoint P3,
                     const TBitmap& Source, const TRect& SrcRect, TColor BackColor);
// Turns the rectangle (0, 0)-(Size.X, Size.Y) about the origin by Angle
// degrees and maps the whole of Source onto it.
void RotateBitmap(const TBitmap& Source, TBitmap& Dest, int Angle, TPoint Size, TColor BackColor);
// RotateBitmap with white outside; for a transparent source the mask turns
// too, so that the outside is transparent in Dest as well.
void RotateGraphic(TSafetyBitmap& Source, TSafetyBitmap& Dest, int Angle, TPoint Size);
