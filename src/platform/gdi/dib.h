#pragma once
// Device-independent bitmaps in the platform's memory layout: rows padded to
// 4 bytes, B,G,R byte order, bottom-up or top-down, a colour table for 1, 4
// and 8 bits per pixel and bit-field masks for 16 bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/colors.h"
#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/pixel_buffer.h"

struct RGBQUAD {
  uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
  friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

inline RGBQUAD RGBQuadOf(COLORREF c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
inline COLORREF ColorOfQuad(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

namespace vn {

// Bits per pixel of a format (15 for pf15bit, 0 for pfDevice/pfCustom) and back.
int BitCountOf(TPixelFormat format);
TPixelFormat PixelFormatOf(int bitCount);
bool ValidBitCount(int bitCount);

// Colour tables the layer hands out.
std::vector<RGBQUAD> MonoColorTable();   // black, white
std::vector<RGBQUAD> Vga16ColorTable();  // the 16 stock colours
std::vector<RGBQUAD> GreyColorTable();   // 256 greys

// Nearest entry of a table: an exact match, else the smallest squared distance
// (the first of equals). -1 for an empty table.
int NearestIndex(const std::vector<RGBQUAD>& table, COLORREF color);

class Dib {
 public:
  // The largest bitmap the layer makes: 20000 x 20000 pixels, at most 2 GiB of bits.
  static constexpr int kMaxSide = 20000;

  Dib() = default;
  // Zero-filled; bitCount 1, 4, 8, 15, 16, 24 or 32. Indexed formats get the
  // mono, 16-colour or grey table. Raises EInvalidGraphicOperation on a bad
  // size or depth.
  Dib(int width, int height, int bitCount, bool topDown = true);

  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BitCount() const { return FBitCount; }
  TPixelFormat PixelFormat() const { return PixelFormatOf(FBitCount); }
  bool TopDown() const { return FTopDown; }
  // Bytes per row, a multiple of 4.
  int Stride() const { return FStride; }
  static int StrideOf(int width, int bitCount);

  uint8_t* Bits() { return FBits.data(); }
  const uint8_t* Bits() const { return FBits.data(); }
  std::size_t ImageSize() const { return FBits.size(); }

  // Row y counted from the top of the picture, whatever the memory order.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;

  std::vector<RGBQUAD>& ColorTable() { return FColors; }
  const std::vector<RGBQUAD>& ColorTable() const { return FColors; }
  void SetColorTable(std::vector<RGBQUAD> Value);

  // 16-bit pixels: the bit-field masks (5-6-5 by default, 5-5-5 for 15 bits).
  uint32_t RedMask() const { return FMasks[0]; }
  uint32_t GreenMask() const { return FMasks[1]; }
  uint32_t BlueMask() const { return FMasks[2]; }
  void SetMasks(uint32_t red, uint32_t green, uint32_t blue);
  bool Is555() const { return FMasks[0] == 0x7C00 && FMasks[1] == 0x03E0 && FMasks[2] == 0x001F; }
  bool Is565() const { return FMasks[0] == 0xF800 && FMasks[1] == 0x07E0 && FMasks[2] == 0x001F; }

  // Raw pixel values (index or packed bits); x, y must be inside.
  uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t value);
  // Colour of a pixel / the pixel value that stands for a colour.
  COLORREF PixelColor(int x, int y) const { return ValueToColor(Pixel(x, y)); }
  COLORREF ValueToColor(uint32_t value) const;
  uint32_t ColorToValue(COLORREF color) const;
  // Mask of the bits a pixel value has.
  uint32_t ValueMask() const {
    return FBitCount >= 32 ? 0xFFFFFFFFu : (1u << (FBitCount == 15 ? 16 : FBitCount)) - 1;
  }

  void Fill(uint32_t value);
  // The same picture in another depth; an indexed target takes table (or the
  // default table of its depth) and each colour its nearest entry.
  Dib Converted(int bitCount, const std::vector<RGBQUAD>* table = nullptr) const;
  // Same pixels in the other memory order.
  void SetTopDown(bool Value);
  // A new size keeps the overlapping top-left pixels.
  void Resize(int width, int height);

  friend bool operator==(const Dib& a, const Dib& b);

 private:
  friend class DibRows;
  int FWidth = 0, FHeight = 0, FBitCount = 24, FStride = 0;
  bool FTopDown = true;
  PixelBuffer FBits;
  std::vector<RGBQUAD> FColors;
  uint32_t FMasks[3] = {0, 0, 0};
};

// A top-down picture whose rows arrive in order, as a decoder delivers them:
// memory is taken as rows are asked for, so data that end early cost only
// what they delivered.
class DibRows {
 public:
  // Expected: the bytes the caller's data will probably fill, taken at once
  // (at most the whole picture). Raises EInvalidGraphicOperation on a bad
  // size or depth.
  DibRows(int width, int height, int bitCount, std::size_t expected = 0);
  int Width() const { return FDib.Width(); }
  int Height() const { return FDib.Height(); }
  int Stride() const { return FDib.Stride(); }
  // Rows y .. y + count - 1, ready to be written. Rows asked for earlier may
  // have moved; their content stays.
  uint8_t* Rows(int y, int count);
  // The picture; rows never asked for are zero.
  Dib Finish();

 private:
  Dib FDib;
};

}  // namespace vn
