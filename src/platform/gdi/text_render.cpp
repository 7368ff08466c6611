/*
 * Paints vector outlines and runs of glyphs into a bitmap, blending by coverage at 24 and 32 bits
 * and by a half-coverage threshold otherwise. Outlines are gathered as figures in DeviceOutline,
 * turned into a Coverage box by Rasterise and blended by FillOutline. Text takes another path:
 * RenderTextRun splits the bytes into codes and pen positions, DrawGlyphRun obtains a mask for
 * each glyph, and BlendMask writes it, through BlendRow when antialiased. Both paths cut their
 * rectangles to the surface before they touch a row, since the pixel loops themselves check no
 * bounds.
 */
#include "platform/gdi/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>

#include "platform/gdi/glyph_cache.h"
#include "platform/rtl/mbcs.h"

namespace vn {

namespace {

// Coverage of a box of pixels, 0..255.
struct Coverage {
  TRect Box;
  // Rows follow each other without padding, Box.Width() bytes each, and start at 0 so that pixels
  // no span reaches stay uncovered. An empty or inverted box leaves this empty, which Rasterise
  // tests for.
  std::vector<uint8_t> Values;
  explicit Coverage(const TRect& box)
      : Box(box), Values(std::size_t(std::max(0, box.Width())) * std::max(0, box.Height()), 0) {}
  // y is a device row and must lie inside Box; nothing is checked here.
  uint8_t* Row(int y) { return Values.data() + std::size_t(y - Box.Top) * Box.Width(); }
};

// FreeType calls this with the spans of one row; user is the Coverage being filled.
void Spans(int y, int count, const FT_Span* spans, void* user) {
  auto* cov = static_cast<Coverage*>(user);
  // The outline is given with y growing downward, so row y is device row y.
  if (y < cov->Box.Top || y >= cov->Box.Bottom) return;
  uint8_t* row = cov->Row(y);
  for (int i = 0; i < count; ++i) {
    // Spans are cut to the box on both sides, so the index below never leaves the row.
    const int x0 = std::max<int>(spans[i].x, cov->Box.Left);
    const int x1 = std::min<int>(spans[i].x + spans[i].len, cov->Box.Right);
    for (int x = x0; x < x1; ++x) {
      uint8_t& c = row[x - cov->Box.Left];
      // Batches are rendered one after another into the same box, so the larger coverage wins: 100
      // over 180 stays 180, where a sum would overflow the byte.
      c = std::max<uint8_t>(c, spans[i].coverage);
    }
  }
}

// Pixels to FreeType's 26.6 fixed point: 1.5 becomes 96. The clamp to 2^30 in size keeps extreme
// coordinates inside 32 bits.
FT_Pos Fixed(double v) {
  const double f = std::round(v * 64);
  return FT_Pos(std::clamp(f, -1073741824.0, 1073741824.0));
}

// Rasterises the figures in parts of whole groups, small enough for
// FreeType's 16-bit counts and short cell rows (its rows are lists).
void Rasterise(const DeviceOutline& outline, Coverage& cov) {
  // A FreeType library object must not be used by two threads at once, so the lock is held over
  // the whole rendering.
  std::lock_guard<std::recursive_mutex> lock(FontLock());
  if (!FreeTypeLibrary() || cov.Values.empty()) return;
  const auto& figures = outline.Figures();
  // Group ends as rising figure indices: an end past the last figure or not above the one before
  // is ignored, and the figure count is added last so that figures after the final group are drawn
  // too.
  std::vector<std::size_t> ends;
  for (std::size_t e : outline.GroupEnds())
    if (e <= figures.size() && (ends.empty() || e > ends.back())) ends.push_back(e);
  if (ends.empty() || ends.back() != figures.size()) ends.push_back(figures.size());
  // next is the first figure not yet taken and group the group it belongs to; both only move
  // forward, and each pass of the loop renders one batch.
  std::size_t next = 0, group = 0;
  while (next < figures.size()) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    while (group < ends.size()) {
      std::size_t n = 0;
      for (std::size_t i = next; i < ends[group]; ++i) n += figures[i].Kinds.size();
      if (n > 30000) {  // no glyph has so many; left out
        next = ends[group++];
        continue;
      }
      // A group is never split, as its figures may cut holes in each other. Groups of 120, 70 and
      // 30 points give a batch of 190 and one of 30; a group above 200 points gets a batch of its
      // own.
      if (!points.empty() && points.size() + n > 200) break;
      for (; next < ends[group]; ++next) {
        const auto& f = figures[next];
        for (std::size_t i = 0; i < f.Kinds.size(); ++i) {
          points.push_back({Fixed(f.Points[2 * i]), Fixed(f.Points[2 * i + 1])});
          tags.push_back(f.Kinds[i] == 1   ? FT_CURVE_TAG_CUBIC
                         : f.Kinds[i] == 2 ? FT_CURVE_TAG_CONIC
                                           : FT_CURVE_TAG_ON);
        }
        // FreeType wants the index of each contour's last point, not a count, and closes the
        // contour itself.
        contours.push_back(short(points.size() - 1));
      }
      ++group;
    }
    // Reached when the remaining groups were all left out as too large; next is then at the end
    // and the loop stops.
    if (points.empty()) continue;
    FT_Outline o{};
    o.n_points = short(points.size());
    o.n_contours = short(contours.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = contours.data();
    // No even-odd flag, so the fill is by nonzero winding, the same rule ToPainterPath sets.
    o.flags = FT_OUTLINE_NONE;
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = Spans;
    params.user = &cov;
    // In direct mode the clip box is in whole pixels, unlike the points, which are in 64ths.
    params.clip_box = {cov.Box.Left, cov.Box.Top, cov.Box.Right, cov.Box.Bottom};
    FT_Outline_Render(FreeTypeLibrary(), &o, &params);
  }
}

// Blend rounded to the nearest value: a of 0 gives dst and 255 gives src exactly. With dst 0, src
// 255 and a 128 it is 32767 / 255, so 128.
uint8_t Mix(uint8_t dst, uint8_t src, unsigned a) { return uint8_t((dst * (255 - a) + src * a + 127) / 255); }

}  // namespace

// Starts a figure, closing one still open. Points holds x, y pairs and Kinds one entry per pair: 0
// on the curve, 1 a cubic control point, 2 a quadratic one. Both must grow together, since the
// readers index Points by twice the Kinds index.
void DeviceOutline::MoveTo(double x, double y) {
  if (FOpen) Close();
  FFigures.emplace_back();
  FFigures.back().Points = {x, y};
  FFigures.back().Kinds = {0};
  FOpen = true;
}

void DeviceOutline::LineTo(double x, double y) {
  // Without an open figure the target becomes the start as well, giving two equal points, enough
  // for Close to keep the figure.
  if (!FOpen) MoveTo(x, y);
  Figure& f = FFigures.back();
  f.Points.insert(f.Points.end(), {x, y});
  f.Kinds.push_back(0);
}

void DeviceOutline::BezierTo(double x1, double y1, double x2, double y2, double x, double y) {
  // With no current point the first control point serves as the start.
  if (!FOpen) MoveTo(x1, y1);
  Figure& f = FFigures.back();
  f.Points.insert(f.Points.end(), {x1, y1, x2, y2, x, y});
  f.Kinds.insert(f.Kinds.end(), {1, 1, 0});
}

void DeviceOutline::QuadTo(double x1, double y1, double x, double y) {
  if (!FOpen) MoveTo(x1, y1);
  Figure& f = FFigures.back();
  f.Points.insert(f.Points.end(), {x1, y1, x, y});
  f.Kinds.insert(f.Kinds.end(), {2, 0});
}

void DeviceOutline::Close() {
  if (!FOpen) return;
  FOpen = false;
  // A figure must end on the curve: a lone start point is dropped.
  if (FFigures.back().Kinds.size() < 2) FFigures.pop_back();
}

// The corners are joined in the order given, as x, y pairs, and the last side comes from closing
// the figure.
void DeviceOutline::AddQuad(const double (&xy)[8]) {
  MoveTo(xy[0], xy[1]);
  for (int i = 1; i < 4; ++i) LineTo(xy[2 * i], xy[2 * i + 1]);
  Close();
}

// Control points count too, so the box can be larger than the curve but not smaller. Right and
// bottom are exclusive and get one pixel more: x from 2.3 to 5.1 gives 2 and 7. No points give a
// default rectangle.
TRect DeviceOutline::Bounds() const {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const Figure& f : FFigures)
    for (std::size_t i = 0; i + 1 < f.Points.size(); i += 2) {
      x0 = std::min(x0, f.Points[i]);
      x1 = std::max(x1, f.Points[i]);
      y0 = std::min(y0, f.Points[i + 1]);
      y1 = std::max(y1, f.Points[i + 1]);
    }
  if (x0 > x1) return {};
  // Clamped before the conversion, as a double outside int's range has no defined result; 1e9
  // leaves room for the added 1.
  auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
  return {clampInt(std::floor(x0)), clampInt(std::floor(y0)), clampInt(std::ceil(x1)) + 1,
          clampInt(std::ceil(y1)) + 1};
}

QPainterPath DeviceOutline::ToPainterPath() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (const Figure& f : FFigures) {
    path.moveTo(f.Points[0], f.Points[1]);
    // Index 0 is the start point. Kinds 0, 2, 0 give one quadTo from points 1 and 2; a control
    // point without enough points after it is joined by a line.
    for (std::size_t i = 1; i < f.Kinds.size();) {
      if (f.Kinds[i] == 2 && i + 1 < f.Kinds.size()) {
        path.quadTo(f.Points[2 * i], f.Points[2 * i + 1], f.Points[2 * i + 2], f.Points[2 * i + 3]);
        i += 2;
      } else if (f.Kinds[i] == 1 && i + 2 < f.Kinds.size()) {
        path.cubicTo(f.Points[2 * i], f.Points[2 * i + 1], f.Points[2 * i + 2], f.Points[2 * i + 3],
                     f.Points[2 * i + 4], f.Points[2 * i + 5]);
        i += 3;
      } else {
        path.lineTo(f.Points[2 * i], f.Points[2 * i + 1]);
        ++i;
      }
    }
    path.closeSubpath();
  }
  return path;
}

void FillOutline(Dib& target, const DeviceOutline& outline, COLORREF color, bool antialias, const Region* clip) {
  if (outline.Empty() || target.Empty()) return;
  TRect box;
  const TRect surface{0, 0, target.Width(), target.Height()};
  const TRect limit = clip ? clip->Box() : surface;
  TRect area;
  // The box is the part of the outline inside both surface and clip, so coverage memory is bounded
  // by the surface however large the outline is.
  if (!IntersectRect(area, surface, limit) || !IntersectRect(box, area, outline.Bounds())) return;
  Coverage cov(box);
  Rasterise(outline, cov);
  const std::vector<TRect> rects = clip ? clip->Rects() : std::vector<TRect>{box};
  const int bpp = target.BitCount();
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const uint32_t value = target.ColorToValue(color);
  for (const TRect& cr : rects) {
    TRect part;
    if (!IntersectRect(part, cr, box)) continue;
    for (int y = part.Top; y < part.Bottom; ++y) {
      const uint8_t* c = cov.Row(y) + (part.Left - box.Left);
      uint8_t* row = target.ScanLine(y);
      for (int x = part.Left; x < part.Right; ++x, ++c) {
        unsigned a = *c;
        // Other depths can't be mixed byte by byte, so there, as without antialiasing, a pixel is
        // either set or left.
        if (!antialias || (bpp != 24 && bpp != 32)) a = a >= 128 ? 255 : 0;
        if (a == 0) continue;
        if (bpp == 24 || bpp == 32) {
          uint8_t* p = row + std::size_t(x) * (bpp / 8);
          p[0] = Mix(p[0], b, a);
          p[1] = Mix(p[1], g, a);
          p[2] = Mix(p[2], r, a);
        } else {
          target.SetPixel(x, y, value);
        }
      }
    }
  }
}

namespace {

// Colour over n pixels of Step bytes by their coverage, as Mix does per
// byte; runs of eight uncovered pixels are passed over at once, a fourth
// byte is kept.
template <int Step>
void BlendRow(uint8_t* p, const uint8_t* cov, int n, COLORREF color) {
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes: (d * (255 - a) + s * a + 128),
  // plus itself shifted down by 8, shifted down by 8 is Mix's quotient. A
  // 24-bit step also carries the next four bytes through unchanged (their
  // coverage 0), so it stops two pixels short of the end.
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
  const uint32_t bgr = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
  const __m128i colour4 = _mm_set1_epi32(int(bgr)), fourth = _mm_set1_epi32(int(0xFF000000u));
  const __m128i colour3 = _mm_set_epi8(0, 0, 0, 0, char(r), char(g), char(b), char(r), char(g), char(b), char(r),
                                       char(g), char(b), char(r), char(g), char(b));
  auto mix = [&](__m128i d, __m128i s, __m128i a) {
    const __m128i t =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), _mm_mullo_epi16(s, a)), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  // Pixels that must remain for one 16-byte load and store: 4 at 4 bytes, 6 (18 bytes) at 3 bytes.
  // With n 10 and Step 3, pixels 0 to 7 go by fours and 8 and 9 singly.
  constexpr int kReach = Step == 4 ? 4 : 6;
#endif
  for (int i = 0; i < n;) {
    if (i + 8 <= n) {
      uint64_t eight;
      std::memcpy(&eight, cov + i, 8);
      if (eight == 0) {
        i += 8;
        continue;
      }
    }
#if defined(__SSE2__)
    if (i + kReach <= n) {
      uint32_t four;
      std::memcpy(&four, cov + i, 4);
      if (four != 0) {
        uint8_t* q = p + std::size_t(i) * Step;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i a, s;
        if constexpr (Step == 4) {
          const __m128i c = _mm_cvtsi32_si128(int(four));
          // Repeats each coverage byte four times, once for each byte of its pixel.
          a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(c, c), _mm_unpacklo_epi8(c, c));
          // The source's fourth byte is the destination's own, so mixing returns it unchanged at
          // whatever coverage.
          s = _mm_or_si128(_mm_and_si128(d, fourth), colour4);
        } else {
          const uint64_t c0 = cov[i], c1 = cov[i + 1], c2 = cov[i + 2], c3 = cov[i + 3];
          // Each coverage is repeated three times across the two halves; the third pixel straddles
          // them, with two bytes in lo and one in hi. The top four bytes of hi stay 0.
          const uint64_t lo = c0 * 0x010101u | c1 * 0x010101u << 24 | c2 * 0x0101u << 48;
          const uint64_t hi = c2 | c3 * 0x010101u << 8;
          a = _mm_set_epi64x(int64_t(hi), int64_t(lo));
          s = _mm_or_si128(colour3, _mm_and_si128(d, _mm_set_epi32(-1, 0, 0, 0)));
        }
        const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(a, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(lo, hi));
      }
      i += 4;
      continue;
    }
#endif
    const int end = std::min(n, i + 8);
    for (; i < end; ++i) {
      const unsigned a = cov[i];
      if (a == 0) continue;
      uint8_t* q = p + std::size_t(i) * Step;
      q[0] = Mix(q[0], b, a), q[1] = Mix(q[1], g, a), q[2] = Mix(q[2], r, a);
    }
  }
}

// Blends colour into the pixels of a picture's box moved by (dx, dy);
// without anti-aliasing, or in other depths, pixels at least half covered
// take the colour.
void BlendMask(Dib& target, const GlyphMask& mask, int64_t dx, int64_t dy, COLORREF color, bool antialias,
               const std::vector<TRect>& clip) {
  // Edges are added in 64 bits, as a box edge plus a large shift could overflow an int. Clip
  // rectangles must lie inside the target and not overlap, or partly covered pixels would be
  // blended twice.
  const int64_t left = mask.Box.Left + dx, top = mask.Box.Top + dy;
  const int64_t right = mask.Box.Right + dx, bottom = mask.Box.Bottom + dy;
  const int bpp = target.BitCount();
  const uint32_t value = target.ColorToValue(color);
  for (const TRect& c : clip) {
    const int x0 = int(std::max<int64_t>(left, c.Left)), x1 = int(std::min<int64_t>(right, c.Right));
    const int y0 = int(std::max<int64_t>(top, c.Top)), y1 = int(std::min<int64_t>(bottom, c.Bottom));
    for (int y = y0; y < y1; ++y) {
      // Back from device to mask coordinates: with the mask's left edge at 9 and the clip starting
      // at 12, the first three coverage bytes are skipped.
      const uint8_t* cov = mask.Row(int(y - dy)) + (x0 - left);
      uint8_t* row = target.ScanLine(y);
      if (bpp == 32 || bpp == 24) {
        const int step = bpp / 8;
        uint8_t* p = row + std::size_t(x0) * step;
        if (!antialias) {
          for (int x = x0; x < x1; ++x, ++cov, p += step)
            if (*cov >= 128) p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
        } else if (step == 4) {
          BlendRow<4>(p, cov, x1 - x0, color);
        } else {
          BlendRow<3>(p, cov, x1 - x0, color);
        }
      } else {
        for (int x = x0; x < x1; ++x, ++cov)
          if (*cov >= 128) target.SetPixel(x, y, value);
      }
    }
  }
}

}  // namespace

// codes and pens run in parallel, count entries each. frameToDevice only places the pens, which
// lie on the baseline at y 0; it does not reach the glyph shapes, so any turn or scale of these
// has to be in font already.
void DrawGlyphRun(Dib& target, const RealizedFont& font, const uint32_t* codes, const double* pens,
                  std::size_t count, const Affine& frameToDevice, COLORREF color, bool antialias,
                  const std::vector<TRect>& clip) {
  if (clip.empty() || target.Empty()) return;
  TRect bounds = clip.front();
  for (const TRect& c : clip) UnionRect(bounds, bounds, c);
  for (std::size_t k = 0; k < count; ++k) {
    double x, y;
    frameToDevice.Apply(pens[k], 0, x, y);
    const GlyphOrigin origin = QuantiseGlyphOrigin(x, y);
    // The cached picture depends only on the fractional part of the origin, so one mask serves
    // many places and is moved by whole pixels.
    if (auto mask = CachedGlyph(font, codes[k], origin.FractionX(), origin.FractionY())) {
      if (!mask->Empty()) BlendMask(target, *mask, origin.PixelX(), origin.PixelY(), color, antialias, clip);
    } else {
      // With no cached picture the glyph is rasterised at its full origin, limited to the clip's
      // bounds; it is already in device coordinates, hence the zero shift.
      const GlyphMask fresh = RasteriseGlyph(font, codes[k], origin, bounds);
      if (!fresh.Empty()) BlendMask(target, fresh, 0, 0, color, antialias, clip);
    }
  }
}

void RenderTextRun(Dib& target, const RealizedFont& font, const char* text, int length,
                   const Affine& frameToDevice, COLORREF color, bool antialias, const Region* clip, double extra) {
  std::vector<uint32_t> codes;
  std::vector<double> pens;
  double pen = 0;
  for (int i = 0; i < length;) {
    const int n = int(SjisCharLen(text, std::size_t(length), std::size_t(i)));
    // A double-byte character becomes lead * 256 + trail: bytes 0x82 0xA0 give 0x82A0. The casts
    // stop a signed char from extending its sign.
    const uint32_t code = n == 2 ? (uint32_t(uint8_t(text[i])) << 8) | uint8_t(text[i + 1]) : uint8_t(text[i]);
    codes.push_back(code);
    pens.push_back(pen);
    // extra is added per character, not per byte: advances of 8 and 16 with extra 2 put the pens
    // at 0 and 10, and a third at 28.
    pen += font.Advance(code) + extra;
    i += n;
  }
  const TRect surface{0, 0, target.Width(), target.Height()};
  // Cutting to the surface here is what lets BlendMask write rows unchecked. If nothing remains,
  // DrawGlyphRun returns at once.
  std::vector<TRect> rects;
  for (const TRect& r : clip ? clip->Rects() : std::vector<TRect>{surface})
    if (TRect part; IntersectRect(part, r, surface)) rects.push_back(part);
  DrawGlyphRun(target, font, codes.data(), pens.data(), codes.size(), frameToDevice, color, antialias, rects);
}

}  // namespace vn
