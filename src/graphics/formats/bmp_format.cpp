/*
 * Turns BMP data into a Dib and back. ReadBmp widens the headers into a BmpInfoHeader, checks it,
 * settles where the pixels lie with ColorCountOf and ImageSizeOf, then reads masks, colour table
 * and pixels in stream order. Plain pixels go straight into the bitmap, RLE data through
 * DecodeRle, and unusual masks through UnpackBitFields. WriteBmp builds one header block and
 * writes the rows after it, while PeekBmpSize looks at a few bytes without a stream. No state is
 * kept between calls.
 */
#include "graphics/formats/bmp_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/gdi/picture_budget.h"
#include "platform/rtl/little_endian.h"

namespace vn::graphics {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(InvalidBitmapMessage()); }

void ReadBytes(TStream& stream, void* buffer, int64_t count) {
  if (count > INT32_MAX) throw EReadError("Stream read error");
  stream.ReadBuffer(buffer, int32_t(count));
}

bool KnownHeaderSize(uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A channel of a packed pixel scaled to 0..255.
uint8_t MaskChannel(uint32_t value, uint32_t mask) {
  // A missing channel reads as 0; the return also keeps a zero mask away from the shift by 32 and
  // the division by zero below.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint64_t max = mask >> shift;
  // Rounds to nearest. Mask 0x7C00 has shift 10 and max 31, so a field of 16 gives (16 * 255 + 15)
  // / 31 = 132. The product is taken in 64 bits because a wide mask would overflow 32.
  return uint8_t(((uint64_t((value & mask) >> shift) * 255) + max / 2) / max);
}

// Takes 16-bit or 32-bit pixels with masks in the order red, green, blue. The output keeps the row
// order of the input, so equal y values name the same row in both.
Dib UnpackBitFields(const Dib& packed, const uint32_t masks[3]) {
  Dib out(packed.Width(), packed.Height(), 24, packed.TopDown());
  const int bytes = packed.BitCount() == 32 ? 4 : 2;
  for (int y = 0; y < packed.Height(); ++y) {
    const uint8_t* in = packed.ScanLine(y);
    uint8_t* o = out.ScanLine(y);
    for (int x = 0; x < packed.Width(); ++x) {
      uint32_t v = 0;
      std::memcpy(&v, in + x * bytes, bytes);
      o[3 * x] = MaskChannel(v, masks[2]);
      o[3 * x + 1] = MaskChannel(v, masks[1]);
      o[3 * x + 2] = MaskChannel(v, masks[0]);
    }
  }
  return out;
}

// RLE8 / RLE4 data into a bottom-up bitmap; pixels the data skip stay 0.
void DecodeRle(const std::vector<uint8_t>& data, Dib& dib, bool four) {
  const int width = dib.Width(), height = dib.Height();
  int x = 0, y = 0;  // y counts rows from the bottom
  // Pixels past the right edge are dropped and x stops at width: a long run neither wraps into the
  // next row nor writes outside the bitmap.
  auto put = [&](uint32_t value) {
    if (x < width && y < height) dib.SetPixel(x, height - 1 - y, value);
    if (x < width) ++x;
  };
  const size_t n = data.size();
  size_t i = 0;
  while (i + 1 < n && y < height) {
    const uint8_t count = data[i], code = data[i + 1];
    i += 2;
    if (count > 0) {
      // In RLE4 the two nibbles of code alternate, high one first: count 5 with code 0x12 gives 1,
      // 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(four ? (k & 1 ? code & 15 : code >> 4) : code);
    } else if (code == 0) {
      x = 0;
      ++y;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (i + 1 >= n) break;
      // A delta moves right and up without painting. x is held to width, while a y beyond the last
      // row ends the loop.
      x = std::min(width, x + data[i]);
      y += data[i + 1];
      i += 2;
    } else {
      // A literal run: code is the number of pixels, padded to an even number of bytes. Five RLE4
      // pixels take 3 bytes and i moves on by 4.
      const size_t bytes = four ? (code + 1) / 2 : code;
      if (i + bytes > n) break;
      for (int k = 0; k < code; ++k)
        put(four ? (k & 1 ? data[i + k / 2] & 15 : data[i + k / 2] >> 4) : data[i + k]);
      i += (bytes + 1) & ~size_t(1);
    }
  }
}

}  // namespace

const AnsiString& InvalidBitmapMessage() { return "ビットマップイメージが不正です"_sj; }

int ColorCountOfBits(int bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// A count in the header also holds for 16, 24 and 32 bits, where ReadBmp reads past the table
// without using it. Core headers have no such field, so their count follows from the depth.
int64_t ColorCountOf(const BmpInfoHeader& h, bool core) {
  if (!core && h.biClrUsed != 0) return h.biClrUsed;
  return ColorCountOfBits(h.biPlanes * h.biBitCount);
}

int64_t InfoSizeOf(const BmpInfoHeader& h, bool core) {
  if (core) return h.biSize + ColorCountOf(h, true) * 3;
  if (h.biCompression == BI_BITFIELDS) return h.biSize + (h.biSize == 40 ? 12 : 0);
  return h.biSize + ColorCountOf(h, false) * 4;
}

int64_t ImageSizeOf(const BmpInfoHeader& h) {
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return h.biSizeImage;
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 5 = 4 words, 16
  // bytes.
  return ((int64_t(h.biBitCount) * h.biPlanes * h.biWidth + 31) >> 5) * 4 * height;
}

Dib ReadBmp(TStream& stream, bool withFileHeader) {
  const int64_t start = stream.Position();
  const int64_t available = stream.Size() - start;
  int64_t consumed = 0;
  uint32_t offBits = 0;
  if (withFileHeader) {
    uint8_t fileHeader[14];
    const int32_t got = stream.Read(fileHeader, 14);
    if (got < 2 || LoadLE16(fileHeader) != 19778) Invalid();
    if (got < 14) throw EReadError("Stream read error");
    offBits = LoadLE32(fileHeader + 10);
    consumed = 14;
  }
  uint8_t raw[124] = {};
  ReadBytes(stream, raw, 4);
  BmpInfoHeader h;
  h.biSize = LoadLE32(raw);
  // Must come before the next read, whose length is biSize - 4 and whose target is the fixed raw
  // buffer.
  if (!KnownHeaderSize(h.biSize)) Invalid();
  ReadBytes(stream, raw + 4, h.biSize - 4);
  consumed += h.biSize;
  const bool core = h.biSize == 12;
  if (core) {
    h.biWidth = LoadLE16(raw + 4);
    h.biHeight = LoadLE16(raw + 6);
    h.biPlanes = LoadLE16(raw + 8);
    h.biBitCount = LoadLE16(raw + 10);
  } else {
    h.biWidth = int32_t(LoadLE32(raw + 4));
    h.biHeight = int32_t(LoadLE32(raw + 8));
    h.biPlanes = LoadLE16(raw + 12);
    h.biBitCount = LoadLE16(raw + 14);
    h.biCompression = LoadLE32(raw + 16);
    h.biSizeImage = LoadLE32(raw + 20);
    h.biClrUsed = LoadLE32(raw + 32);
  }
  // Check every value before anything is allocated.
  const int bits = h.biBitCount;
  if (h.biPlanes != 1) Invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();
  if (h.biWidth < 1 || h.biWidth > Dib::kMaxSide) Invalid();
  if (h.biHeight == 0 || h.biHeight < -Dib::kMaxSide || h.biHeight > Dib::kMaxSide) Invalid();
  const bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
  switch (h.biCompression) {
    case BI_RGB: break;
    case BI_RLE8:
      if (bits != 8 || h.biHeight < 0) Invalid();
      break;
    case BI_RLE4:
      if (bits != 4 || h.biHeight < 0) Invalid();
      break;
    case BI_BITFIELDS:
      if (bits != 16 && bits != 32) Invalid();
      break;
    default: Invalid();
  }
  // Bounds the colour table before its vector is made: 4 bits allow 16 entries, depths above 8
  // allow 256, 1024 bytes at most.
  if (h.biClrUsed > uint32_t(bits <= 8 ? ColorCountOfBits(bits) : 256)) Invalid();
  const int64_t height64 = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  CheckPictureBudget(h.biWidth, height64);

  uint32_t masks[3] = {0, 0, 0};
  if (h.biCompression == BI_BITFIELDS) {
    const uint8_t* m = raw + 40;
    if (h.biSize == 40) {
      // Larger headers hold the masks at this same offset 40, so both kinds are picked up from one
      // place.
      ReadBytes(stream, raw + 40, 12);
      consumed += 12;
    }
    for (int i = 0; i < 3; ++i) masks[i] = LoadLE32(m + 4 * i);
  }
  const int entrySize = core ? 3 : 4;
  int64_t tableBytes = ColorCountOf(h, core) * entrySize;
  int64_t bitsOffset = consumed + tableBytes;
  int64_t imageSize = ImageSizeOf(h);
  // The file header says where the pixels are (a short colour table ends
  // there) unless that offset lies inside the headers or leaves no room for
  // the pixels.
  const int64_t neededAfter = rle && imageSize == 0 ? 0 : imageSize;
  if (withFileHeader && offBits >= consumed && offBits + neededAfter <= available) {
    // With 54 bytes consumed and offBits 118, an 8-bit file has 64 table bytes, 16 colours in
    // place of 256. The division drops a partial entry.
    if (offBits < bitsOffset) tableBytes = (offBits - consumed) / entrySize * entrySize;
    bitsOffset = offBits;
  }
  if (rle && imageSize == 0) imageSize = available - bitsOffset;
  // Also catches a pixel offset past the end of the stream, which makes the RLE size negative, and
  // bounds the vectors below by what the stream holds.
  if (imageSize < 0 || bitsOffset + imageSize > available) throw EReadError("Stream read error");

  std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
  ReadBytes(stream, table.data(), tableBytes);
  if (const int64_t gap = bitsOffset - consumed - tableBytes; gap > 0) {
    std::vector<uint8_t> skip(static_cast<size_t>(gap));
    ReadBytes(stream, skip.data(), gap);
  }
  std::vector<RGBQUAD> colors;
  for (int64_t i = 0; i + entrySize <= tableBytes && bits <= 8; i += entrySize)
    colors.push_back({table[i], table[i + 1], table[i + 2], 0});

  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool topDown = h.biHeight < 0;
  if (rle) {
    std::vector<uint8_t> packed(static_cast<size_t>(imageSize));
    ReadBytes(stream, packed.data(), imageSize);
    Dib dib(width, height, bits, false);
    dib.SetColorTable(colors);
    DecodeRle(packed, dib, h.biCompression == BI_RLE4);
    return dib;
  }
  int depth = bits;
  bool custom = false;
  if (bits == 16) {
    if (h.biCompression == BI_RGB || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F))
      depth = 15;
    else
      custom = !(masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x1F);
  } else if (bits == 32 && h.biCompression == BI_BITFIELDS) {
    custom = !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
  }
  Dib dib(width, height, depth, topDown);
  // Read in one piece, which relies on the Dib padding its rows and ordering them as the file
  // does.
  ReadBytes(stream, dib.Bits(), int64_t(dib.ImageSize()));
  if (bits <= 8) dib.SetColorTable(colors);
  // Masks the pixel formats have no room for become 24 bits per pixel.
  if (custom) return UnpackBitFields(dib, masks);
  return dib;
}

bool PeekBmpSize(const uint8_t* Data, size_t Size, int64_t& Width, int64_t& Height) {
  if (Size < 26 || LoadLE16(Data) != 19778) return false;
  const uint32_t header = LoadLE32(Data + 14);
  if (header == 12) {
    Width = LoadLE16(Data + 18);
    Height = LoadLE16(Data + 20);
    return true;
  }
  if (!KnownHeaderSize(header)) return false;
  Width = int32_t(LoadLE32(Data + 18));
  Height = int32_t(LoadLE32(Data + 22));
  if (Height < 0) Height = -Height;
  return true;
}

void WriteBmp(const Dib& dib, TStream& stream) {
  // A 15-bit bitmap is stored as plain 16-bit data, which ReadBmp reads back as 15 bits; 5-6-5
  // needs its masks written.
  const int bits = dib.BitCount() == 15 ? 16 : dib.BitCount();
  const bool fields = dib.BitCount() == 16 && !dib.Is555();
  const std::vector<RGBQUAD>& colors = dib.ColorTable();
  const uint32_t tableBytes = bits <= 8 ? uint32_t(colors.size()) * 4 : (fields ? 12 : 0);
  const uint32_t offBits = 14 + 40 + tableBytes;
  const uint32_t imageSize = uint32_t(dib.ImageSize());
  std::vector<uint8_t> head;
  head.reserve(offBits);
  AppendLE16(head, 19778);
  AppendLE32(head, offBits + imageSize);
  AppendLE32(head, 0);
  AppendLE32(head, offBits);
  AppendLE32(head, 40);
  AppendLE32(head, uint32_t(dib.Width()));
  AppendLE32(head, uint32_t(dib.Height()));
  AppendLE16(head, 1);
  AppendLE16(head, uint16_t(bits));
  AppendLE32(head, fields ? BI_BITFIELDS : BI_RGB);
  AppendLE32(head, imageSize);
  AppendLE32(head, 0);
  AppendLE32(head, 0);
  AppendLE32(head, bits <= 8 ? uint32_t(colors.size()) : 0);
  AppendLE32(head, 0);
  if (bits <= 8) {
    for (const RGBQUAD& q : colors) {
      head.insert(head.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
    }
  } else if (fields) {
    AppendLE32(head, dib.RedMask());
    AppendLE32(head, dib.GreenMask());
    AppendLE32(head, dib.BlueMask());
  }
  stream.WriteBuffer(head.data(), int32_t(head.size()));
  // Starting from the last row suits top-down bitmaps as well, since ScanLine counts from the top
  // and the height is written as positive.
  for (int y = dib.Height() - 1; y >= 0; --y) stream.WriteBuffer(dib.ScanLine(y), dib.Stride());
}

}  // namespace vn::graphics
