#include "platform/gdi/dib.h"

#include "platform/gdi/pixel_rows.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vn {

int BitCountOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
  }
}

TPixelFormat PixelFormatOf(int bitCount) {
  switch (bitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

bool ValidBitCount(int bitCount) { return PixelFormatOf(bitCount) != pfCustom; }

std::vector<RGBQUAD> MonoColorTable() { return {{0, 0, 0, 0}, {255, 255, 255, 0}}; }

std::vector<RGBQUAD> Vga16ColorTable() {
  static const COLORREF colors[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                                      RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  std::vector<RGBQUAD> t;
  for (COLORREF c : colors) t.push_back(RGBQuadOf(c));
  return t;
}

std::vector<RGBQUAD> GreyColorTable() {
  std::vector<RGBQUAD> t(256);
  for (int i = 0; i < 256; ++i) t[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  return t;
}

int NearestIndex(const std::vector<RGBQUAD>& table, COLORREF color) {
  int best = -1;
  long bestDist = 0;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  for (int i = 0; i < int(table.size()); ++i) {
    const long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < bestDist) {
      best = i;
      bestDist = d;
      if (d == 0) break;
    }
  }
  return best;
}

int Dib::StrideOf(int width, int bitCount) {
  const int64_t bits = int64_t(width) * (bitCount == 15 ? 16 : bitCount);
  return int(((bits + 31) >> 5) * 4);
}

Dib::Dib(int width, int height, int bitCount, bool topDown)
    : FWidth(width), FHeight(height), FBitCount(bitCount), FTopDown(topDown) {
  if (!ValidBitCount(bitCount)) throw EInvalidGraphicOperation("Invalid pixel format");
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    throw EInvalidGraphicOperation("Bitmap size out of range");
  FStride = StrideOf(width, bitCount);
  FBits = PixelBuffer(std::size_t(FStride) * std::size_t(height));
  if (bitCount == 1)
    FColors = MonoColorTable();
  else if (bitCount == 4)
    FColors = Vga16ColorTable();
  else if (bitCount == 8)
    FColors = GreyColorTable();
  if (bitCount == 15)
    SetMasks(0x7C00, 0x03E0, 0x001F);
  else if (bitCount == 16)
    SetMasks(0xF800, 0x07E0, 0x001F);
  else if (bitCount == 32)
    SetMasks(0xFF0000, 0xFF00, 0xFF);
}

uint8_t* Dib::ScanLine(int y) { return const_cast<uint8_t*>(static_cast<const Dib*>(this)->ScanLine(y)); }

const uint8_t* Dib::ScanLine(int y) const {
  if (y < 0 || y >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  const int row = FTopDown ? y : FHeight - 1 - y;
  return FBits.data() + std::size_t(row) * std::size_t(FStride);
}

void Dib::SetColorTable(std::vector<RGBQUAD> Value) {
  const std::size_t max = FBitCount <= 8 ? std::size_t(1) << FBitCount : 256;
  if (Value.size() > max) Value.resize(max);
  FColors = std::move(Value);
}

void Dib::SetMasks(uint32_t red, uint32_t green, uint32_t blue) {
  FMasks[0] = red;
  FMasks[1] = green;
  FMasks[2] = blue;
}

uint32_t Dib::Pixel(int x, int y) const { return RowPixel(ScanLine(y), FBitCount, x); }

void Dib::SetPixel(int x, int y, uint32_t value) { SetRowPixel(ScanLine(y), FBitCount, x, value); }

namespace {

// Where a bit-field mask starts and how many bits it holds (mask not 0).
void MaskPlace(uint32_t mask, int& shift, int& bits) {
  shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  bits = 0;
  while (((mask >> shift) >> bits) & 1) ++bits;
}

// A channel of a bit-field pixel scaled to 0..255.
uint8_t Channel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0, bits = 0;
  MaskPlace(mask, shift, bits);
  uint32_t v = (value & mask) >> shift;
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  // Replicate the high bits into the low ones, so full scale stays 255.
  uint32_t out = 0;
  int have = 0;
  while (have < 8) {
    out = (out << bits) | v;
    have += bits;
  }
  return uint8_t(out >> (have - 8));
}

uint32_t Pack(uint8_t c, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0, bits = 0;
  MaskPlace(mask, shift, bits);
  const uint32_t v = bits >= 8 ? uint32_t(c) << (bits - 8) : uint32_t(c) >> (8 - bits);
  return (v << shift) & mask;
}

}  // namespace

COLORREF Dib::ValueToColor(uint32_t value) const {
  switch (FBitCount) {
    case 1:
    case 4:
    case 8:
      // An index past the table reads as black, as the platform did.
      return value < FColors.size() ? ColorOfQuad(FColors[value]) : 0;
    case 15:
    case 16: return RGB(Channel(value, FMasks[0]), Channel(value, FMasks[1]), Channel(value, FMasks[2]));
    default: return RGB(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
  }
}

uint32_t Dib::ColorToValue(COLORREF color) const {
  switch (FBitCount) {
    case 1:
    case 4:
    case 8: {
      const int i = NearestIndex(FColors, color & 0xFFFFFF);
      return i < 0 ? 0 : uint32_t(i);
    }
    case 15:
    case 16:
      return Pack(GetRValue(color), FMasks[0]) | Pack(GetGValue(color), FMasks[1]) |
             Pack(GetBValue(color), FMasks[2]);
    default:
      return uint32_t(GetBValue(color)) | (uint32_t(GetGValue(color)) << 8) | (uint32_t(GetRValue(color)) << 16);
  }
}

void Dib::Fill(uint32_t value) {
  if (Empty()) return;
  // One row of pixels, copied to the others.
  uint8_t* first = FBits.data();
  for (int x = 0; x < FWidth; ++x) SetRowPixel(first, FBitCount, x, value);
  for (int y = 1; y < FHeight; ++y) std::memcpy(first + std::size_t(y) * FStride, first, std::size_t(FStride));
}

Dib Dib::Converted(int bitCount, const std::vector<RGBQUAD>* table) const {
  Dib out(FWidth, FHeight, bitCount, FTopDown);
  if (table && bitCount <= 8) out.SetColorTable(*table);
  if (bitCount == FBitCount &&
      (bitCount > 8 ? out.FMasks[0] == FMasks[0] && out.FMasks[1] == FMasks[1] && out.FMasks[2] == FMasks[2]
                    : out.FColors == FColors)) {
    out.FBits = FBits;
    return out;
  }
  std::unordered_map<uint32_t, uint32_t> cache;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const uint32_t v = Pixel(x, y);
      auto it = cache.find(v);
      if (it == cache.end()) it = cache.emplace(v, out.ColorToValue(ValueToColor(v))).first;
      out.SetPixel(x, y, it->second);
    }
  return out;
}

void Dib::SetTopDown(bool Value) {
  if (Value == FTopDown) return;
  PixelBuffer flipped(FBits.size());
  for (int r = 0; r < FHeight; ++r)
    std::memcpy(flipped.data() + std::size_t(r) * FStride, FBits.data() + std::size_t(FHeight - 1 - r) * FStride,
                FStride);
  FBits.swap(flipped);
  FTopDown = Value;
}

void Dib::Resize(int width, int height) {
  if (width == FWidth && height == FHeight) return;
  Dib out(width, height, FBitCount, FTopDown);
  out.FColors = FColors;
  std::copy(std::begin(FMasks), std::end(FMasks), out.FMasks);
  const int w = std::min(width, FWidth), h = std::min(height, FHeight);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, Pixel(x, y));
  *this = std::move(out);
}

DibRows::DibRows(int width, int height, int bitCount, std::size_t expected) : FDib(0, 0, bitCount, true) {
  if (width < 0 || height < 0 || width > Dib::kMaxSide || height > Dib::kMaxSide)
    throw EInvalidGraphicOperation("Bitmap size out of range");
  FDib.FWidth = width;
  FDib.FHeight = height;
  FDib.FStride = Dib::StrideOf(width, bitCount);
  FDib.FBits.Reserve(std::min(expected, std::size_t(FDib.FStride) * std::size_t(height)));
}

uint8_t* DibRows::Rows(int y, int count) {
  if (y < 0 || count < 0 || y + count > FDib.FHeight)
    throw EInvalidGraphicOperation("Scan line index out of range");
  const std::size_t stride = std::size_t(FDib.FStride);
  const std::size_t need = std::size_t(y + count) * stride;
  if (need > FDib.FBits.capacity()) {
    // Doubling keeps the number of moves small; never past the whole picture.
    const std::size_t all = std::size_t(FDib.FHeight) * stride;
    FDib.FBits.Reserve(std::min(all, std::max({need, FDib.FBits.capacity() * 2, 64 * stride})));
  }
  FDib.FBits.Grow(need, false);
  return FDib.FBits.data() + std::size_t(y) * stride;
}

Dib DibRows::Finish() {
  FDib.FBits.Grow(std::size_t(FDib.FHeight) * std::size_t(FDib.FStride));
  return std::move(FDib);
}

bool operator==(const Dib& a, const Dib& b) {
  if (a.FWidth != b.FWidth || a.FHeight != b.FHeight || a.FBitCount != b.FBitCount) return false;
  for (int y = 0; y < a.FHeight; ++y)
    for (int x = 0; x < a.FWidth; ++x)
      if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
  return true;
}

}  // namespace vn
