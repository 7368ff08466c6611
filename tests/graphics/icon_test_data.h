/*
 * Builds icon files in memory, byte by byte, so that tests can choose depth, palette, mask and
 * size freely. IcoFile asks IcoDib for the data of each image, or takes the PNG bytes as given,
 * and collects directory and data in separate strings that are joined at the end.
 */
#pragma once
// Icon files written by the tests: DIB images of any depth with their AND
// masks, or PNG images, behind the icon directory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vn::test {

// Pixel has no default and must be set for a DIB image, since calling an empty std::function
// throws. With Png set it is not called, but W, H and Bits still go into the directory.
struct IcoImage {
  int W = 16, H = 16, Bits = 24;
  // Bits <= 8: the palette index; else 0xAARRGGBB (alpha only for 32 bits).
  std::function<uint32_t(int x, int y)> Pixel;
  // True sets the bit in the AND mask, which makes the pixel transparent; by default the image is
  // opaque.
  std::function<bool(int x, int y)> Clear = [](int, int) { return false; };
  std::vector<uint32_t> Palette;  // 0xRRGGBB
  std::string Png;                // a whole PNG file instead of the DIB
  bool WithMask = true;
};

inline std::string IcoDib(const IcoImage& im) {
  std::string b;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += char(v >> (8 * i));
  };
  const uint32_t colours = im.Bits <= 8 ? uint32_t(im.Palette.size()) : 0;
  // The height counts the colour rows and the mask rows together, so 16 is written as 32, even
  // when WithMask is false.
  put(40, 4), put(uint32_t(im.W), 4), put(uint32_t(im.H * 2), 4), put(1, 2), put(uint32_t(im.Bits), 2);
  put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(colours, 4), put(0, 4);
  for (uint32_t c : im.Palette) put(c & 0xFFFFFF, 4);  // B,G,R,0 in little-endian order
  // Rows are padded to whole 32-bit units: 16 pixels take 48 bytes at 24 bits and 4 bytes in the
  // mask.
  const int xorStride = ((im.W * im.Bits + 31) / 32) * 4, andStride = ((im.W + 31) / 32) * 4;
  // The rows are stored from the bottom up, in the colour part and in the mask.
  for (int y = im.H - 1; y >= 0; --y) {
    std::string row(size_t(xorStride), '\0');
    for (int x = 0; x < im.W; ++x) {
      const uint32_t v = im.Pixel(x, y);
      switch (im.Bits) {
        // The leftmost pixel sits in the highest bits: x = 0 goes to bit 7 here, and to the upper
        // half of the byte at 4 bits.
        case 1: row[size_t(x / 8)] = char(row[size_t(x / 8)] | (v & 1) << (7 - x % 8)); break;
        case 4: row[size_t(x / 2)] = char(row[size_t(x / 2)] | (v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[size_t(x)] = char(v); break;
        default:
          for (int k = 0; k < im.Bits / 8; ++k) row[size_t(x * (im.Bits / 8) + k)] = char(v >> (8 * k));
      }
    }
    b += row;
  }
  if (im.WithMask)
    for (int y = im.H - 1; y >= 0; --y) {
      std::string row(size_t(andStride), '\0');
      for (int x = 0; x < im.W; ++x)
        if (im.Clear(x, y)) row[size_t(x / 8)] = char(row[size_t(x / 8)] | 1 << (7 - x % 8));
      b += row;
    }
  return b;
}

inline std::string IcoFile(const std::vector<IcoImage>& Images) {
  std::string head, body;
  auto put = [&](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += char(v >> (8 * i));
  };
  put(head, 0, 2), put(head, 1, 2), put(head, uint32_t(Images.size()), 2);
  // Data begins after the 6-byte header and 16 bytes per entry, at 38 for two images.
  const uint32_t first = 6 + 16 * uint32_t(Images.size());
  for (const IcoImage& im : Images) {
    const std::string data = im.Png.empty() ? IcoDib(im) : im.Png;
    // The size fields are single bytes, in which 0 stands for 256.
    head += char(im.W >= 256 ? 0 : im.W), head += char(im.H >= 256 ? 0 : im.H);
    head += char(0), head += char(0);
    put(head, 1, 2), put(head, uint32_t(im.Bits), 2);
    // The offset uses the body's length before this image is added, so the append must come after
    // it.
    put(head, uint32_t(data.size()), 4), put(head, first + uint32_t(body.size()), 4);
    body += data;
  }
  return head + body;
}

}  // namespace vn::test
