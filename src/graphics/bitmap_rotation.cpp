/*
 * Maps a rectangle of a bitmap onto a four-cornered shape by scan conversion, copying the nearest
 * source pixel without blending. RotateBitmap turns the corners of the wanted size and passes them
 * to MapBitmapToQuad; RotateGraphic does this for the picture and again for its mask. Source and
 * Dest must be different bitmaps, because Dest is resized and filled before the source rows are
 * read.
 */
#include "graphics/bitmap_rotation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/polygon_scan.h"
#include "graphics/transformer.h"
#include "platform/gdi/picture_budget.h"

namespace {

struct MapContext {
  std::vector<const uint8_t*> SourceRows;  // height + 1: the last row twice
  std::vector<uint8_t*> DestRows;
  int SourceWidth = 0, SourceHeight = 0;
};

// Fills one row of the shape, xRight included. Source coordinates run in 16.16 fixed point, and
// deltas holds their change per pixel.
template <int Bytes>
void Span(void* user, int y, int xLeft, const TScanVertex& deltas, const TScanVertex& start, int xRight) {
  const MapContext& c = *static_cast<const MapContext*>(user);
  const int64_t limit = int64_t(c.SourceWidth) << 16;
  int64_t u = int64_t(start.u * 65536), v = int64_t(start.v * 65536);
  const int64_t du = int64_t(deltas.u * 65536), dv = int64_t(deltas.v * 65536);
  // Only the start column is pulled inside here; the clamps in the loop deal with later drift.
  if (u < 0)
    u = 1;
  else if (u >= limit)
    u = limit - 1;
  uint8_t* out = c.DestRows[y] + std::size_t(xLeft) * Bytes;
  // Every pixel's column and row are kept inside the source, also where the
  // running coordinates drift past its edges.
  for (int x = xLeft; x <= xRight; ++x, u += du, v += dv, out += Bytes) {
    const int64_t col = std::clamp<int64_t>(u >> 16, 0, c.SourceWidth - 1);
    // The row may equal SourceHeight, which the doubled last row allows: with 10 rows, v = 10.0
    // reads row 9 again.
    const int64_t row = std::clamp<int64_t>(v >> 16, 0, c.SourceHeight);
    std::memcpy(out, c.SourceRows[row] + col * Bytes, Bytes);
  }
}

}  // namespace

void MapBitmapToQuad(TBitmap& Dest, TRect& Bounds, TPoint P0, TPoint P1, TPoint P2, TPoint P3,
                     const TBitmap& Source, const TRect& SrcRect, TColor BackColor) {
  const TPixelFormat format = Source.PixelFormat();
  int bytes;
  switch (format) {
    case pf8bit: bytes = 1; break;
    case pf15bit:
    case pf16bit: bytes = 2; break;
    case pf24bit: bytes = 3; break;
    case pf32bit: bytes = 4; break;
    // Other formats leave Dest and Bounds untouched.
    default: return;
  }
  const TPoint p[4] = {P0, P1, P2, P3};
  // Source corners in the order of P0 to P3: top left, top right, bottom right, bottom left.
  const TPoint uv[4] = {{SrcRect.Left, SrcRect.Top},
                        {SrcRect.Right, SrcRect.Top},
                        {SrcRect.Right, SrcRect.Bottom},
                        {SrcRect.Left, SrcRect.Bottom}};
  Bounds = {p[0].X, p[0].Y, p[0].X, p[0].Y};
  for (const TPoint& q : p) {
    Bounds.Left = std::min(Bounds.Left, q.X);
    Bounds.Top = std::min(Bounds.Top, q.Y);
    Bounds.Right = std::max(Bounds.Right, q.X);
    Bounds.Bottom = std::max(Bounds.Bottom, q.Y);
  }
  TScanVertex v[4];
  // Corners are shifted so that the bounding box starts at 0, 0. With Bounds.Left at -20, a corner
  // at x = -20 lands in column 0.
  for (int i = 0; i < 4; ++i)
    v[i] = {(long double)p[i].X - Bounds.Left, (long double)p[i].Y - Bounds.Top, (long double)uv[i].X,
            (long double)uv[i].Y, 0};

  Dest.SetPixelFormat(format);
  Dest.SetPalette(Source.Palette());
  const int w = Bounds.Right - Bounds.Left, h = Bounds.Bottom - Bounds.Top;
  // A picture made here keeps to the budget of every other picture.
  if (w > 0 && h > 0) vn::CheckPictureBudget(w, h);
  Dest.SetSize(w, h);
  // Filled before the test for an empty source, so that case still gives a plain background
  // picture.
  if (!Dest.Empty()) {
    HBITMAP image = Dest.Handle();
    image->Fill(image->ColorToValue(ColorToRGB(BackColor)));
  }
  if (Source.Empty() || Dest.Empty()) return;

  MapContext c;
  c.SourceWidth = Source.Width();
  c.SourceHeight = Source.Height();
  const vn::Dib& src = Source.Image();
  for (int y = 0; y < c.SourceHeight; ++y) c.SourceRows.push_back(src.ScanLine(y));
  c.SourceRows.push_back(c.SourceRows.back());
  for (int y = 0; y < h; ++y) c.DestRows.push_back(Dest.ScanLine(y));
  c.DestRows.push_back(c.DestRows.back());
  // Indexed by bytes per pixel, so entry 0 is never used.
  static constexpr TSpanProc spans[5] = {nullptr, Span<1>, Span<2>, Span<3>, Span<4>};
  ScanConvexPolygon(v, 3, smU | smV, &c, spans[bytes], {0, 0, w - 1, h - 1});
}

void RotateBitmap(const TBitmap& Source, TBitmap& Dest, int Angle, TPoint Size, TColor BackColor) {
  TRotator r;
  r.SetAngle(Angle);
  TPoint p[4] = {{0, 0}, {Size.X, 0}, {Size.X, Size.Y}, {0, Size.Y}};
  // Turned corners may have negative coordinates; MapBitmapToQuad shifts them back, and the offset
  // in bounds is dropped.
  for (TPoint& q : p) r.TransformPoint(q);
  TRect bounds;
  MapBitmapToQuad(Dest, bounds, p[0], p[1], p[2], p[3], Source, {0, 0, Source.Width(), Source.Height()},
                  BackColor);
}

void RotateGraphic(TSafetyBitmap& Source, TSafetyBitmap& Dest, int Angle, TPoint Size) {
  RotateBitmap(Source, Dest, Angle, Size, clWhite);
  // An opaque source needs no mask, and the corners around the turned picture simply stay white.
  if (!Source.Transparent()) return;
  vn::Dib mask;
  Source.GetMask(mask);
  TBitmap flat, turned;
  // Converted to 24 bits because MapBitmapToQuad does nothing for formats below 8 bits. The same
  // angle and size keep the mask aligned with the picture, and the white fill makes the uncovered
  // corners transparent.
  flat.SetHandle(std::make_shared<vn::Dib>(mask.Converted(24)));
  RotateBitmap(flat, turned, Angle, Size, clWhite);  // white: transparent
  Dest.SetTransparent(true);
  Dest.SetMask(turned.Image());
}
