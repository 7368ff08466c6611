// Raster operations: brush fills of regions and blits between contexts with
// the ternary codes, nearest-neighbour stretching and the mono <-> colour rules.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>
#include <unordered_map>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib_qt.h"
#include "platform/gdi/raster_ops.h"

namespace vn {

namespace {
// The code is a truth table whose bit index is pattern*4 + source*2 + dest. The pattern matters
// when the upper four answers differ from the lower four: 0xF0 compares 15 with 0 and uses it,
// 0xCC compares 12 with 12 and does not.
bool UsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
// Compares the table entries that differ in the source bit alone, two places apart. For 0xCC that
// is 0x33 against 0x00, so the source counts; for 0xF0 both sides are 0x30.
bool UsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
// The same test on neighbouring entries, one place apart: 0x55 gives 0x00 against 0x55 and reads
// the destination, 0xCC gives 0x44 twice and does not.
bool UsesDest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }
}  // namespace

namespace {
// Bytes compared at spread-out places: pictures that differ mostly differ there.
std::size_t SampleHash(const Dib& dib) {
  // The step is rounded down, so a large picture gives between 1024 and 2047 samples: 3000 bytes
  // make a step of 2 and 1500 samples. Smaller pictures are hashed whole.
  constexpr std::size_t kSamples = 1024;
  const std::size_t size = dib.ImageSize();
  std::size_t h = std::hash<std::size_t>()(size);
  const uint8_t* bits = dib.Bits();
  const std::size_t step = std::max<std::size_t>(1, size / kSamples);
  for (std::size_t i = 0; i < size; i += step) h = h * 1099511628211u ^ bits[i];
  return h;
}

// Decides whether two pictures are the same after SampleHash has matched, since pictures differing
// between the sampled bytes share a hash. The sizes are compared ahead of each memcmp because its
// length comes from a alone.
bool SameBits(const Dib& a, const Dib& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.BitCount() == b.BitCount() &&
         a.TopDown() == b.TopDown() && a.Stride() == b.Stride() && a.RedMask() == b.RedMask() &&
         a.GreenMask() == b.GreenMask() && a.BlueMask() == b.BlueMask() && a.ImageSize() == b.ImageSize() &&
         a.ColorTable().size() == b.ColorTable().size() &&
         // Empty tables and pictures may have no storage to point at.
         (a.ColorTable().empty() || std::memcmp(a.ColorTable().data(), b.ColorTable().data(),
                                                a.ColorTable().size() * sizeof(RGBQUAD)) == 0) &&
         (a.ImageSize() == 0 || std::memcmp(a.Bits(), b.Bits(), a.ImageSize()) == 0);
}

// The part of a picture a device without pixels gets. The same picture drawn
// again (by every label of a sheet) hands the device the image it had
// before, so that a PDF keeps one copy of it, and is not converted again.
QImage DeviceImage(const Dib& dib, const QRect& part, bool mirrorX, bool mirrorY) {
  // Source is held by value next to the finished image, so a later picture is compared with the
  // pixels that were converted, not with a bitmap the caller may have changed or freed since.
  struct Entry {
    std::size_t Hash;
    Dib Source;
    QRect Part;
    bool MirrorX, MirrorY;
    QImage Image;
  };
  constexpr std::size_t kEntries = 16;
  // Both copies of every entry together: bands of a whole sheet pass through
  // here too. A picture of a 64 MB image still shares.
  constexpr std::size_t kCacheBytes = 192u << 20, kLargest = 128u << 20;
  // The list runs from most to least recently used, and held is the sum of cost over its entries.
  // Both belong to one thread, so no lock is needed and threads do not share images.
  thread_local std::vector<Entry> recent;
  thread_local std::size_t held = 0;
  auto cost = [](const Entry& e) { return e.Source.ImageSize() + std::size_t(e.Image.sizeInBytes()); };
  const std::size_t hash = SampleHash(dib);
  for (std::size_t k = 0; k < recent.size(); ++k) {
    const Entry& seen = recent[k];
    // The cheap fields are tested first so that the full comparison of the pixels runs just for a
    // likely match.
    if (seen.Hash == hash && seen.Part == part && seen.MirrorX == mirrorX && seen.MirrorY == mirrorY &&
        SameBits(seen.Source, dib)) {
      // Moves entry k to the front and shifts those before it back by one: A B C with k = 2
      // becomes C A B. The reference seen then names another entry, which is why the result is
      // taken from front().
      std::rotate(recent.begin(), recent.begin() + std::ptrdiff_t(k), recent.begin() + std::ptrdiff_t(k) + 1);
      return recent.front().Image;
    }
  }
  QImage image = DibToImage(dib);
  // Skipping the copy for a whole picture saves duplicating its pixels. Cropping comes before
  // mirroring because part is counted in the unmirrored picture.
  if (part != image.rect()) image = image.copy(part);
  if (mirrorX || mirrorY) image = image.mirrored(mirrorX, mirrorY);
  // An image too large to keep is returned without entering the list, where it would push out most
  // of the others. As kLargest is below kCacheBytes, an entry that does get in survives the
  // trimming loop below.
  if (dib.ImageSize() + std::size_t(image.sizeInBytes()) > kLargest) return image;
  recent.insert(recent.begin(), Entry{hash, dib, part, mirrorX, mirrorY, image});
  held += cost(recent.front());
  while (recent.size() > kEntries || held > kCacheBytes) {
    // The cost has to be taken off while the entry still exists; the other order would subtract
    // the cost of its neighbour and let held drift.
    held -= cost(recent.back());
    recent.pop_back();
  }
  return image;
}
}  // namespace

// Maps each rectangle by itself and joins the results. ToDeviceRect normalises, so a mapping that
// flips an axis still yields proper rectangles.
Region ToDeviceRegion(HDC dc, const Region& logical) {
  std::vector<TRect> rects;
  for (const TRect& r : logical.Rects()) rects.push_back(dc->ToDeviceRect(r));
  return Region::FromRects(rects);
}

namespace {
// Writes the value v into the pixels left to right - 1 of a row. Depths other than 8 and 24 are
// written as four bytes, so callers must pass 8, 24 or 32, with right not below left.
void FillRow(uint8_t* row, int bits, int left, int right, uint32_t v) {
  if (bits == 8) {
    std::memset(row + left, int(v), std::size_t(right - left));
  } else if (bits == 24) {
    // The first pixel below is written without a loop test, so an empty span has to leave here.
    if (right <= left) return;
    uint8_t* p = row + 3 * left;
    const std::size_t n = std::size_t(right - left) * 3;
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    // The rest is copied from what is filled already, twice as much each time.
    for (std::size_t done = 3; done < n;) {
      // No more than what is already filled is copied, so the two ranges of the memcpy do not
      // overlap. Ten pixels are 30 bytes and grow 3, 6, 12, 24, 30.
      const std::size_t k = std::min(done, n - done);
      std::memcpy(p + done, p, k);
      done += k;
    }
  } else {
    for (uint8_t* p = row + 4 * left; p < row + 4 * right; p += 4) std::memcpy(p, &v, 4);
  }
}
}  // namespace

// Widens a pen mode to a ternary code that ignores the source. Mode - 1 (modes run 1 to 16) is a
// four-entry table indexed by pen*2 + dest, and each entry is repeated for both source values.
// R2_COPYPEN: 12 becomes 0xF0; R2_XORPEN: 6 becomes 0x5A.
uint8_t Rop3OfRop2(int mode) {
  const int t = mode - 1;
  uint8_t code = 0;
  for (int i = 0; i < 8; ++i) code |= uint8_t(((t >> (((i >> 2) & 1) * 2 + (i & 1))) & 1) << i);
  return code;
}

// The common end of the region fills: device is in device pixels, and rop combines the brush with
// what is there. Having nothing to paint counts as success. With transparentGaps, pixels for which
// the brush has no colour stay as they are.
bool PaintRegion(HDC dc, const Region& device, const HBRUSH& brush, uint8_t rop, bool transparentGaps) {
  if (!dc) return false;
  // The recorder gets the region before clipping, together with the context whose state holds the
  // clip. The comma operator turns the void call into a true result.
  if (auto* rec = dc->Recorder()) return rec->Paint(*dc, device, brush, rop), true;
  Region area;
  // Cutting to the visible region first is what lets the loops below index rows and columns
  // without checking them against the bitmap's size.
  CombineRgn(area, device, dc->VisibleRegion(), RGN_AND);
  if (area.IsEmpty()) return true;
  const DcState& st = dc->State();
  if (Dib* dib = dc->GetDevice().Raster()) {
    const BrushSampler sampler(*dib, brush, st, !transparentGaps);
    // Codes that ignore the pattern go on without a brush; InvertRect and InvertRgn rely on this
    // when they pass a null one.
    if (UsesPattern(rop) && sampler.Empty()) return true;  // a null brush paints nothing
    const uint32_t mask = dib->ValueMask();
    const int bits = dib->BitCount();
    // If neither the destination nor the position affects the result, a single value serves the
    // whole region. Depths outside 8, 24 and 32 take the pixel loop below.
    if (!UsesDest(rop) && (sampler.Solid() || !UsesPattern(rop)) && (bits == 8 || bits == 24 || bits == 32)) {
      uint32_t p = 0;
      sampler.At(0, 0, p);
      // There is no source in a fill, so its bits count as 0 here and in the loop below. Rop3
      // works on 32 bits, and the mask cuts the result to what a pixel of this bitmap holds.
      const uint32_t v = Rop3(rop, p, 0, 0) & mask;
      // One value for every pixel: the first row of each part filled, the others copied from it.
      const std::size_t bpp = std::size_t(bits / 8);
      for (const TRect& r : area.Rects()) {
        if (r.Top >= r.Bottom) continue;
        const uint8_t* first = dib->ScanLine(r.Top) + std::size_t(r.Left) * bpp;
        FillRow(dib->ScanLine(r.Top), bits, r.Left, r.Right, v);
        for (int y = r.Top + 1; y < r.Bottom; ++y)
          std::memcpy(dib->ScanLine(y) + std::size_t(r.Left) * bpp, first, std::size_t(r.Width()) * bpp);
      }
      return true;
    }
    for (const TRect& r : area.Rects())
      for (int y = r.Top; y < r.Bottom; ++y) {
        uint8_t* row = dib->ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x) {
          uint32_t p = 0;
          // The sampler is asked first in either case because the call also fills p; the flag then
          // decides whether a gap is skipped or painted.
          if (!sampler.At(x, y, p) && transparentGaps) continue;
          const uint32_t d = UsesDest(rop) ? RowPixel(row, bits, x) : 0;
          SetRowPixel(row, bits, x, Rop3(rop, p, 0, d) & mask);
        }
      }
    return true;
  }
  if (QPainter* painter = dc->GetDevice().Painter()) {
    if (!brush || brush->Style == BS_NULL) return true;
    painter->save();
    painter->setClipRegion(area.Q());
    // A painter gets a plain colour, with no reading back of what lies below: black for code 0x00,
    // white for 0xFF, the brush colour for the others. Inversions pass no brush and so have
    // already returned above without drawing.
    const COLORREF c = rop == 0x00 ? 0 : rop == 0xFF ? 0xFFFFFF : brush->Color;
    for (const TRect& r : area.Rects())
      painter->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()),
                        QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    painter->restore();
  }
  return true;
}

namespace {

// Where the source pixels come from and how they turn into destination values.
struct Source {
  // Borrowed, not owned. It is null when the source context's device has no pixels, which Blit
  // refuses for codes that use the source.
  const Dib* Bits = nullptr;
  bool MonoByDcColors = true;   // a 1-bit source draws in the text/background colours
  COLORREF BkColor = 0xFFFFFF;  // a colour source turns mono by equality with it
};

// Turns a source pixel value into a destination one. The constructor picks the cheapest way that
// fits the two bitmaps, so the per-pixel call is mostly a table or cache lookup. It keeps
// references to both bitmaps, which must outlive it, and needs a source that is not null.
class ValueConverter {
 public:
  ValueConverter(const Dib& dest, const Source& src, const DcState& destState) : FDest(dest), FSrc(*src.Bits) {
    const int sb = FSrc.BitCount(), db = dest.BitCount();
    // The order of the tests matters: mono to mono must be caught first, or the later branches
    // would run its bits through the background or text colours.
    if (sb == 1 && db == 1)
      FKind = Raw;
    else if (db == 1) {
      FKind = ToMono;
      // The high byte is dropped because the comparison is with a plain colour. Pixels equal to
      // the source's background become 1 and the rest 0.
      FBk = src.BkColor & 0xFFFFFF;
    } else if (sb == 1 && src.MonoByDcColors) {
      FKind = Lut;
      // A 0 bit takes the text colour and a 1 bit the background, both from the destination
      // context. This is the same sense as ToMono, where 1 stands for background.
      FLut = {DeviceValue(dest, destState.TextColor), DeviceValue(dest, destState.BkColor)};
    } else if ((sb == 24 || sb == 32) && (db == 24 || db == 32))
      FKind = Raw24;
    else if (sb == db && sb <= 8 && FSrc.ColorTable() == dest.ColorTable())
      FKind = Raw;
    else if (sb <= 8) {
      FKind = Lut;
      // With at most 256 possible values, converting each of them once up front costs less than a
      // colour search per pixel.
      for (uint32_t v = 0; v < (1u << sb); ++v) FLut.push_back(dest.ColorToValue(FSrc.ValueToColor(v)));
    } else
      FKind = Cached;
  }
  uint32_t operator()(uint32_t v) {
    switch (FKind) {
      case Raw: return v;
      case Raw24: return v & 0xFFFFFF;
      case Lut: return v < FLut.size() ? FLut[v] : 0;
      case ToMono: return FSrc.ValueToColor(v) == FBk ? 1 : 0;
      default: {
        auto it = FCache.find(v);
        // The search for a matching destination value runs once per distinct source value and is
        // remembered for the rest of the blit.
        if (it == FCache.end()) it = FCache.emplace(v, FDest.ColorToValue(FSrc.ValueToColor(v))).first;
        return it->second;
      }
    }
  }

 private:
  enum { Raw, Raw24, Lut, ToMono, Cached } FKind = Cached;
  const Dib& FDest;
  const Dib& FSrc;
  COLORREF FBk = 0;
  std::vector<uint32_t> FLut;
  std::unordered_map<uint32_t, uint32_t> FCache;
};

// Index into a span of n source pixels for destination step u of m (centre
// sampling); a negative n walks backwards from its origin.
inline int64_t Sample(int64_t origin, int64_t n, int64_t m, int64_t u) {
  // Takes the source pixel under the centre of step u. Two pixels spread over four steps give 0,
  // 0, 1, 1; four squeezed into two give 1, 3. For u from 0 to m - 1 the index stays inside the
  // span. With origin 4 and n = -4 over four steps the result is 3, 2, 1, 0. m must be positive.
  const int64_t k = ((2 * u + 1) * std::llabs(n)) / (2 * m);
  return n > 0 ? origin + k : origin - 1 - k;
}

// Colour bytes of the source columns (sample per destination pixel) into
// the row from x on; a 32-bit destination's fourth byte becomes 0.
template <int SB, int DB>
void CopyColourBytes(uint8_t* out, const uint8_t* row, const int64_t* cols, std::size_t n, int64_t srcW) {
  for (std::size_t i = 0; i < n; ++i, out += DB) {
    // The columns must already lie inside the source row; the overload below trims them before
    // calling.
    const uint8_t* in = row + cols[i] * SB;
    if constexpr (SB == 3 && DB == 3) {
      // Four bytes where both rows hold them, the fourth overwritten by the
      // next pixel.
      if (i + 1 < n && cols[i] + 1 < srcW)
        std::memcpy(out, in, 4);
      else
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
    } else if constexpr (DB == 4) {
      // Three bytes are read, not four, so the last pixel of a 24-bit row is not read past its
      // end, and v starting at 0 supplies the empty fourth byte.
      uint32_t v = 0;
      std::memcpy(&v, in, 3);
      std::memcpy(out, &v, 4);
    } else {
      out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
  }
}

// Cuts off the samples that fall outside the source, then picks the loop for the two depths.
// Destination pixels belonging to the cut samples are left alone; if no sample is inside, n is 0
// and nothing is written.
void CopyColourBytes(uint8_t* row, int db, const uint8_t* srow, int sb, int x, const std::vector<int64_t>& columns,
                     int64_t srcW) {
  // The samples run one way, so those inside the source are one stretch.
  std::size_t from = 0, to = columns.size();
  while (from < to && (columns[from] < 0 || columns[from] >= srcW)) ++from;
  while (to > from && (columns[to - 1] < 0 || columns[to - 1] >= srcW)) --to;
  // The output start moves along with the trimmed samples: if the first two columns are left of
  // the source, writing begins at pixel x + 2.
  uint8_t* out = row + std::size_t(x + int64_t(from)) * db;
  const int64_t* cols = columns.data() + from;
  const std::size_t n = to - from;
  if (sb == 3 && db == 3)
    CopyColourBytes<3, 3>(out, srow, cols, n, srcW);
  else if (sb == 4 && db == 4)
    CopyColourBytes<4, 4>(out, srow, cols, n, srcW);
  else if (sb == 3)
    CopyColourBytes<3, 4>(out, srow, cols, n, srcW);
  else
    CopyColourBytes<4, 3>(out, srow, cols, n, srcW);
}

// A ternary operation along a row of equal 24- or 32-bit pixels under one
// pattern value. It works bit by bit, so eight bytes go at once; a 32-bit
// source's fourth byte is no colour and counts as 0.
template <class Op>
void RopRow(uint8_t* out, const uint8_t* in, std::size_t pixels, int bpp, uint32_t pattern, Op op) {
  // 24 bytes are the shortest run that holds both whole 3-byte pixels (8) and whole 8-byte words
  // (3), so the three pattern words repeat without shifting against the pixels.
  if (bpp == 3) {
    uint8_t pb[24];
    for (int i = 0; i < 24; ++i) pb[i] = uint8_t(pattern >> (8 * (i % 3)));
    uint64_t pw[3];
    std::memcpy(pw, pb, sizeof pw);
    const std::size_t n = pixels * 3;
    std::size_t i = 0;
    for (; i + 24 <= n; i += 24)
      for (int k = 0; k < 3; ++k) {
        uint64_t sv, dv;
        // memcpy is used for loading and storing because a row position need not be aligned for a
        // 64-bit access.
        std::memcpy(&sv, in + i + 8 * k, 8);
        std::memcpy(&dv, out + i + 8 * k, 8);
        const uint64_t r = op(pw[k], sv, dv);
        std::memcpy(out + i + 8 * k, &r, 8);
      }
    // Up to seven pixels remain. i is a multiple of 24 at this point, so i % 3 still selects the
    // right colour byte, and the cast drops the high bits that an inverting operation sets.
    for (; i < n; ++i) out[i] = uint8_t(op(uint64_t(pb[i % 3]), uint64_t(in[i]), uint64_t(out[i])));
    return;
  }
  // The pattern is doubled to cover two pixels per word. The colour mask clears the fourth byte of
  // the source pixels alone; the destination's takes part as it is.
  const uint64_t pw = uint64_t(pattern) | uint64_t(pattern) << 32, colour = 0x00FFFFFF00FFFFFFull;
  std::size_t x = 0;
  for (; x + 2 <= pixels; x += 2) {
    uint64_t sv, dv;
    std::memcpy(&sv, in + 4 * x, 8);
    std::memcpy(&dv, out + 4 * x, 8);
    const uint64_t r = op(pw, sv & colour, dv);
    std::memcpy(out + 4 * x, &r, 8);
  }
  // An odd pixel count leaves one pixel, done with the same masking.
  if (x < pixels) {
    uint32_t sv, dv;
    std::memcpy(&sv, in + 4 * x, 4);
    std::memcpy(&dv, out + 4 * x, 4);
    const uint32_t r = uint32_t(op(uint64_t(pattern), uint64_t(sv & 0xFFFFFF), uint64_t(dv)));
    std::memcpy(out + 4 * x, &r, 4);
  }
}

// Gives the frequent codes an expression of their own, so their inner loop is a few word
// operations. The remaining codes are worked out from the truth table at a higher cost per word.
void RopRow(uint8_t code, uint8_t* out, const uint8_t* in, std::size_t pixels, int bpp, uint32_t pattern) {
  using W = uint64_t;
  switch (code) {
    case 0x88: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W d) { return s & d; });
    case 0xEE: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W d) { return s | d; });
    case 0x66: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W d) { return s ^ d; });
    case 0x33: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W) { return ~s; });
    case 0xBB: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W d) { return ~s | d; });
    case 0x44: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W d) { return s & ~d; });
    case 0x11: return RopRow(out, in, pixels, bpp, pattern, [](W, W s, W d) { return ~(s | d); });
    case 0xC0: return RopRow(out, in, pixels, bpp, pattern, [](W p, W s, W) { return p & s; });
    // Where a source bit is 1 the pattern comes through, elsewhere the destination stays: a mono
    // picture can act as a stencil for the brush.
    case 0xE2: return RopRow(out, in, pixels, bpp, pattern, [](W p, W s, W d) { return ((p ^ d) & s) ^ d; });
    default:
      // Joins one term for each 1 in the table, with index bits 4, 2 and 1 standing for pattern,
      // source and destination. 0xFB lacks just entry 2 (pattern 0, source 1, dest 0), so it comes
      // out as p | ~s | d.
      return RopRow(out, in, pixels, bpp, pattern, [code](W p, W s, W d) {
        W r = 0;
        for (int i = 0; i < 8; ++i)
          if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        return r;
      });
  }
}

// Does the blit on pixels. Blit has already made dw and dh positive and cut area to the surface;
// sw and sh may be negative for mirroring. Each row takes the fastest route that fits: repeat,
// byte move, copy, row operation, or pixel by pixel. Destination pixels whose sample lies outside
// the source are skipped.
bool BlitRaster(Dib* dibp, const Region& area, const DcState& st, const Source& src, int64_t dx, int64_t dy,
                int64_t dw, int64_t dh, int64_t sx, int64_t sy, int64_t sw, int64_t sh, uint8_t rop) {
  Dib* dib = dibp;
  const BrushSampler sampler(*dib, st.Brush, st, true);
  std::optional<ValueConverter> convert;
  // Built on demand because a code without a source may come with no source bitmap at all.
  if (UsesSource(rop)) convert.emplace(*dib, src, st);
  const uint32_t mask = dib->ValueMask();
  const int bits = dib->BitCount(), srcBits = src.Bits ? src.Bits->BitCount() : 0;
  const int srcW = src.Bits ? src.Bits->Width() : 0, srcH = src.Bits ? src.Bits->Height() : 0;
  const bool source = UsesSource(rop), pattern = UsesPattern(rop), dest = UsesDest(rop);
  // A plain copy between equal 24- or 32-bit rows moves bytes.
  const bool plain = rop == 0xCC && sw == dw && sh == dh && bits == srcBits && (bits == 24 || bits == 32);
  // A stretched copy moves each pixel's value, between 24- and 32-bit rows its colour bytes.
  const bool copy = rop == 0xCC && source;
  const bool bytes = (bits == 24 || bits == 32) && (srcBits == 24 || srcBits == 32);
  // Unstretched rows of another bitmap of the same 24- or 32-bit depth under
  // one pattern value take the operation row by row.
  uint32_t rowPattern = 0;
  // Just the widths have to agree, since each destination row looks up its own source row; a blit
  // stretched in height alone still qualifies.
  const bool rows = source && !copy && sw == dw && bits == srcBits && (bits == 24 || bits == 32) &&
                    src.Bits != dib && (!pattern || sampler.Empty() || sampler.Solid());
  if (rows && pattern) sampler.At(0, 0, rowPattern);
  std::vector<int64_t> columns;
  for (const TRect& r : area.Rects()) {
    // The horizontal samples are the same for every row, so they are worked out once per
    // rectangle.
    columns.resize(std::size_t(r.Width()));
    for (int x = r.Left; x < r.Right; ++x)
      columns[std::size_t(x - r.Left)] = source ? Sample(sx, sw, dw, x - dx) : 0;
    // An enlarged copy repeats rows: the row made from the same source row
    // before is copied again.
    const uint8_t* made = nullptr;
    // The remembered row starts afresh for each rectangle because it was filled across that
    // rectangle's columns alone. -1 cannot match, as rows outside the source are skipped before
    // the comparison.
    int64_t madeFrom = -1;
    for (int y = r.Top; y < r.Bottom; ++y) {
      const int64_t syy = source ? Sample(sy, sh, dh, y - dy) : 0;
      if (source && (syy < 0 || syy >= srcH)) continue;
      uint8_t* row = dib->ScanLine(y);
      // Depths below 8 are left out because neighbouring pixels share a byte there, and a byte
      // copy could touch pixels beside the rectangle.
      if (copy && bits >= 8 && made && syy == madeFrom) {
        const std::size_t bpp = std::size_t(bits + 7) / 8;
        std::memcpy(row + std::size_t(r.Left) * bpp, made + std::size_t(r.Left) * bpp,
                    std::size_t(r.Width()) * bpp);
        continue;
      }
      if (copy) made = row, madeFrom = syy;
      const uint8_t* srow = source ? src.Bits->ScanLine(int(syy)) : nullptr;
      if (plain) {
        // Without stretching or mirroring the columns are consecutive, so the ends describe the
        // whole run. Columns -2 to 7 over a source 5 wide give 0 to 5, and writing starts two
        // pixels in from the left.
        const int64_t from = std::max<int64_t>(columns.front(), 0),
                      to = std::min<int64_t>(columns.back() + 1, srcW);
        if (from < to) {
          const int bpp = bits / 8;
          std::memmove(row + (r.Left + (from - columns.front())) * bpp, srow + from * bpp,
                       std::size_t(to - from) * bpp);
        }
        continue;
      }
      if (copy) {
        // The source's values as they are: no brush, no destination.
        if (bytes) {
          CopyColourBytes(row, bits / 8, srow, srcBits / 8, r.Left, columns, srcW);
        } else {
          for (int x = r.Left; x < r.Right; ++x) {
            const int64_t sxx = columns[std::size_t(x - r.Left)];
            if (sxx >= 0 && sxx < srcW)
              SetRowPixel(row, bits, x, (*convert)(RowPixel(srow, srcBits, int(sxx))) & mask);
          }
        }
        continue;
      }
      if (rows) {
        const int64_t from = std::max<int64_t>(columns.front(), 0),
                      to = std::min<int64_t>(columns.back() + 1, srcW);
        const int bpp = bits / 8;
        if (from < to)
          RopRow(rop, row + (r.Left + (from - columns.front())) * bpp, srow + from * bpp, std::size_t(to - from),
                 bpp, rowPattern);
        continue;
      }
      // The general route, for operations that are stretched, change depth or use a brush of
      // several colours. The destination is read just before it is overwritten.
      for (int x = r.Left; x < r.Right; ++x) {
        uint32_t s = 0, p = 0;
        if (source) {
          const int64_t sxx = columns[std::size_t(x - r.Left)];
          if (sxx < 0 || sxx >= srcW) continue;
          s = (*convert)(RowPixel(srow, srcBits, int(sxx)));
        }
        if (pattern) sampler.At(x, y, p);
        const uint32_t d = dest ? RowPixel(row, bits, x) : 0;
        SetRowPixel(row, bits, x, Rop3(rop, p, s, d) & mask);
      }
    }
  }
  return true;
}

// dest device rect: origin (dx, dy), signed size (dw, dh); source: origin, signed size.
bool Blit(HDC dc, int64_t dx, int64_t dy, int64_t dw, int64_t dh, const Source& src, int64_t sx, int64_t sy,
          int64_t sw, int64_t sh, uint32_t rop32) {
  const uint8_t rop = uint8_t(rop32 >> 16);
  if (dw == 0 || dh == 0) return true;
  // A source without pixels, such as the screen's context, fails here if the code needs it. Codes
  // like BLACKNESS carry on without one.
  if (UsesSource(rop) && (!src.Bits || sw == 0 || sh == 0)) return false;
  // A mirrored pair walks the source backwards.
  if (dw < 0) {
    // Both spans are turned round together, which keeps the pairing of pixels. dx 10, dw -4 with
    // sx 0, sw 4 becomes dx 6, dw 4 with sx 4, sw -4, and Sample then yields columns 3, 2, 1, 0.
    // If both were negative, both end up positive and nothing is mirrored.
    dx += dw;
    dw = -dw;
    sx += sw;
    sw = -sw;
  }
  if (dh < 0) {
    dy += dh;
    dh = -dh;
    sy += sh;
    sh = -sh;
  }
  // The sums are formed in 64 bits and clamped to fit a TRect. dx, dy, dw and dh themselves stay
  // unclamped, because sampling counts from the true edge.
  const TRect target{int(std::max<int64_t>(dx, INT32_MIN)), int(std::max<int64_t>(dy, INT32_MIN)),
                     int(std::min<int64_t>(dx + dw, INT32_MAX)), int(std::min<int64_t>(dy + dh, INT32_MAX))};
  Region area;
  CombineRgn(area, Region(target), dc->VisibleRegion(), RGN_AND);
  if (area.IsEmpty()) return true;
  const DcState& st = dc->State();
  if (Dib* dib = dc->GetDevice().Raster()) {
    // A blit within one bitmap reads the pixels as they were before it.
    std::optional<Dib> before;
    Source from = src;
    // The copy is made just when the code reads the source, and before is declared outside the
    // branch so that the copy lives until BlitRaster is done.
    if (UsesSource(rop) && src.Bits == dib) from.Bits = &before.emplace(*dib);
    return BlitRaster(dib, area, st, from, dx, dy, dw, dh, sx, sy, sw, sh, rop);
  }
  if (QPainter* painter = dc->GetDevice().Painter()) {
    // Devices without pixels take copies only.
    if (!UsesSource(rop)) return PaintRegion(dc, Region(target), st.Brush, rop);
    if (rop != 0xCC) return false;
    // Finds the low corner of a span that may run backwards: sx 4 with sw -4 gives 0. The
    // direction goes to DeviceImage as the mirror flags instead.
    int64_t l = std::min(sx, sx + sw), t = std::min(sy, sy + sh);
    const QImage image =
        DeviceImage(*src.Bits, QRect(int(l), int(t), int(std::llabs(sw)), int(std::llabs(sh))), sw < 0, sh < 0);
    painter->save();
    painter->setClipRegion(area.Q());
    // The whole part is scaled into the whole destination and the painter's clip hides the rest;
    // cutting the image to the clip instead would change the scale.
    painter->drawImage(QRect(int(dx), int(dy), int(dw), int(dh)), image);
    painter->restore();
    return true;
  }
  return true;
}

}  // namespace

}  // namespace vn

using vn::Region;

int FillRect(HDC dc, const TRect& rect, const HBRUSH& brush) {
  if (!dc) return 0;
  return vn::PaintRegion(dc, Region(dc->ToDeviceRect(rect)), brush, 0xF0);
}

// Paints the ring between the rectangle and the same one shrunk by one logical unit per side. The
// shrinking comes before the mapping, so at three device pixels per unit the frame is three pixels
// thick.
int FrameRect(HDC dc, const TRect& rect, const HBRUSH& brush) {
  if (!dc) return 0;
  const TRect outer = dc->ToDeviceRect(rect);
  TRect inner = rect;
  InflateRect(inner, -1, -1);
  Region frame;
  CombineRgn(frame, Region(outer), Region(dc->ToDeviceRect(inner)), RGN_DIFF);
  return vn::PaintRegion(dc, frame, brush, 0xF0);
}

// 0x55 flips the destination and ignores the pattern, so no brush is needed and a second call
// restores the pixels.
bool InvertRect(HDC dc, const TRect& rect) {
  return dc && vn::PaintRegion(dc, Region(dc->ToDeviceRect(rect)), nullptr, 0x55);
}
// The region is in logical units, unlike clip regions, and is therefore mapped before painting.
bool FillRgn(HDC dc, const Region& rgn, const HBRUSH& brush) {
  return dc && vn::PaintRegion(dc, vn::ToDeviceRegion(dc, rgn), brush, 0xF0);
}
bool PaintRgn(HDC dc, const Region& rgn) { return dc && FillRgn(dc, rgn, dc->State().Brush); }
bool InvertRgn(HDC dc, const Region& rgn) {
  return dc && vn::PaintRegion(dc, vn::ToDeviceRegion(dc, rgn), nullptr, 0x55);
}

// A negative width or height is accepted, since ToDeviceRect puts the corners in order.
bool PatBlt(HDC dc, int x, int y, int width, int height, uint32_t rop) {
  if (!dc) return false;
  return vn::PaintRegion(dc, Region(dc->ToDeviceRect({x, y, x + width, y + height})), dc->State().Brush,
                         uint8_t(rop >> 16));
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                uint32_t rop) {
  if (!dest) return false;
  if (auto* rec = dest->Recorder()) {
    const TRect d{x, y, x + width, y + height};
    if (const vn::Dib* bits = source ? source->GetDevice().Raster() : nullptr) {
      // The recorder takes source pixels, so the source corners are mapped here while the
      // destination stays logical. With a negative size the corners arrive in reverse order, which
      // carries the mirroring.
      const TPoint a = source->ToDevice({sx, sy}), b = source->ToDevice({sx + sw, sy + sh});
      rec->Bits(*dest, d, *bits, {a.X, a.Y, b.X, b.Y}, rop);
    } else {
      // With no source pixels to keep, the call is recorded as a brush operation with the same
      // code.
      rec->Paint(*dest, Region(dest->ToDeviceRect(d)), dest->State().Brush, uint8_t(rop >> 16));
    }
    return true;
  }
  // Both corners are mapped rather than the size, so blits that share a logical edge also share
  // the rounded device edge. The signed differences passed on to Blit express mirroring.
  const TPoint d0 = dest->ToDevice({x, y}), d1 = dest->ToDevice({x + width, y + height});
  vn::Source src;
  TPoint s0{}, s1{};
  if (source) {
    src.Bits = source->GetDevice().Raster();
    src.BkColor = source->State().BkColor;
    s0 = source->ToDevice({sx, sy});
    s1 = source->ToDevice({sx + sw, sy + sh});
  }
  return vn::Blit(dest, d0.X, d0.Y, int64_t(d1.X) - d0.X, int64_t(d1.Y) - d0.Y, src, s0.X, s0.Y,
                  int64_t(s1.X) - s0.X, int64_t(s1.Y) - s0.Y, rop);
}

// The source size is given in the source's logical units, so two contexts with different mappings
// still stretch.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, uint32_t rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const vn::Dib& bits, uint32_t rop) {
  if (!dest || bits.Empty()) return 0;
  if (auto* rec = dest->Recorder()) {
    // Converts to rows from the top. In a bottom-up bitmap 100 high, ySrc 10 with 20 rows starts
    // at row 70.
    const int top = bits.TopDown() ? ySrc : bits.Height() - ySrc - srcHeight;
    rec->Bits(*dest, {x, y, x + width, y + height}, bits, {xSrc, top, xSrc + srcWidth, top + srcHeight}, rop);
    return std::abs(srcHeight);
  }
  const TPoint d0 = dest->ToDevice({x, y}), d1 = dest->ToDevice({x + width, y + height});
  vn::Source src;
  src.Bits = &bits;
  src.MonoByDcColors = false;  // a bitmap in memory draws with its own colour table
  // There is no source context to ask, so the destination's background decides which colours turn
  // to 1 on a mono bitmap.
  src.BkColor = dest->State().BkColor;
  // Rows of a bottom-up bitmap count from its bottom.
  const int64_t top = bits.TopDown() ? ySrc : int64_t(bits.Height()) - ySrc - srcHeight;
  if (!vn::Blit(dest, d0.X, d0.Y, int64_t(d1.X) - d0.X, int64_t(d1.Y) - d0.Y, src, xSrc, top, srcWidth, srcHeight,
                rop))
    return 0;
  // The answer is the number of source rows asked for, whatever part of them the clip let through.
  return std::abs(srcHeight);
}

bool FrameRgn(HDC dc, const Region& rgn, const HBRUSH& brush, int width, int height) {
  if (!dc || width < 1 || height < 1) return false;
  // The frame is the region minus itself moved inwards from every side.
  Region inner = rgn;
  // A point stays in inner if it lies in all four shifted copies. For a span 0 to 10 and width 2,
  // the copies 2 to 12 and -2 to 8 leave 2 to 8, so the frame is 0 to 2 and 8 to 10. The work is
  // done in logical units and mapped at the end.
  for (const TPoint d : {TPoint{width, 0}, TPoint{-width, 0}, TPoint{0, height}, TPoint{0, -height}}) {
    Region moved = rgn;
    moved.Offset(d.X, d.Y);
    CombineRgn(inner, inner, moved, RGN_AND);
  }
  Region frame;
  CombineRgn(frame, rgn, inner, RGN_DIFF);
  return vn::PaintRegion(dc, vn::ToDeviceRegion(dc, frame), brush, 0xF0);
}

bool DrawEdge(HDC dc, TRect& rect, uint32_t edge, uint32_t flags) {
  if (!dc) return false;
  TRect r = rect;
  // Outer ring first, then the inner one: light top-left and dark bottom-right when raised.
  const struct {
    uint32_t raised, sunken;
    int raisedLight, raisedDark, sunkenLight, sunkenDark;
  } rings[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW,
                 COLOR_BTNHIGHLIGHT},
                {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW,
                 COLOR_3DLIGHT}};
  for (const auto& ring : rings) {
    // A ring that edge does not name takes up no room, and the next ring moves outwards.
    // EDGE_ETCHED, 6, is a sunken outer ring with a raised inner one.
    if (!(edge & (ring.raised | ring.sunken)) || IsRectEmpty(r)) continue;
    const bool raised = edge & ring.raised;
    const HBRUSH light = CreateSolidBrush(GetSysColor(raised ? ring.raisedLight : ring.sunkenLight));
    const HBRUSH dark = CreateSolidBrush(GetSysColor(raised ? ring.raisedDark : ring.sunkenDark));
    // The dark sides are painted after the light ones, so they win the top-right and bottom-left
    // corners that both cover.
    if (flags & BF_TOP) FillRect(dc, {r.Left, r.Top, r.Right, r.Top + 1}, light);
    if (flags & BF_LEFT) FillRect(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, light);
    if (flags & BF_BOTTOM) FillRect(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, dark);
    if (flags & BF_RIGHT) FillRect(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, dark);
    // Just the sides that were drawn move inwards. EDGE_RAISED with BF_RECT takes 0, 0, 20, 20 to
    // 2, 2, 18, 18, which is what the middle fills and BF_ADJUST hands back.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
  }
  if ((flags & BF_MIDDLE) && !IsRectEmpty(r)) FillRect(dc, r, CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  if (flags & BF_ADJUST) rect = r;
  return true;
}

bool DrawFocusRect(HDC dc, const TRect& rect) {
  if (!dc) return false;
  // Working in device pixels keeps the dots one pixel in size under any mapping.
  const TRect d = dc->ToDeviceRect(rect);
  if (IsRectEmpty(d)) return true;
  std::vector<TRect> dots;
  auto dot = [&](int x, int y) {
    // The dots follow the parity of the device position, not of the rectangle's corner, so the
    // same rectangle gives the same dots each time and a second inversion cancels the first.
    if (((x + y) & 1) == 0) dots.push_back({x, y, x + 1, y + 1});
  };
  for (int x = d.Left; x < d.Right; ++x) {
    dot(x, d.Top);
    // In a frame one pixel high the bottom edge is the top edge, so it is not added twice; the
    // right edge is treated likewise below.
    if (d.Bottom - 1 > d.Top) dot(x, d.Bottom - 1);
  }
  // Starts and ends one pixel in because the horizontal edges have already covered the corners.
  for (int y = d.Top + 1; y < d.Bottom - 1; ++y) {
    dot(d.Left, y);
    if (d.Right - 1 > d.Left) dot(d.Right - 1, y);
  }
  return vn::PaintRegion(dc, Region::FromRects(dots), nullptr, 0x55);
}
