/*
 * Supplies test pictures as encoded bytes and puts them on disk. A Dib from Gradient goes through
 * JpegOf or PngOf to a string, which WriteFile stores in a folder made by TempFolder.
 */
#pragma once
// Small pictures made by the tests themselves.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/png_image.h"
#include "platform/rtl/streams.h"

namespace vn::test {

struct InitPictureFormats {
  InitPictureFormats() { vn::graphics::InitializePictureFormats(); }
};

// Red grows with x and green with y, so shifts and flips are visible. The last column stays below
// 255: for a width of 24 it is 23 * 255 / 24 = 244.
inline vn::Dib Gradient(int w, int h, int bits = 24) {
  vn::Dib d(w, h, bits, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.SetPixel(x, y, d.ColorToValue(RGB(x * 255 / w, y * 255 / h, (x + y) % 256)));
  return d;
}

inline std::string JpegOf(const vn::Dib& d, int quality = 90) {
  const std::vector<uint8_t> data = vn::graphics::EncodeJPEG(d, quality);
  return std::string(data.begin(), data.end());
}

inline std::string PngOf(const vn::Dib& d, bool alpha) {
  TStringStream s;
  vn::graphics::WritePNG(d, alpha, s);
  return s.DataString();
}

// A fresh folder of that name below $TMPDIR, with a trailing "/".
inline AnsiString TempFolder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path p = std::filesystem::path(tmp ? tmp : "/tmp") / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string() + "/";
}

inline void WriteFile(const AnsiString& name, const std::string& bytes) {
  TFileStream f(name, fmCreate);
  // Empty input still leaves an empty file, since the stream has already created it.
  if (!bytes.empty()) f.WriteBuffer(bytes.data(), int(bytes.size()));
}

}  // namespace vn::test
