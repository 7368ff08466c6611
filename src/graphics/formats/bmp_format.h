#pragma once
// BMP files and packed DIBs: the file header, the core, info, V4 and V5
// headers, colour tables, bit-field masks and RLE data. Every header value
// of a file from outside is checked before anything is allocated.
#include <cstdint>

#include "platform/gdi/dib.h"
#include "platform/rtl/streams.h"

namespace vn::graphics {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// The fields of a BITMAPINFOHEADER (a core header is widened into one).
struct BmpInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 24;
  uint32_t biCompression = BI_RGB;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// Header computations: colours of a bit depth (1 -> 2, 4 -> 16, 8 -> 256, else 0).
int ColorCountOfBits(int bitCount);
// Colour-table entries a header announces.
int64_t ColorCountOf(const BmpInfoHeader& h, bool core);
// Header and colour table (or the 12 mask bytes after a 40-byte header).
int64_t InfoSizeOf(const BmpInfoHeader& h, bool core);
// Bytes of the pixel data (64-bit).
int64_t ImageSizeOf(const BmpInfoHeader& h);

// The message of the picture error for a damaged bitmap.
const AnsiString& InvalidBitmapMessage();

// Reads a BMP file image at the stream's position and leaves the stream just
// behind its pixel data. withFileHeader false reads a packed DIB (the
// clipboard form), whose pixels follow the colour table. Raises
// EInvalidGraphic for bad data, EReadError when the stream is too short.
// 16-bit 5-5-5 data give a 15-bit bitmap, 5-6-5 a 16-bit one, other masks
// (also of 32 bits) 24 bits; RLE data are unpacked.
Dib ReadBmp(TStream& stream, bool withFileHeader = true);

// The size a BMP file image announces, read from its first bytes (26 are
// enough); false when they hold no file and info header.
bool PeekBmpSize(const uint8_t* Data, size_t Size, int64_t& Width, int64_t& Height);

// Writes the bitmap as a BMP file with a 40-byte header, rows bottom-up.
void WriteBmp(const Dib& dib, TStream& stream);

}  // namespace vn::graphics
