#include "graphics/palettes.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/little_endian.h"

namespace {

bool SameColor(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace

HPALETTE GetDefaultPalette() {
  // There is no palette resource in the program; the halftone colours serve.
  static const HPALETTE palette = [] {
    HPALETTE p = CopyHalftonePalette();
    MergeSystemPalette(p, false, 256);
    return p;
  }();
  return palette;
}

HPALETTE GetGrayPalette() {
  static const HPALETTE palette = [] {
    std::vector<PALETTEENTRY> e(256);
    for (int i = 0; i < 256; ++i) e[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return CreatePalette(e);
  }();
  return palette;
}

HPALETTE ReadPaletteStream(TStream& Stream) {
  uint8_t header[20];
  if (Stream.Read(header, 20) != 20) return nullptr;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "PAL data", 8) != 0) return nullptr;
  const uint32_t size = vn::LoadLE32(header + 16);
  if (size < 4 || size > 4 + 256 * 4) return nullptr;
  uint8_t data[4 + 256 * 4];
  if (Stream.Read(data, int32_t(size)) != int32_t(size)) return nullptr;
  const unsigned count = vn::LoadLE16(data + 2);
  // The entry count must fit in the chunk.
  if (4 + 4 * count > size) return nullptr;
  std::vector<PALETTEENTRY> entries(count);
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = data + 4 + 4 * i;
    entries[i] = {e[0], e[1], e[2], e[3]};
  }
  return CreatePalette(entries);
}

HPALETTE CopyHalftonePalette() {
  // A 6 x 6 x 6 colour cube and a ramp of the greys between its levels.
  std::vector<PALETTEENTRY> e;
  e.reserve(256);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) e.push_back({uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), 0});
  for (int v = 6; e.size() < 256; v += 6)
    if (v % 51 != 0) e.push_back({uint8_t(v), uint8_t(v), uint8_t(v), 0});
  return CreatePalette(e);
}

void MergeSystemPalette(HPALETTE& Palette, bool TwoColorBase, int Count) {
  if (!Palette) return;
  Count = std::clamp(Count, 0, 65535);
  std::vector<PALETTEENTRY> base;
  if (TwoColorBase)
    base = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  else
    base = GetStockPalette(DEFAULT_PALETTE)->Entries;
  std::vector<PALETTEENTRY> list = base;
  const size_t baseCount = base.size();
  auto known = [&](const PALETTEENTRY& e) {
    return std::any_of(list.begin(), list.end(), [&](const PALETTEENTRY& x) { return SameColor(x, e); });
  };
  for (const PALETTEENTRY& e : Palette->Entries) {
    if (list.size() >= size_t(Count)) break;
    if (!known(e)) list.push_back({e.peRed, e.peGreen, e.peBlue, 0});
  }
  for (uint32_t n = 1; list.size() < size_t(Count) && n < 0x1000000; ++n) {
    // (0, 0, 1), (0, 0, 2) ... and on into green once blue runs out.
    const PALETTEENTRY f{uint8_t(n >> 16), uint8_t(n >> 8 & 0xFF), uint8_t(n & 0xFF), 0};
    if (!known(f)) list.push_back(f);
  }
  const size_t half = baseCount / 2;
  std::vector<PALETTEENTRY> result;
  result.reserve(list.size());
  result.insert(result.end(), base.begin(), base.begin() + half);
  result.insert(result.end(), list.begin() + baseCount, list.end());
  result.insert(result.end(), base.begin() + half, base.end());
  if (result.size() > size_t(Count)) {
    // Fewer entries than base colours: keep what fits of the base.
    result.assign(base.begin(), base.begin() + std::min(baseCount, size_t(Count)));
  }
  Palette = CreatePalette(result);
}

int GetPaletteRGBQuads(const HPALETTE& Palette, RGBQUAD* Quads) {
  if (!Palette) return 0;
  const int n = std::min<int>(int(Palette->Entries.size()), 256);
  for (int i = 0; i < n; ++i) {
    const PALETTEENTRY& e = Palette->Entries[i];
    Quads[i] = {e.peBlue, e.peGreen, e.peRed, 0};
  }
  return n;
}

HPALETTE CreatePaletteFromRGBQuads(const RGBQUAD* Quads, int Count) {
  std::vector<PALETTEENTRY> e;
  for (int i = 0; i < std::max(Count, 0); ++i)
    e.push_back({Quads[i].rgbRed, Quads[i].rgbGreen, Quads[i].rgbBlue, 0});
  return CreatePalette(e);
}
