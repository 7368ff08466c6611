// Builds the decorative-line tiles and the picture fonts from their
// readable sources:
//   vn_deco_content SOURCE_DIR OUTPUT_DIR
// SOURCE_DIR/decolines.txt gives the tiles (OUTPUT_DIR/DecoLine/<file>),
// glyphs.txt and fonts.txt the fonts (OUTPUT_DIR/Font/<n>/00.bmp..63.bmp).
// Every picture is a 24-bit BMP on $F0F0F0, the colour the program draws
// transparent. Same sources, same bytes.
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

namespace {

namespace fs = std::filesystem;

// Plain ints rather than bytes, because Paint adds up 16 samples in each channel, as much as 16 *
// 255 = 4080.
struct RGB {
  int r = 0, g = 0, b = 0;
};
// Fills a new Image and stands for shape value 0. A pixel whose 16 samples all miss the shape
// averages to exactly this colour again, so it still matches the transparent one.
const RGB kBack{0xF0, 0xF0, 0xF0};

// Turns six hex digits into channels: "F08040" gives 240, 128, 64. A colour column missing from a
// source line arrives as an empty string and fails the length test.
RGB Hex(const std::string& s) {
  if (s.size() != 6) throw std::runtime_error("colour RRGGBB expected: " + s);
  const unsigned long v = std::stoul(s, nullptr, 16);
  return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
}


// Pixels lie row by row with the top row first. at() does not check its arguments, so x must be in
// 0..w-1 and y in 0..h-1.
struct Image {
  int w, h;
  std::vector<RGB> px;
  Image(int W, int H) : w(W), h(H), px(std::size_t(W) * H, kBack) {}
  RGB& at(int x, int y) { return px[std::size_t(y) * w + x]; }
};

// Assembles the whole file in memory and writes it at once: 14 bytes of file header, 40 of info
// header, then the pixels from offset 54. The buffer starts zeroed, so header fields not set here
// and the row padding are 0.
void WriteBmp(const Image& img, const fs::path& path) {
  // BMP rows end on a multiple of four bytes: 10 pixels take 30 bytes and are stored as 32.
  const int row = (img.w * 3 + 3) & ~3;
  const uint32_t size = 54 + uint32_t(row) * img.h;
  std::vector<uint8_t> out(size, 0);
  // Stores the low n bytes of v with the lowest first, as BMP wants them, whatever the byte order
  // of the machine.
  auto put = [&](std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, img.w, 4), put(22, img.h, 4);
  // One plane, 24 bits a pixel, the size of the pixel data, and 7087 pixels per metre both ways,
  // about 180 dpi.
  put(26, 1, 2), put(28, 24, 2), put(34, uint32_t(row) * img.h, 4), put(38, 7087, 4), put(42, 7087, 4);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // A positive height in the header means the bottom row comes first, so file row 0 takes
      // image row h - 1.
      const RGB& c = img.px[std::size_t(img.h - 1 - y) * img.w + x];
      const std::size_t at = 54 + std::size_t(y) * row + std::size_t(x) * 3;
      out[at] = uint8_t(c.b), out[at + 1] = uint8_t(c.g), out[at + 2] = uint8_t(c.r);
    }
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// A shape answers, for a point of the tile, 0 (background), 1 (first
// colour) or 2 (second colour). Pixels are sampled 4 x 4 and mixed, so the
// edges are smooth; the edge colour under a shape is the background, which
// the program then draws transparent or nearly so.
using Shape = std::function<int(double x, double y)>;

// Sets every pixel of img, so nothing painted earlier shows through. f is asked in pixel units, at
// points strictly inside the image.
void Paint(Image& img, const Shape& f, RGB c1, RGB c2) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      int r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, evenly about its
          // centre.
          const int k = f(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
          const RGB& c = k == 1 ? c1 : k == 2 ? c2 : kBack;
          r += c.r, g += c.g, b += c.b;
        }
      // Adding 8 before dividing by 16 rounds to the nearest value. With 4 samples of 0 and 12 of
      // 240 the sum is 2880, which gives 180.
      img.at(x, y) = {(r + 8) / 16, (g + 8) / 16, (b + 8) / 16};
    }
}

// Using floor keeps the result from going negative: Frac(-0.25) is 0.75. The rope pattern needs
// this, as its slant takes the argument below zero near the left edge.
double Frac(double v) { return v - std::floor(v); }

// The patterns; p is the period, a whole part of the tile's width.
Shape Pattern(const std::string& name, double w, double h) {
  const double pi = 3.14159265358979323846;
  // The lambdas copy w and h because Paint calls them after this function has returned. Heights
  // are fractions of h and grow downwards. The horizontal periods fit the width a whole number of
  // times, so tiles laid end to end join up.
  if (name == "wave")
    return [=](double x, double y) {
      // The centre line swings by 0.28 h and the band reaches 0.22 h to each side, together 0.5 h,
      // so the wave just touches the top and bottom of the tile.
      const double c = h / 2 + h * 0.28 * std::sin(2 * pi * x / (w / 2));
      const double d = std::abs(y - c);
      return d < h * 0.12 ? 1 : d < h * 0.22 ? 2 : 0;
    };
  if (name == "zigzag")
    return [=](double x, double y) {
      const double t = Frac(x / (w / 4));
      // A triangle wave: the centre goes from 0.2 h at t = 0 to 0.8 h at t = 0.5 and back.
      const double c = h * 0.2 + h * 0.6 * (t < 0.5 ? 2 * t : 2 - 2 * t);
      const double d = std::abs(y - c);
      return d < h * 0.1 ? 1 : d < h * 0.2 ? 2 : 0;
    };
  if (name == "dots")
    return [=](double x, double y) {
      // Centre of the period that holds x, an expression many patterns share: with w = 64, p is
      // 16, and x = 20 falls in period 1, whose centre is 24.
      const double p = w / 4, cx = (std::floor(x / p) + 0.5) * p;
      const double r = std::hypot(x - cx, y - h / 2);
      return r < h * 0.3 ? 1 : r < h * 0.4 ? 2 : 0;
    };
  if (name == "stars")
    return [=](double x, double y) {
      const double p = w / 3, cx = (std::floor(x / p) + 0.5) * p;
      const double dx = x - cx, dy = y - h / 2, r = std::hypot(dx, dy);
      // The quarter turn puts a = 0 straight up, so one tip points upwards. |cos(2.5 a)| peaks
      // every 72 degrees, which makes five tips, and taking the absolute value hides the jump of
      // atan2 by a full circle.
      const double a = std::atan2(dy, dx) + pi / 2;
      const double edge = h * (0.22 + 0.2 * std::pow(std::abs(std::cos(2.5 * a)), 3));
      return r < edge * 0.75 ? 2 : r < edge ? 1 : 0;
    };
  if (name == "hearts")
    return [=](double x, double y) {
      const double p = w / 4, cx = (std::floor(x / p) + 0.5) * p;
      // v is flipped to grow upwards, since y grows downwards; without that the heart would stand
      // on its head. The curve below is negative inside the heart and 0 on its edge, and the thin
      // zone from -0.05 to 0 becomes the rim.
      const double u = (x - cx) / (h * 0.42), v = (h * 0.45 - y) / (h * 0.42) + 0.15;
      const double q = u * u + v * v - 1;
      const double f = q * q * q - u * u * v * v * v;
      return f < -0.05 ? 1 : f < 0 ? 2 : 0;
    };
  if (name == "rope")
    return [=](double x, double y) {
      const double t = Frac((x + (y - h / 2) * 0.6) / (w / 6));
      if (std::abs(y - h / 2) > h * 0.38) return 0;
      return t < 0.55 ? 1 : 2;
    };
  if (name == "chain")
    return [=](double x, double y) {
      // t runs from -p/2 to p/2 about the middle of the link. The half-width of 0.55 p is more
      // than half a period, so e is about 0.83 at the border on the centre line, still within the
      // ring, and neighbouring links touch.
      const double p = w / 4, t = Frac(x / p) * p - p / 2, dy = y - h / 2;
      const bool odd = int(std::floor(x / p)) % 2 != 0;
      const double rx = p * 0.55, ry = odd ? h * 0.18 : h * 0.36;
      const double e = (t * t) / (rx * rx) + (dy * dy) / (ry * ry);
      return e < 1 && e > 0.45 ? (odd ? 2 : 1) : 0;
    };
  if (name == "checker")
    return [=](double x, double y) {
      const double s = h * 0.4;
      if (y < h * 0.1 || y >= h * 0.9) return 0;
      // The check above leaves exactly two rows of 0.4 h. The eight columns are an even number, so
      // the colours go on alternating into the next tile.
      return (int(std::floor(x / (w / 8))) + int(std::floor((y - h * 0.1) / s))) % 2 == 0 ? 1 : 2;
    };
  if (name == "scallop")
    return [=](double x, double y) {
      const double p = w / 4, cx = (std::floor(x / p) + 0.5) * p;
      const double r = std::hypot((x - cx) / (p / 2), (y - h * 0.25) / (h * 0.7));
      // A band from 0.12 h to 0.25 h lies on top. Below it only the lower half of each ellipse can
      // show, reaching down to 0.95 h.
      return y < h * 0.25 ? (y > h * 0.12 ? 1 : 0) : r < 0.75 ? 2 : r < 1 ? 1 : 0;
    };
  if (name == "diamonds")
    return [=](double x, double y) {
      const double p = w / 4, cx = (std::floor(x / p) + 0.5) * p;
      const double d = std::abs(x - cx) / (p / 2) + std::abs(y - h / 2) / (h / 2);
      return d < 0.55 ? 2 : d < 0.9 ? 1 : 0;
    };
  if (name == "candy")
    return [=](double x, double y) {
      if (y < h * 0.1 || y > h * 0.9) return 0;
      return Frac((x + y) / (w / 6)) < 0.5 ? 1 : 2;
    };
  if (name == "leaves")
    return [=](double x, double y) {
      const double p = w / 3, t = Frac(x / p) * p;
      const double stem = h / 2 + h * 0.1 * std::sin(2 * pi * x / p);
      if (std::abs(y - stem) < h * 0.04) return 1;
      // one leaf above and one below the stem in each period
      const double lx = (t - p * 0.3) / (p * 0.22), ly = (y - (stem - h * 0.22)) / (h * 0.16);
      const double mx = (t - p * 0.75) / (p * 0.22), my = (y - (stem + h * 0.22)) / (h * 0.16);
      const double a = lx * lx + ly * ly, b = mx * mx + my * my;
      // Both cores are tested before either rim, so where two leaves come close a rim cannot cover
      // a core.
      return a < 0.55 || b < 0.55 ? 2 : a < 1 || b < 1 ? 1 : 0;
    };
  if (name == "meander")
    return [=](double x, double y) {
      // a key pattern on a grid of 8 x 8 cells per period
      static const char* key[8] = {"########", "#......#", "#.####.#", "#.#..#.#",
                                   "#.#.##.#", "#.#....#", "#.######", "#......."};
      const double p = w / 4;
      // Picks the cell of the 8 x 8 key: with p = 16, x = 21 is 5/16 into its period and gives
      // column 2. The clamp keeps the index valid should rounding bring the fraction up to 1.
      const int cx = std::clamp(int(Frac(x / p) * 8), 0, 7), cy = std::clamp(int(y / h * 8), 0, 7);
      return key[cy][cx] == '#' ? 1 : 0;
    };
  if (name == "flowers")
    return [=](double x, double y) {
      const double p = w / 3, cx = (std::floor(x / p) + 0.5) * p;
      const double dx = x - cx, dy = y - h / 2, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      if (r < h * 0.12) return 2;
      return r < h * (0.22 + 0.18 * std::abs(std::cos(2.5 * a))) ? 1 : 0;
    };
  if (name == "seigaiha")
    return [=](double x, double y) {
      // rows of concentric half rings, each ring resting on the two below
      const double p = w / 4, r = p / 2;
      for (int k = 0; k < 2; ++k) {
        // Row 0 has its centres in the middle of the periods; row 1 is lower and moved by half a
        // period, so its centres fall on the borders between them. Row 0 is tried first and
        // therefore covers row 1.
        const double cx = (std::floor(x / p - k * 0.5) + 0.5 + k * 0.5) * p, cy = h * (k ? 0.95 : 0.55);
        const double d = std::hypot(x - cx, y - cy) / r;
        // Only the half above the centre counts. d * 3 splits the radius into three rings,
        // coloured 1, 2, 1 from the inside out.
        if (d < 1 && y < cy) return int(std::floor(d * 3)) % 2 == 0 ? 1 : 2;
      }
      return 0;
    };
  if (name == "chevrons")
    return [=](double x, double y) {
      const double p = w / 4, t = Frac(x / p) * p, dy = std::abs(y - h / 2);
      if (dy > h * 0.35) return 0;
      // Going away from the middle line moves the stripes to the right, so the tips point left.
      const double d = t - dy * 0.8;
      return d > p * 0.2 && d < p * 0.45 ? 1 : d > p * 0.55 && d < p * 0.7 ? 2 : 0;
    };
  if (name == "beads")
    return [=](double x, double y) {
      const double p = w / 4, t = Frac(x / p) * p, dy = y - h / 2;
      if (std::abs(dy) < h * 0.04) return 2;
      const double big = std::hypot(t - p * 0.3, dy), small = std::hypot(t - p * 0.8, dy);
      return big < h * 0.3 || small < h * 0.14 ? 1 : 0;
    };
  if (name == "ribbon")
    return [=](double x, double y) {
      const double a = h / 2 + h * 0.3 * std::sin(2 * pi * x / (w / 2));
      const double b = h / 2 - h * 0.3 * std::sin(2 * pi * x / (w / 2));
      const bool front = Frac(x / (w / 2)) < 0.5;
      const bool inA = std::abs(y - a) < h * 0.1, inB = std::abs(y - b) < h * 0.1;
      if (inA && inB) return front ? 1 : 2;
      return inA ? 1 : inB ? 2 : 0;
    };
  if (name == "lace")
    return [=](double x, double y) {
      const double p = w / 6, cx = (std::floor(x / p) + 0.5) * p;
      if (y < h * 0.22) return y > h * 0.06 ? 1 : 0;
      const double r = std::hypot(x - cx, y - h * 0.22) / (p * 0.5);
      const double hole = std::hypot(x - cx, y - h * 0.42) / (p * 0.16);
      return hole < 1 ? 0 : r < 0.8 ? 2 : r < 1 ? 1 : 0;
    };
  if (name == "bamboo")
    return [=](double x, double y) {
      const double p = w / 3, t = Frac(x / p);
      if (y < h * 0.25 || y > h * 0.75) return 0;
      // The joint covers 0.06 of the period on either side of a border, so it is halved between
      // two periods and closes again where tiles meet.
      if (t < 0.06 || t > 0.94) return 1;
      return std::abs(y - h * 0.5) < h * 0.08 && t > 0.2 && t < 0.8 ? 1 : 2;
    };
  if (name == "sakura")
    return [=](double x, double y) {
      const double p = w / 3, cx = (std::floor(x / p) + 0.5) * p;
      // Distances are in units of 0.42 h, so a petal's tip, at 0.45 + 0.55 = 1, stays within the
      // tile.
      const double dx = x - cx, dy = y - h / 2, r = std::hypot(dx, dy) / (h * 0.42);
      const double a = std::atan2(dy, dx) + pi / 2;
      const double petal = std::abs(std::cos(2.5 * a));
      const double notch = std::pow(std::abs(std::sin(5 * a)), 0.5) * 0.12;
      if (r < 0.18) return 2;
      return r < 0.45 + 0.55 * std::pow(petal, 0.6) - notch * (petal > 0.9 ? 1 : 0) ? 1 : 0;
    };
  if (name == "stitch")
    return [=](double x, double y) {
      const double p = w / 8, t = Frac(x / p);
      if (std::abs(y - h / 2) < h * 0.07 && t < 0.6) return 1;
      return std::abs(y - h * 0.18) < h * 0.05 || std::abs(y - h * 0.82) < h * 0.05 ? 2 : 0;
    };
  if (name == "bunting")
    return [=](double x, double y) {
      const double p = w / 4, t = Frac(x / p) * p;
      if (y < h * 0.1) return 0;
      if (y < h * 0.16) return 2;
      // Runs from 0 at the cord to 1 at the flag's tip, at 0.9 h. The half-width shrinks with it
      // from 0.42 p to 0; halfway down it is 0.21 p.
      const double depth = (y - h * 0.16) / (h * 0.74);
      const double half = p * 0.42 * (1 - depth);
      if (depth > 1) return 0;
      return std::abs(t - p / 2) < half ? (int(std::floor(x / p)) % 2 == 0 ? 1 : 2) : 0;
    };
  if (name == "clouds")
    return [=](double x, double y) {
      const double p = w / 4, cx = (std::floor(x / p) + 0.5) * p;
      const double a = std::hypot(x - cx, y - h * 0.55) / (p * 0.36);
      const double b = std::hypot(x - cx + p * 0.5, y - h * 0.62) / (p * 0.26);
      const double c = std::hypot(x - cx - p * 0.5, y - h * 0.62) / (p * 0.26);
      // The nearest puff decides. The two smaller ones are centred on the period's borders and so
      // are shared with the neighbours, which joins the clouds into one bank.
      const double m = std::min({a, b, c});
      if (y > h * 0.8) return 0;
      return m < 0.8 ? 2 : m < 1 ? 1 : 0;
    };
  if (name == "crosses")
    return [=](double x, double y) {
      const double p = w / 4, cx = (std::floor(x / p) + 0.5) * p;
      const double dx = std::abs(x - cx), dy = std::abs(y - h / 2), arm = h * 0.32, bar = h * 0.09;
      if ((dx < bar && dy < arm) || (dy < bar && dx < arm)) return 1;
      const double mx = std::abs(Frac(x / p) * p - 0), my = dy;
      // Distance to the nearer border of the period, so the dots sit midway between the crosses
      // and each is drawn half from either side.
      return std::hypot(std::min(mx, p - mx), my) < h * 0.08 ? 2 : 0;
    };
  if (name == "dashdot")
    return [=](double x, double y) {
      const double p = w / 4, t = Frac(x / p) * p;
      if (std::abs(y - h / 2) < h * 0.12 && t < p * 0.6) return 1;
      return std::hypot(t - p * 0.8, y - h / 2) < h * 0.14 ? 2 : 0;
    };
  throw std::runtime_error("unknown pattern " + name);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    // Sources with CRLF line ends must read like those with LF. A left-over '\r' would make blank
    // lines look filled and widen each glyph row by one cell.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Each line holds a file name, a size as WxH, a pattern name and two colours; blank lines and
// those starting with '#' are skipped. An unknown pattern or bad colour throws before that tile is
// written, while tiles of earlier lines stay on disk.
void BuildTiles(const fs::path& src, const fs::path& out) {
  for (const std::string& line : Lines(src / "decolines.txt")) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string file, size, pattern, c1, c2;
    s >> file >> size >> pattern >> c1 >> c2;
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
      throw std::runtime_error("size WxH expected: " + line);
    Image img(w, h);
    Paint(img, Pattern(pattern, w, h), Hex(c1), Hex(c2));
    WriteBmp(img, out / "DecoLine" / file);
  }
}

using Glyph = std::vector<std::string>;

std::vector<Glyph> ReadGlyphs(const fs::path& file) {
  std::vector<Glyph> glyphs;
  const std::vector<std::string> lines = Lines(file);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // A glyph starts at a line of two or more characters that begins with a digit. Other lines
    // between glyphs are passed over. The number itself is not read: a glyph's place in the file
    // decides its index.
    if (l.size() < 2 || !std::isdigit(static_cast<unsigned char>(l[0]))) continue;
    // Takes the seven lines after the heading. The min keeps the range within the file, and a
    // glyph cut short by its end then fails the count below.
    Glyph g(lines.begin() + std::ptrdiff_t(i) + 1, lines.begin() + std::ptrdiff_t(std::min(i + 8, lines.size())));
    if (g.size() != 7) throw std::runtime_error("a glyph has 7 rows: " + l);
    glyphs.push_back(g);
    // Together with the loop's own step this lands on the line after the last row, so rows are
    // never taken for headings.
    i += 7;
  }
  if (glyphs.size() != 64) throw std::runtime_error("64 glyphs expected");
  return glyphs;
}

// A cell of a font style: Shape within one cell of size 1 x 1.
int CellShape(const std::string& style, double u, double v) {
  if (style == "block") return u > 0.06 && u < 0.94 && v > 0.06 && v < 0.94 ? (v < 0.5 ? 2 : 1) : 0;
  if (style == "dot") {
    const double r = std::hypot(u - 0.5, v - 0.5);
    return r < 0.25 ? 2 : r < 0.48 ? 1 : 0;
  }
  if (style == "gem") {
    const double d = std::abs(u - 0.5) + std::abs(v - 0.5);
    // The limit of 0.52 is a little over the half cell, so the corners of neighbouring gems meet
    // instead of leaving a gap.
    return d < 0.28 ? 2 : d < 0.52 ? 1 : 0;
  }
  // Has no background at all, so the frames of adjoining cells run together.
  if (style == "outline") return u > 0.18 && u < 0.82 && v > 0.18 && v < 0.82 ? 2 : 1;
  if (style == "round") {
    // Distance from an inner square of half-width 0.22, which rounds the corners. The shape ends
    // at 0.22 + 0.24 = 0.46 from the centre and leaves a narrow gap to the next cell.
    const double dx = std::max(std::abs(u - 0.5) - 0.22, 0.0), dy = std::max(std::abs(v - 0.5) - 0.22, 0.0);
    const double r = std::hypot(dx, dy);
    return r < 0.1 ? (u + v < 0.8 ? 2 : 1) : r < 0.24 ? 1 : 0;
  }
  if (style == "stripe") return u > 0.04 && u < 0.96 && v > 0.04 && v < 0.96 ? (int(v * 4) % 2 == 0 ? 1 : 2) : 0;
  if (style == "bubble") {
    // hl measures from a point up and to the left of the centre and is tested first, so the
    // highlight lies on top of the disc.
    const double r = std::hypot(u - 0.5, v - 0.5), hl = std::hypot(u - 0.36, v - 0.34);
    return hl < 0.1 ? 2 : r < 0.47 ? 1 : 0;
  }
  if (style == "stitchx") {
    const double a = std::abs(u - v), b = std::abs(u + v - 1);
    return (a < 0.18 || b < 0.18) && u > 0.08 && u < 0.92 && v > 0.08 && v < 0.92 ? (a < b ? 1 : 2) : 0;
  }
  throw std::runtime_error("unknown style " + style);
}

// The glyphs are read once and drawn anew for each line of fonts.txt, which holds the font number,
// the cell size in pixels, a cell style and two colours.
void BuildFonts(const fs::path& src, const fs::path& out) {
  const std::vector<Glyph> glyphs = ReadGlyphs(src / "glyphs.txt");
  for (const std::string& line : Lines(src / "fonts.txt")) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int number = 0, cell = 0;
    std::string style, c1, c2;
    s >> number >> cell >> style >> c1 >> c2;
    if (number <= 0 || cell <= 0) throw std::runtime_error("font number and cell size expected: " + line);
    const RGB a = Hex(c1), b = Hex(c2);
    const int margin = cell;  // one cell of space on every side
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      // The first row sets the width of the glyph. The other rows must be at least as long,
      // because the lambda indexes them with the same columns.
      const int cols = int(g[0].size());
      // A glyph 5 cells wide with cells of 4 pixels gives 5 * 4 + 8 = 28 by 7 * 4 + 8 = 36 pixels.
      Image img(cols * cell + 2 * margin, 7 * cell + 2 * margin);
      Paint(
          img,
          [&](double x, double y) {
            const double gx = (x - margin) / cell, gy = (y - margin) / cell;
            // Must come before the casts to int, which round towards zero: a point in the margin
            // at -0.5 would otherwise count as cell 0.
            if (gx < 0 || gy < 0 || gx >= cols || gy >= 7) return 0;
            const int cx = int(gx), cy = int(gy);
            if (g[std::size_t(cy)][std::size_t(cx)] != '#') return 0;
            // What is left after taking off the cell number is the place within the cell, from 0
            // up to 1: gx = 2.25 is column 2 at u = 0.25.
            return CellShape(style, gx - cx, gy - cy);
          },
          a, b);
      char name[8];
      std::snprintf(name, sizeof name, "%02d.bmp", int(i));
      WriteBmp(img, out / "Font" / std::to_string(number) / name);
    }
  }
}

}  // namespace

// Returns 2 for a wrong call, 1 when a source or a write fails, with the reason on stderr, and 0
// when all is built.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    const fs::path out = argv[2];
    // Nothing else below these folders: the fonts take every file there.
    std::error_code ec;
    // A folder that does not exist yet is no error here, so a first run works too. The old
    // pictures go before the sources are read, so a run that ends with 1 can leave the output
    // incomplete.
    fs::remove_all(out / "DecoLine", ec);
    fs::remove_all(out / "Font", ec);
    BuildTiles(argv[1], out);
    BuildFonts(argv[1], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
