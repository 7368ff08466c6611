#pragma once
// The system's own pixel arithmetic on 8, 24 and 32 bits per pixel:
// resampling in 16.16 fixed point, stretch-rectangle clipping and a
// recursive Gaussian blur. Channels are filtered byte by byte.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/graphic.h"
#include "platform/gdi/types.h"

namespace vn::graphics {

// Rows of pixels somewhere in memory; Stride may be negative (bottom-up DIBs).
struct PixelPlane {
  uint8_t* Row0 = nullptr;  // top row
  ptrdiff_t Stride = 0;
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;

  uint8_t* Row(int y) const { return Row0 + Stride * y; }
  bool Valid() const { return Row0 != nullptr && Width >= 1 && Height >= 1; }
};

// True for the formats the raster routines accept (8, 24 and 32 bits).
bool IsRasterFormat(int bitsPerPixel);

// Resamples the rectangle [left, right) x [top, bottom) of source into the
// whole of dest (same bit depth). Does nothing for a bad pair of planes, a
// rectangle that is empty or not entirely inside source, or a mode outside
// 0..2. Mode 0 nearest, 1 area/linear, 2 area/cubic; EdgeMode 0 clamp,
// 1 the bitmap's own pixels, 2 wrap.
void StretchPlaneRect(const PixelPlane& dest, const PixelPlane& source, int left, int top, int right, int bottom,
                      int mode, int edgeMode);

// Blurs [left, right) x [top, bottom) of plane in place (clipped to it).
void BlurPlaneRect(const PixelPlane& plane, int left, int top, int right, int bottom, double radiusX,
                   double radiusY);
// The same in 16.16 fixed point; BlurPlaneRect hands over to it when neither
// radius exceeds kFixedBlurRadiusLimit.
constexpr double kFixedBlurRadiusLimit = 20;
void BlurPlaneRectFixed(const PixelPlane& plane, int left, int top, int right, int bottom, double radiusX,
                        double radiusY);

// (a * b + 32768) >> 16 with a 64-bit product.
inline int32_t FixedMul(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b + 32768) >> 16);
}

}  // namespace vn::graphics

// Resamples SourceRect of Source into the whole of Dest, which keeps its size
// and takes Source's pixel format (and colour table). Nothing happens for a
// missing or empty bitmap, a rectangle not inside Source, or a format other
// than 8, 24 or 32 bits.
void StretchBitmapRect(TBitmap* Dest, TBitmap* Source, const TRect& SourceRect, int Mode, int EdgeMode);
void StretchBitmap(TBitmap* Dest, TBitmap* Source, int Mode);
// Blurs the part of Bitmap inside Rect in place; radii in pixels, a radius
// below 1 skips that direction.
void BlurBitmapRect(TBitmap* Bitmap, const TRect& Rect, double RadiusX, double RadiusY);
void BlurBitmapRectFixed(TBitmap* Bitmap, const TRect& Rect, double RadiusX, double RadiusY);

namespace vn::graphics {
// The rows of a bitmap of 8, 24 or 32 bits (an empty plane otherwise).
PixelPlane PlaneOf(TBitmap& bitmap);
}  // namespace vn::graphics

// A pair of stretched rectangles clipped against their bitmaps.
struct TStretchClipRec {
  TRect DestBounds;                      // input: the destination bitmap's rectangle
  TRect SourceBounds;                    // input: the source bitmap's rectangle
  TRect DestRect;                        // input: where the source rectangle is drawn
  TRect SourceRect;                      // input: the part of the source to draw
  TRect ClippedDest;                     // output: the part of DestRect that can be drawn
  TRect ClippedSource;                   // output: the part of the source that lands there
  bool Scaled = false;                   // output: the input rectangles differ in size
  int32_t ScaleX = 0, ScaleY = 0;        // 16.16 destination / source
  int32_t InvScaleX = 0, InvScaleY = 0;  // 16.16 source / destination
};

// Fills the outputs; false when nothing can be drawn.
bool ClipStretchRects(TStretchClipRec& Rec);
// False when A or B is empty or they do not overlap; else R is the overlap.
bool IntersectNonEmptyRect(TRect& R, const TRect& A, const TRect& B);
