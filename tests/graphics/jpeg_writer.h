#pragma once
// JPEG files of kinds the system itself never writes (CMYK, YCCK, optimised
// or progressive), made with libjpeg for the tests.
#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vn::test {

struct JpegSpec {
  int Width = 8, Height = 8;
  // JCS_RGB (3 samples a pixel) or JCS_CMYK (4).
  J_COLOR_SPACE Input = JCS_RGB;
  // How the file stores it: JCS_YCbCr, JCS_CMYK or JCS_YCCK.
  J_COLOR_SPACE Stored = JCS_YCbCr;
  bool Optimize = false, Progressive = false;
  int Quality = 75;
  // Fills the samples of pixel (x, y).
  std::function<void(int x, int y, uint8_t* samples)> Pixel = [](int, int, uint8_t* s) {
    s[0] = s[1] = s[2] = 128;
  };
};

inline std::string WriteJpeg(const JpegSpec& spec) {
  jpeg_compress_struct ci;
  jpeg_error_mgr err;
  ci.err = jpeg_std_error(&err);
  jpeg_create_compress(&ci);
  unsigned char* buf = nullptr;
  unsigned long len = 0;
  jpeg_mem_dest(&ci, &buf, &len);
  const int n = spec.Input == JCS_CMYK ? 4 : 3;
  ci.image_width = JDIMENSION(spec.Width);
  ci.image_height = JDIMENSION(spec.Height);
  ci.input_components = n;
  ci.in_color_space = spec.Input;
  jpeg_set_defaults(&ci);
  jpeg_set_colorspace(&ci, spec.Stored);
  jpeg_set_quality(&ci, spec.Quality, TRUE);
  ci.optimize_coding = spec.Optimize;
  if (spec.Progressive) jpeg_simple_progression(&ci);
  jpeg_start_compress(&ci, TRUE);
  std::vector<uint8_t> row(size_t(spec.Width) * n);
  while (ci.next_scanline < ci.image_height) {
    for (int x = 0; x < spec.Width; ++x) spec.Pixel(x, int(ci.next_scanline), &row[size_t(x) * n]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&ci, &r, 1);
  }
  jpeg_finish_compress(&ci);
  jpeg_destroy_compress(&ci);
  std::string out(reinterpret_cast<char*>(buf), len);
  std::free(buf);
  return out;
}

// Sets the size a frame header claims, whatever the data hold.
inline std::string Claiming(std::string data, int w, int h) {
  for (size_t i = 0; i + 9 < data.size(); ++i)
    if (uint8_t(data[i]) == 0xFF && (uint8_t(data[i + 1]) == 0xC0 || uint8_t(data[i + 1]) == 0xC2)) {
      data[i + 5] = char(h >> 8);
      data[i + 6] = char(h);
      data[i + 7] = char(w >> 8);
      data[i + 8] = char(w);
      break;
    }
  return data;
}

}  // namespace vn::test
