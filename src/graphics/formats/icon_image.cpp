// Icon files: a directory of images, each a DIB of twice its height (the
// colours, then the AND mask) or a whole PNG file.
#include <algorithm>
#include <cstring>

#include "graphics/formats/png_image.h"
#include "graphics/formats/stored_pictures.h"
#include "platform/gdi/dc.h"
#include "platform/rtl/little_endian.h"
#include "platform/rtl/streams.h"

namespace {

using vn::LoadLE16;
using vn::LoadLE32;

constexpr int kMaxIconSide = 1024;

[[noreturn]] void Bad() { throw EInvalidGraphic("Invalid icon"); }

struct TIconEntry {
  int Width, Height, Bits;
  uint32_t Size, Offset;
};

// Reads a directory entry; false, with E untouched, when the index or the data do not reach that
// far. Entry 2 lies at bytes 38 to 53, so 54 bytes are needed.
bool EntryAt(const std::vector<uint8_t>& Data, int Index, TIconEntry& E) {
  if (Data.size() < 6) return false;
  const int count = LoadLE16(&Data[4]);
  if (Index < 0 || Index >= count || Data.size() < size_t(6 + 16 * (Index + 1))) return false;
  const uint8_t* e = &Data[size_t(6 + 16 * Index)];
  // A side of 256 does not fit in a byte and is stored as 0.
  E.Width = e[0] ? e[0] : 256;
  E.Height = e[1] ? e[1] : 256;
  E.Bits = LoadLE16(e + 6);
  // Without a bit count the number of colours gives the depth: 16 colours give 4. BestImage uses
  // it to break ties.
  if (E.Bits == 0 && e[2]) E.Bits = e[2] <= 2 ? 1 : e[2] <= 16 ? 4 : 8;
  E.Size = LoadLE32(e + 8);
  E.Offset = LoadLE32(e + 12);
  return true;
}

int Stride(int Width, int Bits) { return int(((int64_t(Width) * Bits + 31) / 32) * 4); }

void DecodeDib(const uint8_t* p, size_t n, vn::Dib& Colors, vn::Dib& Mask) {
  if (n < 40) Bad();
  const uint32_t header = LoadLE32(p);
  const int32_t w = int32_t(LoadLE32(p + 4)), h2 = int32_t(LoadLE32(p + 8));
  const int bits = LoadLE16(p + 14);
  const uint32_t compression = LoadLE32(p + 16), used = LoadLE32(p + 32);
  // A header longer than the data would make n - at wrap round below.
  if (header < 40 || header > n || compression != 0) Bad();
  if (w <= 0 || w > kMaxIconSide || h2 <= 0 || h2 > 2 * kMaxIconSide || h2 % 2 != 0) Bad();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Bad();
  const int h = h2 / 2;
  size_t at = header;
  std::vector<uint32_t> table;
  if (bits <= 8) {
    const uint32_t entries = used ? used : (1u << bits);
    // Checked before the first entry is read; 0 in used means a full table, 16 entries for 4 bits.
    if (entries > 256u || uint64_t(entries) * 4 > n - at) Bad();
    for (uint32_t i = 0; i < entries; ++i, at += 4)
      table.push_back(uint32_t(p[at + 2]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at]) << 16);
  }
  const size_t xorStride = size_t(Stride(w, bits)), andStride = size_t(Stride(w, 1));
  // A 32 x 32 image of 32 bits needs 32 * 128 colour bytes and 32 * 4 mask bytes, 4224 in all.
  const uint64_t need = uint64_t(xorStride) * h + uint64_t(andStride) * h;
  // Some writers leave the mask out of 32-bit images: their alpha stands instead.
  const bool hasMask = need <= n - at;
  if (!hasMask && (bits != 32 || uint64_t(xorStride) * h > n - at)) Bad();
  Colors = vn::Dib(w, h, 24);
  Mask = vn::Dib(w, h, 1);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = p + at + size_t(h - 1 - y) * xorStride;
    for (int x = 0; x < w; ++x) {
      COLORREF c = 0;
      switch (bits) {
        case 1: c = table.size() > 1 ? table[(row[x / 8] >> (7 - x % 8)) & 1] : 0; break;
        case 4: {
          const size_t i = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
          // An index past a short table is drawn black.
          c = i < table.size() ? table[i] : 0;
          break;
        }
        case 8: c = row[x] < table.size() ? table[row[x]] : 0; break;
        case 24: c = RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
        case 32:
          c = RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
          // One alpha byte other than 0 makes alpha decide the mask; if all are 0 the AND mask,
          // where there is one, is used.
          if (row[x * 4 + 3] != 0) anyAlpha = true;
          break;
      }
      Colors.SetPixel(x, y, Colors.ColorToValue(c));
    }
  }
  const uint8_t* mask = p + at + xorStride * size_t(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool clear = false;
      // Without a mask the image has 32 bits, as checked above, so this branch is taken and mask
      // is not read. Alpha below 128 counts as transparent, 1 in Mask.
      if (bits == 32 && (anyAlpha || !hasMask))
        clear = p[at + size_t(h - 1 - y) * xorStride + size_t(x) * 4 + 3] < 128;
      else
        clear = (mask[size_t(h - 1 - y) * andStride + size_t(x / 8)] >> (7 - x % 8)) & 1;
      Mask.SetPixel(x, y, clear ? 1 : 0);
    }
}

void DecodePng(const uint8_t* p, size_t n, vn::Dib& Colors, vn::Dib& Mask) {
  TMemoryStream s;
  s.WriteBuffer(p, int32_t(n));
  s.SetPosition(0);
  bool alpha = false;
  vn::Dib png = vn::graphics::ReadPNG(s, alpha);
  if (png.Width() > kMaxIconSide || png.Height() > kMaxIconSide) Bad();
  Colors = png.Converted(24);
  Mask = vn::Dib(png.Width(), png.Height(), 1);
  if (!alpha) return;
  for (int y = 0; y < png.Height(); ++y)
    for (int x = 0; x < png.Width(); ++x) Mask.SetPixel(x, y, (png.Pixel(x, y) >> 24) < 128 ? 1 : 0);
}

}  // namespace

void TIcon::Assign(const TPersistent* Source) {
  // Forgotten before the data change, so that the next Draw decodes the new icon even if its image
  // has the same index.
  FCachedIndex = -1;
  TRawDataGraphic::Assign(Source);
}

void TIcon::LoadFromStream(TStream& Stream) {
  FCachedIndex = -1;
  TRawDataGraphic::LoadFromStream(Stream);
}

// The count as the directory states it; entries may be missing, which is why BestImage stops at
// the first one EntryAt refuses.
int TIcon::ImageCount() const { return Data().size() >= 6 ? LoadLE16(&Data()[4]) : 0; }

TSize TIcon::ImageSize(int Index) const {
  TIconEntry e{};
  return EntryAt(Data(), Index, e) ? TSize{e.Width, e.Height} : TSize{0, 0};
}

// Picks the smallest image that covers W x H, or the largest if none does; equal areas go to the
// greater depth, then to the earlier entry. From 16, 32 and 48 pixels, a request for 24 gets 32
// and one for 64 gets 48.
int TIcon::BestImage(int W, int H) const {
  int best = -1;
  TIconEntry b{};
  for (int i = 0; i < ImageCount(); ++i) {
    TIconEntry e{};
    if (!EntryAt(Data(), i, e)) break;
    if (best < 0) {
      best = i, b = e;
      continue;
    }
    const bool fits = e.Width >= W && e.Height >= H, bFits = b.Width >= W && b.Height >= H;
    const int64_t area = int64_t(e.Width) * e.Height, bArea = int64_t(b.Width) * b.Height;
    bool better;
    if (fits != bFits)
      better = fits;
    else if (area != bArea)
      better = fits ? area < bArea : area > bArea;
    else
      better = e.Bits > b.Bits;
    if (better) best = i, b = e;
  }
  return best;
}

void TIcon::DecodeImage(int Index, vn::Dib& Colors, vn::Dib& Mask) const {
  TIconEntry e{};
  if (!EntryAt(Data(), Index, e)) Bad();
  const std::vector<uint8_t>& d = Data();
  // Written as a subtraction so that Offset plus Size cannot overflow; 8 bytes are needed for the
  // signature test below.
  if (e.Offset > d.size() || e.Size > d.size() - e.Offset || e.Size < 8) Bad();
  const uint8_t* p = d.data() + e.Offset;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(p, kPng, 8) == 0)
    DecodePng(p, e.Size, Colors, Mask);
  else
    DecodeDib(p, e.Size, Colors, Mask);
}

void TIcon::Draw(TCanvas& Canvas, const TRect& r) {
  if (Empty() || r.Width() == 0 || r.Height() == 0) return;
  const int index = BestImage(std::abs(r.Width()), std::abs(r.Height()));
  if (index < 0) return;
  if (index != FCachedIndex) {
    // Cleared first: if decoding throws, half-filled bitmaps are not taken for a finished cache.
    FCachedIndex = -1;
    DecodeImage(index, FCachedColors, FCachedMask);
    FCachedIndex = index;
  }
  // The mask clears the opaque places; the colours, black where the icon
  // is transparent, are merged in.
  vn::Dib picture = FCachedColors.Converted(32);
  // Hidden colours would otherwise be merged into the background by SRCPAINT.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (FCachedMask.Pixel(x, y)) picture.SetPixel(x, y, 0);
  HDC dc = Canvas.Handle();
  const int w = picture.Width(), h = picture.Height();
  // The mask goes first; after the colours it would blacken the opaque places again.
  StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), 0, 0, w, h, FCachedMask, SRCAND);
  StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), 0, 0, w, h, picture, SRCPAINT);
}
