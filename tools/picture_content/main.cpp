// Builds the picture collections from their readable sources:
//   vn_picture_content SOURCE_DIR OUTPUT_DIR
// SOURCE_DIR/pictures.txt lists one picture a line ("path WxH figure
// arguments..."), drawn here into 24-bit BMP files; every *.dat and *.ids
// beside it is an index, written below OUTPUT_DIR in Shift-JIS at the path
// its first line ("; path: ...") names. Same sources, same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace {

namespace fs = std::filesystem;

struct RGB {
  int r = 0, g = 0, b = 0;
};

RGB Hex(const std::string& s) {
  if (s.size() != 6) throw std::runtime_error("colour RRGGBB expected: " + s);
  const unsigned long v = std::stoul(s, nullptr, 16);
  return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}

RGB Mix(RGB a, RGB b, double t) {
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

void WriteBmp(const Image& img, const fs::path& path) {
  const int row = (img.w * 3 + 3) & ~3;
  const uint32_t size = 54 + uint32_t(row) * img.h;
  std::vector<uint8_t> out(size, 0);
  auto put = [&](std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, img.w, 4), put(22, img.h, 4);
  put(26, 1, 2), put(28, 24, 2), put(34, uint32_t(row) * img.h, 4), put(38, 3780, 4), put(42, 3780, 4);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const RGB& c = img.px[std::size_t(img.h - 1 - y) * img.w + x];
      std::size_t at = 54 + std::size_t(y) * row + std::size_t(x) * 3;
      out[at] = uint8_t(c.b), out[at + 1] = uint8_t(c.g), out[at + 2] = uint8_t(c.r);
    }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(size));
}

// Shapes on u, v in [-1, 1]: inside when the function says so.
using Shape = std::function<bool(double u, double v)>;

Shape Star(int points, double inner) {
  return [=](double u, double v) {
    const double pi = 3.14159265358979323846;
    double a = std::atan2(u, -v), r = std::hypot(u, v);
    const double sector = 2 * pi / points;
    double t = std::fmod(a + 2 * pi, sector) / sector;  // 0..1 across one point
    t = std::fabs(t - 0.5) * 2;                         // 1 at a tip, 0 between
    return r <= inner + (0.95 - inner) * t * t;
  };
}

Shape NamedShape(const std::string& name) {
  if (name == "ellipse" || name == "circle") return [](double u, double v) { return u * u + v * v <= 1; };
  if (name == "rect") return [](double, double) { return true; };
  if (name == "round")
    return [](double u, double v) {
      const double r = 0.35, x = std::max(std::fabs(u) - (1 - r), 0.0), y = std::max(std::fabs(v) - (1 - r), 0.0);
      return x * x + y * y <= r * r;
    };
  if (name == "diamond") return [](double u, double v) { return std::fabs(u) + std::fabs(v) <= 1; };
  if (name == "heart")
    return [](double u, double v) {
      const double x = u * 1.25, y = -v * 1.25 + 0.25, a = x * x + y * y - 1;
      return a * a * a - x * x * y * y * y <= 0;
    };
  if (name == "star") return Star(5, 0.42);
  if (name == "flower")
    return [](double u, double v) {
      const double r = std::hypot(u, v), a = std::atan2(v, u);
      return r <= 0.62 + 0.36 * std::cos(5 * a);
    };
  if (name == "drop")
    return [](double u, double v) {
      const double y = (v + 1) / 2;  // 0 at the tip
      return y > 0 && std::fabs(u) <= std::sqrt(y) * std::sin(3.14159265 * y) * 1.1;
    };
  if (name == "moon")
    return [](double u, double v) {
      return u * u + v * v <= 0.9 && (u - 0.4) * (u - 0.4) + (v + 0.2) * (v + 0.2) > 0.6;
    };
  throw std::runtime_error("unknown shape: " + name);
}

// The share of a pixel's 4 x 4 samples inside the shape on the box [x0,x1) x [y0,y1).
double Coverage(const Shape& s, int x, int y, double x0, double y0, double x1, double y1) {
  int in = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
      const double u = (px - x0) / (x1 - x0) * 2 - 1, v = (py - y0) / (y1 - y0) * 2 - 1;
      in += std::fabs(u) <= 1 && std::fabs(v) <= 1 && s(u, v);
    }
  return in / 16.0;
}

// Three box blurs of radius r over a mask of 0..255: a soft, Gaussian-like edge.
std::vector<int> Blur(std::vector<int> m, int w, int h, int r) {
  for (int pass = 0; pass < 3; ++pass)
    for (int dir = 0; dir < 2; ++dir) {
      std::vector<int> o(m.size());
      const int n = dir ? h : w, lines = dir ? w : h;
      for (int l = 0; l < lines; ++l)
        for (int k = 0; k < n; ++k) {
          int sum = 0, cnt = 0;
          for (int d = -r; d <= r; ++d) {
            const int q = std::clamp(k + d, 0, n - 1);
            sum += dir ? m[std::size_t(q) * w + l] : m[std::size_t(l) * w + q];
            ++cnt;
          }
          (dir ? o[std::size_t(k) * w + l] : o[std::size_t(l) * w + k]) = (sum + cnt / 2) / cnt;
        }
      m.swap(o);
    }
  return m;
}

struct Args {
  std::vector<std::string> v;
  std::size_t next = 0;
  std::string Str() {
    if (next >= v.size()) throw std::runtime_error("missing argument");
    return v[next++];
  }
  RGB Col() { return Hex(Str()); }
  int Int() { return std::stoi(Str()); }
};

// Background patterns: the whole picture.
void DrawPattern(Image& img, const std::string& figure, Args& a) {
  const int w = img.w, h = img.h;
  if (figure == "gradient") {
    RGB c1 = a.Col(), c2 = a.Col();
    std::string dir = a.Str();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double t = dir == "h"   ? double(x) / (w - 1)
                   : dir == "v" ? double(y) / (h - 1)
                   : dir == "d" ? double(x + y) / (w + h - 2)
                                : std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0) / std::hypot(w / 2.0, h / 2.0);
        img.at(x, y) = Mix(c1, c2, t);
      }
  } else if (figure == "stripes" || figure == "checks" || figure == "rings" || figure == "waves") {
    RGB c1 = a.Col(), c2 = a.Col();
    const int period = std::max(2, a.Int());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool on;
        if (figure == "stripes")
          on = (x + y) / (period / 2) % 2 == 0;
        else if (figure == "checks")
          on = (x / period + y / period) % 2 == 0;
        else if (figure == "rings")
          on = int(std::hypot(x - w / 2.0, y - h / 2.0)) / (period / 2) % 2 == 0;
        else
          on = std::sin((y + 6 * std::sin(x * 6.2831853 / (period * 2))) * 6.2831853 / period) > 0;
        img.at(x, y) = on ? c1 : c2;
      }
  } else if (figure == "dots" || figure == "scatter") {
    RGB bg = a.Col(), fg = a.Col();
    const int spacing = std::max(4, a.Int());
    Shape s = NamedShape(figure == "dots" ? "circle" : a.Str());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int row = y / spacing, cx = (x + (row % 2) * spacing / 2) % spacing, cy = y % spacing;
        const double c = Coverage(s, cx, cy, spacing * 0.2, spacing * 0.2, spacing * 0.8, spacing * 0.8);
        img.at(x, y) = Mix(bg, fg, c);
      }
  } else {
    throw std::runtime_error("unknown figure: " + figure);
  }
}

// A shape of colour fg, centred, over bg; its box is the picture less margin.
void DrawShape(Image& img, const Shape& s, RGB fg, double margin) {
  const double x0 = img.w * margin, y0 = img.h * margin, x1 = img.w * (1 - margin), y1 = img.h * (1 - margin);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y) = Mix(img.at(x, y), fg, Coverage(s, x, y, x0, y0, x1, y1));
}

// A frame: the picture's band around a window of a shape. "plain" paints the
// band over white, "thumb" the same with the window in the thumbnails'
// see-through colour, "blur" the window's mask with soft edges (white inside).
void DrawFrame(Image& img, const std::string& variant, const Shape& window, double margin, RGB band, RGB band2) {
  const int w = img.w, h = img.h;
  std::vector<int> mask(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mask[std::size_t(y) * w + x] = int(
          std::lround(255 * Coverage(window, x, y, w * margin, h * margin, w * (1 - margin), h * (1 - margin))));
  if (variant == "blur") mask = Blur(mask, w, h, std::max(1, std::min(w, h) / 40));
  // The thumbnails' see-through colour is $607090 as the browser names colours ($BBGGRR).
  const RGB hole = variant == "thumb" ? RGB{0x90, 0x70, 0x60} : RGB{255, 255, 255};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double t = mask[std::size_t(y) * w + x] / 255.0;
      if (variant == "blur") {
        img.at(x, y) = Mix({0, 0, 0}, {255, 255, 255}, t);
      } else {
        // A hard edge: the window is found by its exact colour.
        img.at(x, y) = t >= 0.5 ? hole : Mix(band, band2, double((x / 6 + y / 6) % 2) * 0.5);
      }
    }
}

void Build(const fs::path& out, const std::string& line) {
  std::istringstream in(line);
  Args a;
  for (std::string t; in >> t;) a.v.push_back(t);
  const std::string path = a.Str(), size = a.Str(), figure = a.Str();
  const std::size_t x = size.find('x');
  if (x == std::string::npos) throw std::runtime_error("size WxH expected: " + size);
  const int w = std::stoi(size.substr(0, x)), h = std::stoi(size.substr(x + 1));
  if (w < 8 || h < 8 || w > 2000 || h > 2000) throw std::runtime_error("size out of range: " + size);
  Image img(w, h, {0xF0, 0xF0, 0xF0});
  if (figure == "clipart") {  // shape colour [background]: on the clip art's see-through colour
    const Shape s = NamedShape(a.Str());
    const RGB fg = a.Col();
    DrawShape(img, s, fg, 0.08);
  } else if (figure == "motif") {  // a pattern with a shape over it
    DrawPattern(img, a.Str(), a);
    const Shape s = NamedShape(a.Str());
    const RGB colour = a.Col();
    DrawShape(img, s, colour, a.Int() / 100.0);
  } else if (figure == "frame") {  // variant shape band band2 [margin %]
    const std::string variant = a.Str();
    const Shape s = NamedShape(a.Str());
    const RGB band = a.Col(), band2 = a.Col();
    DrawFrame(img, variant, s, a.next < a.v.size() ? a.Int() / 100.0 : 0.1, band, band2);
  } else {
    DrawPattern(img, figure, a);
  }
  WriteBmp(img, out / path);
}

// An index source: UTF-8 text whose first line names its output path.
void WriteIndex(const fs::path& out, const fs::path& source) {
  std::ifstream in(source, std::ios::binary);
  std::string first, rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t nl = rest.find('\n');
  first = rest.substr(0, nl);
  const std::string tag = "; path: ";
  if (first.rfind(tag, 0) != 0) throw std::runtime_error(source.string() + ": first line must be \"; path: ...\"");
  std::string target = first.substr(tag.size());
  while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) target.pop_back();
  std::string text;  // CRLF line ends, as the index files always had
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '\r') continue;
    if (rest[i] == '\n') text += '\r';
    text += rest[i];
  }
  const AnsiString sj = vn::Utf8ToSjis(text);
  fs::create_directories((out / target).parent_path());
  std::ofstream(out / target, std::ios::binary).write(sj.data(), std::streamsize(sj.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path src = argv[1], out = argv[2];
  int count = 0, lineNo = 0;
  try {
    std::ifstream list(src / "pictures.txt");
    if (!list) throw std::runtime_error("cannot read pictures.txt");
    for (std::string line; std::getline(list, line);) {
      ++lineNo;
      const std::size_t start = line.find_first_not_of(" \t\r");
      if (start == std::string::npos || line[start] == '#') continue;
      Build(out, line);
      ++count;
    }
    lineNo = 0;
    std::vector<fs::path> indexes;
    for (const auto& e : fs::directory_iterator(src))
      if (e.path().extension() == ".dat" || e.path().extension() == ".ids") indexes.push_back(e.path());
    std::sort(indexes.begin(), indexes.end());
    for (const fs::path& p : indexes) WriteIndex(out, p);
    std::printf("%s: %d pictures, %zu indexes\n", argv[2], count, indexes.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: pictures.txt:%d: %s\n", argv[0], lineNo, e.what());
    return 1;
  }
  return 0;
}
