#pragma once
// The builder's pictures: plain RGB pixels, written as BMP, PNG or JPEG.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace vn::content {

struct RGB {
  int r = 0, g = 0, b = 0;
};

// std::hypot guards against overflow that these sizes never reach, slowly.
inline double Len(double x, double y) { return std::sqrt(x * x + y * y); }

inline RGB Hex(const std::string& s) {
  if (s.size() != 6) throw std::runtime_error("colour RRGGBB expected: " + s);
  const unsigned long v = std::stoul(s, nullptr, 16);
  return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}

inline RGB Mix(RGB a, RGB b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

struct Image {
  int w, h;
  std::vector<RGB> px;
  Image(int W, int H, RGB fill = {}) : w(W), h(H), px(std::size_t(W) * H, fill) {}
  RGB& at(int x, int y) { return px[std::size_t(y) * w + x]; }
};

// Traditional patterns as seamless tiles (wagara.cpp), nx across and ny
// down the image; false for an unknown name. width is the line width in pixels.
bool DrawWagara(Image& img, const std::string& name, RGB fg, RGB bg, double width, int nx = 1, int ny = 1);
// Textures from noise: "washi" paper, "wood", "sky" with clouds (wagara.cpp).
bool DrawTexture(Image& img, const std::string& name, RGB c1, RGB c2, int seed);

}  // namespace vn::content
