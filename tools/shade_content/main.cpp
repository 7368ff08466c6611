// Builds the figure galleries (shade figures, logo figures) from their
// readable sources:
//   vn_shade_content OUTPUT_DIR SOURCE...
// Each source describes one gallery: its index and ID files, its genres and
// its figures, each figure a list of primitives on the square [-1, 1]². A
// figure becomes three 24-bit BMP files: the thumbnail (the figure in ink on
// white), the mask (white where the fill shows, black elsewhere) and the
// mask with blurred edges. The index ("File<n>=thumb,mask,blurred") and the
// ID file are written in Shift-JIS with CRLF line ends. Same sources, same
// bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

struct Primitive {
  std::string kind;
  bool cut = false;  // removes what it covers from the figure so far
  std::vector<double> a;
};

bool InPolygon(const std::vector<double>& a, double u, double v) {
  bool in = false;
  for (std::size_t i = 0, j = a.size() - 2; i < a.size(); j = i, i += 2) {
    const double xi = a[i], yi = a[i + 1], xj = a[j], yj = a[j + 1];
    if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Whether (u, v) lies inside the primitive (v grows downwards).
bool Inside(const Primitive& p, double u, double v) {
  const auto& a = p.a;
  auto need = [&](std::size_t n) {
    if (a.size() < n) throw std::runtime_error(p.kind + ": needs " + std::to_string(n) + " numbers");
  };
  if (p.kind == "circle") {
    need(3);
    return std::hypot(u - a[0], v - a[1]) <= a[2];
  }
  if (p.kind == "ellipse") {
    need(4);
    const double x = (u - a[0]) / a[2], y = (v - a[1]) / a[3];
    return x * x + y * y <= 1;
  }
  if (p.kind == "ring") {  // cx cy inner outer
    need(4);
    const double r = std::hypot(u - a[0], v - a[1]);
    return r >= a[2] && r <= a[3];
  }
  if (p.kind == "rect") {  // x0 y0 x1 y1 [corner radius]
    need(4);
    const double r = a.size() > 4 ? a[4] : 0;
    const double cx = std::clamp(u, a[0] + r, a[2] - r), cy = std::clamp(v, a[1] + r, a[3] - r);
    return u >= a[0] && u <= a[2] && v >= a[1] && v <= a[3] && std::hypot(u - cx, v - cy) <= r + 1e-9;
  }
  if (p.kind == "star") {  // cx cy points inner outer [turn in degrees]
    need(5);
    const int n = std::clamp(int(a[2]), 2, 64);
    const double turn = a.size() > 5 ? a[5] * kPi / 180 : 0;
    std::vector<double> corners;
    for (int k = 0; k < 2 * n; ++k) {
      const double r = k % 2 ? a[3] : a[4], ang = turn + k * kPi / n;
      corners.push_back(a[0] + r * std::sin(ang));
      corners.push_back(a[1] - r * std::cos(ang));
    }
    return InPolygon(corners, u, v);
  }
  if (p.kind == "petals") {  // cx cy count base amplitude [turn]
    need(5);
    const double turn = a.size() > 5 ? a[5] * kPi / 180 : 0;
    const double ang = std::atan2(v - a[1], u - a[0]) - turn, r = std::hypot(u - a[0], v - a[1]);
    return r <= a[3] + a[4] * std::fabs(std::cos(a[2] * ang / 2));
  }
  if (p.kind == "heart") {  // cx cy size
    need(3);
    const double x = (u - a[0]) / a[2] * 1.2, y = -(v - a[1]) / a[2] * 1.2 + 0.2, k = x * x + y * y - 1;
    return k * k * k - x * x * y * y * y <= 0;
  }
  if (p.kind == "poly") {  // x y x y ... (even-odd)
    if (a.size() < 6 || a.size() % 2) throw std::runtime_error("poly: needs three or more points");
    return InPolygon(a, u, v);
  }
  if (p.kind == "wave") {  // y0 amplitude periods thickness: a band along a sine
    need(4);
    const double y = a[0] + a[1] * std::sin(u * a[2] * kPi);
    return std::fabs(v - y) <= a[3] / 2;
  }
  throw std::runtime_error("unknown primitive: " + p.kind);
}

bool InFigure(const std::vector<Primitive>& figure, double u, double v) {
  bool in = false;
  for (const Primitive& p : figure)
    if (p.cut ? in : !in) {
      const bool hit = Inside(p, u, v);
      in = p.cut ? !hit : hit;
    }
  return in;
}

// Coverage 0..255 of every pixel, 4 x 4 samples each, the figure on the
// whole picture less a margin.
std::vector<int> Rasterize(const std::vector<Primitive>& figure, int size, double margin) {
  std::vector<int> m(std::size_t(size) * size);
  const double span = size * (1 - 2 * margin), x0 = size * margin;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int in = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const double u = (x + (i + 0.5) / 4 - x0) / span * 2 - 1, v = (y + (j + 0.5) / 4 - x0) / span * 2 - 1;
          in += InFigure(figure, u, v);
        }
      m[std::size_t(y) * size + x] = (in * 255 + 8) / 16;
    }
  return m;
}

// Three box blurs: a Gaussian-like soft edge.
std::vector<int> Soften(std::vector<int> m, int size, int r) {
  for (int pass = 0; pass < 3; ++pass)
    for (int dir = 0; dir < 2; ++dir) {
      std::vector<int> o(m.size());
      for (int l = 0; l < size; ++l)
        for (int k = 0; k < size; ++k) {
          int sum = 0;
          for (int d = -r; d <= r; ++d) {
            const int q = std::clamp(k + d, 0, size - 1);
            sum += dir ? m[std::size_t(q) * size + l] : m[std::size_t(l) * size + q];
          }
          (dir ? o[std::size_t(k) * size + l] : o[std::size_t(l) * size + k]) = (sum + r) / (2 * r + 1);
        }
      m.swap(o);
    }
  return m;
}

struct RGB {
  int r, g, b;
};

void WriteBmp(const fs::path& path, int size, const std::vector<int>& coverage, RGB ink, RGB paper) {
  const int row = (size * 3 + 3) & ~3;
  const uint32_t bytes = 54 + uint32_t(row) * size;
  std::vector<uint8_t> out(bytes, 0);
  auto put = [&](std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put(2, bytes, 4), put(10, 54, 4), put(14, 40, 4), put(18, size, 4), put(22, size, 4);
  put(26, 1, 2), put(28, 24, 2), put(34, uint32_t(row) * size, 4), put(38, 3780, 4), put(42, 3780, 4);
  auto mix = [](int p, int i, int t) { return uint8_t((p * (255 - t) + i * t + 127) / 255); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int t = coverage[std::size_t(size - 1 - y) * size + x];
      const std::size_t at = 54 + std::size_t(y) * row + std::size_t(x) * 3;
      out[at] = mix(paper.b, ink.b, t), out[at + 1] = mix(paper.g, ink.g, t), out[at + 2] = mix(paper.r, ink.r, t);
    }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(bytes));
}

void WriteSjis(const fs::path& path, const std::string& utf8) {
  const AnsiString sj = vn::Utf8ToSjis(utf8);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(sj.data(), std::streamsize(sj.size()));
}

struct Genre {
  std::string caption, folder, prefix;
  int firstID = 0;
  std::vector<std::string> names;
};

// The content path "Data\<root>\<folder>" of a genre.
std::string WindowsPath(const std::string& root, const std::string& folder) {
  std::string p = "Data\\" + root + "\\" + folder;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

int BuildGallery(const fs::path& out, const fs::path& source) {
  std::ifstream in(source);
  if (!in) throw std::runtime_error("cannot read " + source.string());
  std::string root, indexName, idsName;
  int size = 200, thumb = 100, softness = 6;
  RGB ink{0x30, 0x50, 0x90};
  std::vector<Genre> genres;
  int lineNo = 0, figures = 0;
  try {
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::string key;
      if (!(words >> key)) continue;
      if (key == "gallery") {  // root folder below Data, index and ID file names
        words >> root >> indexName >> idsName;
      } else if (key == "sizes") {  // mask side, thumbnail side, blur radius
        words >> size >> thumb >> softness;
        if (size < 16 || size > 1024 || thumb < 16 || thumb > size || softness < 1 || softness > size / 4)
          throw std::runtime_error("sizes out of range");
      } else if (key == "ink") {
        std::string hex;
        words >> hex;
        const unsigned long v = std::stoul(hex, nullptr, 16);
        ink = {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
      } else if (key == "genre") {  // folder prefix firstID caption
        Genre g;
        words >> g.folder >> g.prefix >> g.firstID >> g.caption;
        if (g.caption.empty() || g.firstID < 1000 || g.firstID > 9000) throw std::runtime_error("genre: bad line");
        genres.push_back(g);
      } else if (key == "figure") {  // primitives separated by ";", a leading "-" cuts
        if (genres.empty()) throw std::runtime_error("figure before any genre");
        std::vector<Primitive> figure;
        std::string rest;
        std::getline(words, rest);
        std::istringstream parts(rest);
        for (std::string part; std::getline(parts, part, ';');) {
          std::istringstream p(part);
          Primitive prim;
          if (!(p >> prim.kind)) continue;
          if (prim.kind[0] == '-') prim.cut = true, prim.kind.erase(0, 1);
          for (double d; p >> d;) prim.a.push_back(d);
          Inside(prim, 0, 0);  // checks the kind and its numbers
          figure.push_back(prim);
        }
        if (figure.empty()) throw std::runtime_error("figure without primitives");
        Genre& g = genres.back();
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d", g.prefix.c_str(), int(g.names.size()) + 1);
        g.names.push_back(name);
        const fs::path folder = out / root / g.folder;
        const std::vector<int> plain = Rasterize(figure, size, 0.04);
        WriteBmp(folder / (std::string(name) + ".bmp"), thumb, Rasterize(figure, thumb, 0.04), ink,
                 {255, 255, 255});
        WriteBmp(folder / (std::string(name) + "P.bmp"), size, plain, {255, 255, 255}, {0, 0, 0});
        WriteBmp(folder / (std::string(name) + "B.bmp"), size, Soften(plain, size, softness), {255, 255, 255},
                 {0, 0, 0});
        ++figures;
      } else {
        throw std::runtime_error("unknown line: " + key);
      }
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(source.filename().string() + ":" + std::to_string(lineNo) + ": " + e.what());
  }
  if (root.empty() || genres.empty()) throw std::runtime_error(source.string() + ": no gallery or genre");

  std::string index = "; The figures of the gallery: File<n>=thumbnail,mask,mask with blurred edges.\r\n";
  std::string ids = "; The printed IDs of the figures: a section a folder.\r\n";
  for (const Genre& g : genres) {
    const std::string folder = WindowsPath(root, g.folder);
    index += "\r\n[" + g.caption + "]\r\nFolder=" + folder + "\\\r\n";
    for (std::size_t i = 0; i < g.names.size(); ++i)
      index += "File" + std::to_string(i + 1) + "=" + g.names[i] + ".bmp," + g.names[i] + "P.bmp," + g.names[i] +
               "B.bmp\r\n";
    ids += "[" + folder + "]\r\nShortStyleDefine=" + g.prefix + "%s,3,1," + std::to_string(g.names.size()) +
           ",%s,4," + std::to_string(g.firstID) + "\r\n";
  }
  WriteSjis(out / root / indexName, index);
  WriteSjis(out / root / idsName, ids);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR SOURCE...\n", argv[0]);
    return 2;
  }
  try {
    for (int i = 2; i < argc; ++i) std::printf("%s: %d figures\n", argv[i], BuildGallery(argv[1], argv[i]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
