// Builds the picture collections from their readable sources:
//   vn_picture_content PICTURES_DIR CLIPART_DIR OUTPUT_DIR
// PICTURES_DIR/pictures.txt lists one picture a line ("path WxH figure
// arguments..."), drawn here into BMP, PNG or JPEG files by the path's
// extension; every *.dat and *.ids beside it is an index, written below
// OUTPUT_DIR in Shift-JIS at the path its first line ("; path: ...") names.
// Every CLIPART_DIR/*.txt is a genre of vector clip art (clipart.cpp).
// Same sources, same bytes.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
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

#include "clipart.h"
#include "raster.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/png_image.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/ansi_string.h"

namespace {

namespace fs = std::filesystem;
using vn::content::Hex;
using vn::content::Image;
using vn::content::Len;
using vn::content::Mix;
using vn::content::RGB;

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

// The picture in the format its extension names: BMP; PNG for the tiles and
// frames; JPEG for the photographic backgrounds, which would be large else.
void WritePicture(const Image& img, const fs::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".bmp") {
    WriteBmp(img, path);
  } else {
    vn::Dib dib(img.w, img.h, 24);
    for (int y = 0; y < img.h; ++y) {
      uint8_t* row = dib.ScanLine(y);
      for (int x = 0; x < img.w; ++x) {
        const RGB& c = img.px[std::size_t(y) * img.w + x];
        row[x * 3] = uint8_t(c.b), row[x * 3 + 1] = uint8_t(c.g), row[x * 3 + 2] = uint8_t(c.r);
      }
    }
    std::vector<uint8_t> bytes;
    if (ext == ".png") {
      TMemoryStream stream;
      vn::graphics::WritePNG(dib, false, stream);
      const auto* data = static_cast<const uint8_t*>(stream.Memory());
      bytes.assign(data, data + stream.Size());
    } else if (ext == ".jpg") {
      bytes = vn::graphics::EncodeJPEG(dib, 90);
    } else {
      throw std::runtime_error("unknown picture format: " + ext);
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  vn::content::NoteWritten(path);
}

// Shapes on u, v in [-1, 1]: inside when the function says so.
using Shape = std::function<bool(double u, double v)>;

Shape Star(int points, double inner) {
  return [=](double u, double v) {
    const double pi = 3.14159265358979323846;
    double a = std::atan2(u, -v), r = Len(u, v);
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
      const double r = Len(u, v), a = std::atan2(v, u);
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
  auto inside = [&](double px, double py) {
    const double u = (px - x0) / (x1 - x0) * 2 - 1, v = (py - y0) / (y1 - y0) * 2 - 1;
    return std::fabs(u) <= 1 && std::fabs(v) <= 1 && s(u, v);
  };
  // Away from an edge the corners and the centre agree: no need to sample.
  const bool c = inside(x + 0.5, y + 0.5);
  if (inside(x, y) == c && inside(x + 1, y) == c && inside(x, y + 1) == c && inside(x + 1, y + 1) == c)
    return c ? 1 : 0;
  int in = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
      const double u = (px - x0) / (x1 - x0) * 2 - 1, v = (py - y0) / (y1 - y0) * 2 - 1;
      in += std::fabs(u) <= 1 && std::fabs(v) <= 1 && s(u, v);
    }
  return in / 16.0;
}

// Three box blurs of radius r over a mask of 0..255: a soft, Gaussian-like
// edge. Running sums keep it cheap on pictures of print size.
std::vector<int> Blur(std::vector<int> m, int w, int h, int r) {
  std::vector<int> line;
  for (int pass = 0; pass < 3; ++pass)
    for (int dir = 0; dir < 2; ++dir) {
      const int n = dir ? h : w, lines = dir ? w : h, cnt = 2 * r + 1;
      auto at = [&](int l, int k) -> int& { return dir ? m[std::size_t(k) * w + l] : m[std::size_t(l) * w + k]; };
      for (int l = 0; l < lines; ++l) {
        line.resize(std::size_t(n));
        for (int k = 0; k < n; ++k) line[std::size_t(k)] = at(l, k);
        auto get = [&](int k) { return line[std::size_t(std::clamp(k, 0, n - 1))]; };
        int sum = 0;
        for (int d = -r; d <= r; ++d) sum += get(d);
        for (int k = 0; k < n; ++k) {
          at(l, k) = (sum + cnt / 2) / cnt;
          sum += get(k + r + 1) - get(k - r);
        }
      }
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
                                : Len(x - (w - 1) / 2.0, y - (h - 1) / 2.0) / Len(w / 2.0, h / 2.0);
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
          on = int(Len(x - w / 2.0, y - h / 2.0)) / (period / 2) % 2 == 0;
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
  } else if (figure == "wagara") {  // name fg bg line-width [tiles-across [tiles-down]]
    const std::string name = a.Str();
    const RGB fg = a.Col(), bg = a.Col();
    const double width = std::stod(a.Str());
    const int nx = a.next < a.v.size() ? a.Int() : 1, ny = a.next < a.v.size() ? a.Int() : nx;
    if (nx < 1 || ny < 1 || nx > 64 || ny > 64) throw std::runtime_error("1 to 64 tiles expected");
    if (!vn::content::DrawWagara(img, name, fg, bg, width, nx, ny))
      throw std::runtime_error("unknown pattern: " + name);
  } else if (figure == "texture") {  // name c1 c2 seed
    const std::string name = a.Str();
    const RGB c1 = a.Col(), c2 = a.Col();
    if (!vn::content::DrawTexture(img, name, c1, c2, a.Int()))
      throw std::runtime_error("unknown texture: " + name);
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

// The band's share of its second colour: "check" (small squares), "stripe"
// (diagonal), "dots" or "solid".
double Band(const std::string& style, int x, int y, int cell) {
  if (style == "check") return double((x / cell + y / cell) % 2) * 0.5;
  if (style == "stripe") return (x + y) / cell % 2 ? 1.0 : 0.0;
  if (style == "dots") {
    const double u = x % (2 * cell) - cell + 0.5, v = y % (2 * cell) - cell + 0.5;
    return u * u + v * v <= cell * cell * 0.36 ? 1.0 : 0.0;
  }
  if (style == "solid") return 0;
  throw std::runtime_error("unknown band style: " + style);
}

// The window's coverage, 0..255 a pixel; softened for the blurred variants.
std::vector<int> WindowMask(const Image& img, const Shape& window, double margin, bool blurred) {
  const int w = img.w, h = img.h;
  std::vector<int> mask(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mask[std::size_t(y) * w + x] = int(
          std::lround(255 * Coverage(window, x, y, w * margin, h * margin, w * (1 - margin), h * (1 - margin))));
  return blurred ? Blur(mask, w, h, std::max(1, std::min(w, h) / 40)) : mask;
}

// A photo frame around a window of a shape. "plain" paints the band and
// leaves the window in the colour the picture shows through ($F0F0F0);
// "thumb" the same with the window in the thumbnails' see-through colour
// ($607090 as the browser names colours, $BBGGRR); "blur" is the opacity
// map used in place of the frame: white where the picture shows, black
// where it is gone, soft between.
void DrawFrame(Image& img, const std::string& variant, const Shape& window, double margin, RGB band, RGB band2,
               const std::string& style) {
  const int w = img.w, h = img.h, cell = std::max(3, std::min(w, h) / 40);
  if (variant != "thumb" && variant != "plain" && variant != "blur")
    throw std::runtime_error("frame thumb, plain or blur expected: " + variant);
  const std::vector<int> mask = WindowMask(img, window, margin, variant == "blur");
  const RGB hole = variant == "thumb" ? RGB{0x90, 0x70, 0x60} : RGB{0xF0, 0xF0, 0xF0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double t = mask[std::size_t(y) * w + x] / 255.0;
      if (variant == "blur")
        img.at(x, y) = Mix({0, 0, 0}, {255, 255, 255}, t);
      else  // a hard edge: the window is found by its exact colour
        img.at(x, y) = t >= 0.5 ? hole : Mix(band, band2, Band(style, x, y, cell));
    }
}

// An overlay frame of a background: a grey map through which the frame
// colour the user picks mixes in, white on the band (light grey where its
// pattern is), black in the window, where the background stays as it is;
// "blur" softens the window's edge; "thumb" shows the frame as it first
// appears, black at half strength over white.
void DrawOverlay(Image& img, const std::string& variant, const Shape& window, double margin,
                 const std::string& style) {
  const int w = img.w, h = img.h, cell = std::max(3, std::min(w, h) / 40);
  if (variant != "thumb" && variant != "plain" && variant != "blur")
    throw std::runtime_error("overlay thumb, plain or blur expected: " + variant);
  const std::vector<int> mask = WindowMask(img, window, margin, variant == "blur");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double t = mask[std::size_t(y) * w + x] / 255.0;
      const RGB level = Mix({255, 255, 255}, {0x90, 0x90, 0x90}, Band(style, x, y, cell));
      const RGB map = Mix(level, {0, 0, 0}, t);
      img.at(x, y) = variant == "thumb" ? Mix({255, 255, 255}, {0, 0, 0}, map.r / 255.0 * 0.5) : map;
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
  if (w < 8 || h < 8 || w > 3000 || h > 3000) throw std::runtime_error("size out of range: " + size);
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
  } else if (figure == "frame") {  // variant shape band band2 [margin % [style]]
    const std::string variant = a.Str();
    const Shape s = NamedShape(a.Str());
    const RGB band = a.Col(), band2 = a.Col();
    const double margin = a.next < a.v.size() ? a.Int() / 100.0 : 0.1;
    DrawFrame(img, variant, s, margin, band, band2, a.next < a.v.size() ? a.Str() : "check");
  } else if (figure == "overlay") {  // variant shape margin % style
    const std::string variant = a.Str();
    const Shape s = NamedShape(a.Str());
    const double margin = a.Int() / 100.0;
    DrawOverlay(img, variant, s, margin, a.Str());
  } else {
    DrawPattern(img, figure, a);
  }
  WritePicture(img, out / path);
}

// Pictures of the collections' folders that this run did not write are left
// from older sources; a browser would still list them.
void RemoveStalePictures(const fs::path& out) {
  for (const char* folder : {"BackGrnd", "Illust"}) {
    if (!fs::exists(out / folder)) continue;
    std::vector<fs::path> stale;
    for (const auto& e : fs::recursive_directory_iterator(out / folder)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (e.is_regular_file() && (ext == ".bmp" || ext == ".png" || ext == ".jpg" || ext == ".emf") &&
          !vn::content::Written().count(fs::weakly_canonical(e.path()).string()))
        stale.push_back(e.path());
    }
    for (const fs::path& p : stale) fs::remove(p);
  }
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
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PICTURES_DIR CLIPART_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path src = argv[1], clipart = argv[2], out = argv[3];
  int count = 0, lineNo = 0;
  try {
    std::ifstream list(src / "pictures.txt");
    if (!list) throw std::runtime_error("cannot read pictures.txt");
    std::vector<std::pair<int, std::string>> lines;
    for (std::string line; std::getline(list, line);) {
      ++lineNo;
      const std::size_t start = line.find_first_not_of(" \t\r");
      if (start == std::string::npos || line[start] == '#') continue;
      lines.emplace_back(lineNo, line);
    }
    // Every picture stands alone, so they are drawn side by side; the bytes
    // do not depend on the order.
    std::atomic<std::size_t> next{0};
    std::mutex failed;
    std::string failure;
    auto work = [&] {
      for (std::size_t i; (i = next++) < lines.size();) {
        try {
          Build(out, lines[i].second);
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(failed);
          if (failure.empty()) failure = "pictures.txt:" + std::to_string(lines[i].first) + ": " + e.what();
          next = lines.size();
        }
      }
    };
    std::vector<std::thread> threads;
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    if (!failure.empty()) throw std::runtime_error(failure);
    count = int(lines.size());
    std::vector<fs::path> indexes;
    for (const auto& e : fs::directory_iterator(src))
      if (e.path().extension() == ".dat" || e.path().extension() == ".ids") indexes.push_back(e.path());
    std::sort(indexes.begin(), indexes.end());
    for (const fs::path& p : indexes) WriteIndex(out, p);
    std::vector<fs::path> genres;
    for (const auto& e : fs::directory_iterator(clipart))
      if (e.path().extension() == ".txt") genres.push_back(e.path());
    std::sort(genres.begin(), genres.end());
    int figures = 0;
    for (const fs::path& g : genres) figures += vn::content::BuildClipArt(g, out);
    RemoveStalePictures(out);
    std::printf("%s: %d pictures, %d clip-art figures, %zu indexes\n", argv[3], count, figures, indexes.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
