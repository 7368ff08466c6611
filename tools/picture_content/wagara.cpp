// Traditional Japanese patterns as seamless tiles, and paper, wood and sky
// textures from value noise. Every pattern is periodic in the tile's width
// and height, so the tiles meet without a seam; lattices whose height is not
// a whole number of pixels are stretched a little to the tile.
#include <array>
#include <cstdint>
#include <functional>

#include "raster.h"

namespace vn::content {

namespace {

constexpr double kSqrt3 = 1.7320508075688772;

double Frac(double v) { return v - std::floor(v); }

// Distance from p to the segment a-b.
double SegDist(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0;
  return Len(px - (ax + t * dx), py - (ay + t * dy));
}

// Paints every pixel with the average of 4 x 4 samples of ink(x, y), which
// answers 0 for the ground, 1 for the ink and 2 for the half tone.
void Sample(Image& img, RGB fg, RGB bg, const std::function<int(double, double)>& ink) {
  const RGB mid = Mix(bg, fg, 0.35);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double r = 0, g = 0, b = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const int k = ink(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
          const RGB& c = k == 1 ? fg : k == 2 ? mid : bg;
          r += c.r, g += c.g, b += c.b;
        }
      img.at(x, y) = {int(std::lround(r / 16)), int(std::lround(g / 16)), int(std::lround(b / 16))};
    }
}

// 青海波: rows of fans of concentric rings, each row over the one above.
int Seigaiha(double x, double y, double W, double H, double lw) {
  const double R = W / 2, half = H / 2;  // a tile holds two rows
  const int j0 = int(std::floor(y / half)) + 2;
  for (int j = j0; j >= j0 - 4; --j) {
    const double cy = j * half, shift = (j & 1) ? R : 0;
    const double cx = std::round((x - shift) / W) * W + shift;
    const double d = Len(x - cx, y - cy);
    if (d >= R || y > cy) continue;
    const double band = R / 4, t = d / band;
    if (R - d < lw || Frac(t) > 1 - lw / band) return 1;
    return t < 1 ? 2 : 0;
  }
  return 0;
}

// 麻の葉: a triangle lattice with lines from each triangle's centre to its corners.
int Asanoha(double x, double y, double s, double lw) {
  const double h = s * kSqrt3 / 2;
  double best = 1e9;
  for (double angle : {0.0, 60.0, 120.0}) {
    const double a = angle * 3.14159265358979 / 180, p = -x * std::sin(a) + y * std::cos(a);
    best = std::min(best, std::fabs(p - h * std::round(p / h)));
  }
  const int jr = int(std::floor(y / h)), ir = int(std::floor(x / s));
  for (int j = jr - 1; j <= jr + 1; ++j)
    for (int i = ir - 1; i <= ir + 1; ++i) {
      const double px = i * s + ((j & 1) ? s / 2 : 0), py = j * h;
      // The upward and the downward triangle right of the lattice point.
      const std::array<std::array<double, 6>, 2> tri{
          {{px, py, px + s, py, px + s / 2, py + h}, {px, py, px + s, py, px + s / 2, py - h}}};
      for (const auto& t : tri) {
        const double cx = (t[0] + t[2] + t[4]) / 3, cy = (t[1] + t[3] + t[5]) / 3;
        for (int k = 0; k < 3; ++k) best = std::min(best, SegDist(x, y, cx, cy, t[2 * k], t[2 * k + 1]));
      }
    }
  return best < lw / 2 ? 1 : 0;
}

// 亀甲: a honeycomb with a second hexagon inside each cell.
int Kikko(double x, double y, double d, double lw) {
  const double h = d * kSqrt3 / 2;
  double bestD = 1e18, ux = 0, uy = 0;
  const int jr = int(std::floor(y / h));
  for (int j = jr - 1; j <= jr + 2; ++j) {
    const double shift = (j & 1) ? d / 2 : 0, cy = j * h;
    const double cx = std::round((x - shift) / d) * d + shift;
    for (double c : {cx - d, cx, cx + d}) {
      const double dd = (x - c) * (x - c) + (y - cy) * (y - cy);
      if (dd < bestD) bestD = dd, ux = x - c, uy = y - cy;
    }
  }
  double m = 0;
  for (double angle : {0.0, 60.0, 120.0}) {
    const double a = angle * 3.14159265358979 / 180;
    m = std::max(m, std::fabs(ux * std::cos(a) + uy * std::sin(a)));
  }
  const double edge = d / 2 - m;
  if (edge < lw / 2) return 1;
  if (std::fabs(edge - d * 0.11) < lw / 2) return 1;
  return edge > d * 0.11 ? 2 : 0;
}

// 七宝: circles on a square lattice through the centres of their neighbours.
int Shippo(double x, double y, double s, double lw) {
  const double r = s / std::sqrt(2.0);
  int inside = 0;
  double line = 1e9;
  const int ir = int(std::floor(x / s)), jr = int(std::floor(y / s));
  for (int j = jr - 1; j <= jr + 2; ++j)
    for (int i = ir - 1; i <= ir + 2; ++i) {
      const double d = Len(x - i * s, y - j * s);
      inside += d < r;
      line = std::min(line, std::fabs(d - r));
    }
  if (line < lw / 2) return 1;
  return inside % 2 == 0 ? 2 : 0;
}

// 矢絣: columns of arrow feathers, each column half a feather below the last.
int Yagasuri(double x, double y, double W, double H, double lw) {
  const double w = W / 2;
  const int c = int(std::floor(x / w));
  const double u = Frac(x / w);
  const double t = Frac(y / H + std::fabs(u - 0.5) * 0.55 + c * 0.5);
  if (u * w < lw / 2 || (1 - u) * w < lw / 2) return 0;
  if (t < 0.5) return (c & 1) ? 2 : 1;
  return 0;
}

// 鱗: rows of triangles, each row half a triangle aside.
int Uroko(double x, double y, double W, double H) {
  const double h = H / 2;
  const int row = int(std::floor(y / h));
  const double u = Frac(x / W + ((row & 1) ? 0.5 : 0)), v = Frac(y / h);
  return std::fabs(u - 0.5) * 2 <= v ? 1 : 0;
}

// 紗綾形: 卍 on a lattice turned aside, whose hooks end on the arms of the
// next ones, so that the lines run on without an end. The lattice steps
// (p, q) and (-q, p) repeat after p * p + q * q grid units both ways.
int Sayagata(double x, double y, double W, double lw, int p, int q, double arm, double hook) {
  const double n = p * p + q * q, cell = W / n;
  const double gx = x / cell, gy = y / cell;
  // Lattice coordinates of the point, to find the nearby centres.
  const double m0 = (gx * p + gy * q) / n, n0 = (-gx * q + gy * p) / n;
  const double segs[8][4] = {{0, 0, arm, 0},  {arm, 0, arm, hook},    {0, 0, 0, arm},  {0, arm, -hook, arm},
                             {0, 0, -arm, 0}, {-arm, 0, -arm, -hook}, {0, 0, 0, -arm}, {0, -arm, hook, -arm}};
  double best = 1e9;
  for (int i = int(std::floor(m0)) - 2; i <= int(std::floor(m0)) + 3; ++i)
    for (int j = int(std::floor(n0)) - 2; j <= int(std::floor(n0)) + 3; ++j) {
      const double cx = i * p - j * q, cy = i * q + j * p;
      if (std::fabs(gx - cx) > arm + 1 || std::fabs(gy - cy) > arm + 1) continue;  // out of this 卍's reach
      for (const auto& sg : segs) best = std::min(best, SegDist(gx - cx, gy - cy, sg[0], sg[1], sg[2], sg[3]));
    }
  return best * cell < lw / 2 ? 1 : 0;
}

// ---- noise ----

uint32_t Hash(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 0x27d4eb2dU ^ uint32_t(y) * 0x165667b1U ^ uint32_t(seed) * 0x9E3779B9U;
  h ^= h >> 15, h *= 0x85ebca6bU, h ^= h >> 13, h *= 0xc2b2ae35U, h ^= h >> 16;
  return h;
}

double Value(double x, double y, int seed) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const double fx = x - xi, fy = y - yi;
  auto v = [&](int i, int j) { return (Hash(xi + i, yi + j, seed) & 0xFFFF) / 65535.0; };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = v(0, 0) + (v(1, 0) - v(0, 0)) * sx, b = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
  return a + (b - a) * sy;
}

// Fractal noise in 0..1.
double Fbm(double x, double y, int seed, int octaves = 5) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Value(x, y, seed + o * 101);
    norm += amp;
    x *= 2.03, y *= 2.03, amp *= 0.5;
  }
  return sum / norm;
}

}  // namespace

bool DrawWagara(Image& img, const std::string& name, RGB fg, RGB bg, double lw, int nx, int ny) {
  const double W = double(img.w) / nx, H = double(img.h) / ny;
  std::function<int(double, double)> ink;
  if (name == "seigaiha")
    ink = [=](double x, double y) { return Seigaiha(x, y, W, H, lw); };
  else if (name == "asanoha")  // a tile of one lattice step across and two rows down
    ink = [=](double x, double y) { return Asanoha(x, y * (W * kSqrt3) / H, W, lw); };
  else if (name == "kikko")
    ink = [=](double x, double y) { return Kikko(x, y * (W * kSqrt3) / H, W, lw); };
  else if (name == "shippo")
    ink = [=](double x, double y) { return Shippo(x, y, W, lw); };
  else if (name == "yagasuri")
    ink = [=](double x, double y) { return Yagasuri(x, y, W, H, lw); };
  else if (name == "uroko")
    ink = [=](double x, double y) { return Uroko(x, y, W, H); };
  else if (name == "ichimatsu")
    ink = [=](double x, double y) { return (int(x * 2 / W) + int(y * 2 / H)) % 2; };
  else if (name == "sayagata")
    ink = [=](double x, double y) { return Sayagata(x, y, W, lw, 3, 1, 2, 1); };
  else
    return false;
  if (nx == 1 && ny == 1) {
    Sample(img, fg, bg, ink);
    return true;
  }
  // One tile drawn and repeated, which needs whole tiles.
  if (img.w % nx || img.h % ny) throw std::runtime_error("the picture must hold whole tiles");
  Image tile(img.w / nx, img.h / ny);
  Sample(tile, fg, bg, ink);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y) = tile.at(x % tile.w, y % tile.h);
  return true;
}

bool DrawTexture(Image& img, const std::string& name, RGB c1, RGB c2, int seed) {
  const double scale = std::max(img.w, img.h) / 1000.0;  // the same look at any size
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const double X = x / scale, Y = y / scale;
      double t;
      if (name == "washi") {
        // Soft clouds of pulp, and long fibres across them.
        const double pulp = Fbm(X / 90, Y / 90, seed), fibre = Fbm(X / 3, Y / 45, seed + 7, 3);
        t = std::clamp(0.9 * (pulp - 0.35) + 1.6 * std::max(0.0, fibre - 0.62), 0.0, 1.0);
      } else if (name == "wood") {
        // Rings stretched along the board, bent slowly, and fine grain across them.
        const double warp = Fbm(X / 700, Y / 260, seed) * 5;
        const double ring = Frac(Y / 38 + warp + 0.15 * std::sin(X / 160.0));
        t = std::pow(ring, 4) * 0.7 + Fbm(X / 60, Y / 1.5, seed + 3, 2) * 0.3;
      } else if (name == "sky") {
        const double cloud = Fbm(X / 260, Y / 130, seed);
        const double base = double(y) / std::max(1, img.h - 1);
        img.at(x, y) =
            Mix(Mix(c1, Mix(c1, c2, 0.8), base), {255, 255, 255}, std::clamp((cloud - 0.5) * 3.0, 0.0, 0.9));
        continue;
      } else {
        return false;
      }
      img.at(x, y) = Mix(c1, c2, t);
    }
  return true;
}

}  // namespace vn::content
