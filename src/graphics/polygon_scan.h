#pragma once
// Scan conversion of convex polygons with attributes interpolated across
// them (pixel centres at +0.5; a pixel is inside when its centre is).
#include "platform/gdi/types.h"

struct TScanVertex {
  long double sx = 0, sy = 0;  // screen position
  long double u = 0, v = 0, w = 0;
};

// Attributes to interpolate.
constexpr unsigned smU = 1, smV = 2, smW = 4;

// Called once per scan line: pixels XLeft..XRight (inclusive) of row Y;
// Start holds the values at the centre of pixel XLeft, Deltas their change
// per pixel to the right.
using TSpanProc = void (*)(void* UserData, int Y, int XLeft, const TScanVertex& Deltas, const TScanVertex& Start,
                           int XRight);

// Vertices[0..LastIndex] in order around the polygon (at least three);
// Window's right and bottom are inclusive.
void ScanConvexPolygon(const TScanVertex* Vertices, int LastIndex, unsigned Mask, void* UserData,
                       TSpanProc SpanProc, const TRect& Window);
