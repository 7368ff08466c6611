#pragma once
// Glyph pictures: the coverage of one character of a realised font (a face
// at a size and an angle) at an origin rounded to a quarter pixel, kept so
// that text drawn again (every label of a sheet, every repaint) is copied
// instead of rasterised. A picture from the cache and one rasterised afresh
// at the same origin hold the same coverage.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/types.h"

namespace vn {

// A glyph origin on the device in 1/64 pixel, on a quarter pixel.
struct GlyphOrigin {
  int64_t X = 0, Y = 0;
  int64_t PixelX() const { return X >> 6; }
  int64_t PixelY() const { return Y >> 6; }
  int FractionX() const { return int(X & 63); }
  int FractionY() const { return int(Y & 63); }
};
GlyphOrigin QuantiseGlyphOrigin(double x, double y);

// Coverage 0..255 of the pixels of Box, rows top to bottom; the box holds
// no row or column without ink.
struct GlyphMask {
  TRect Box;
  std::vector<uint8_t> Coverage;
  bool Empty() const { return Coverage.empty(); }
  const uint8_t* Row(int y) const { return Coverage.data() + std::size_t(y - Box.Top) * Box.Width(); }
};

// The character at an origin with that fraction of a pixel, its box relative
// to the origin's whole pixel: from the cache, rasterised on first use. Null
// when it is not kept: the cache is off, or the font is too large to keep.
std::shared_ptr<const GlyphMask> CachedGlyph(const RealizedFont& font, uint32_t code, int fractionX,
                                             int fractionY);
// The character rasterised at an origin, its box absolute and only as far
// as it lies inside limit.
GlyphMask RasteriseGlyph(const RealizedFont& font, uint32_t code, GlyphOrigin origin, const TRect& limit);

// On unless switched off; off rasterises every glyph afresh.
void SetGlyphCacheEnabled(bool on);
bool GlyphCacheEnabled();
// Bytes of coverage the cache holds.
std::size_t GlyphCacheBytes();

}  // namespace vn
