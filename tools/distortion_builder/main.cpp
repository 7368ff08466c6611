// Builds the distortion file of the text transform dialogs from
// data/distortions/presets.txt, and the chooser's pattern picture, whose
// cell i shows a sample word drawn through preset i by the text object
// itself (so the pictures and the presets cannot disagree):
//   vn_distortion_builder <presets.txt> <valdernest.cdd> <picture folder>
// The picture folder gets transform_pattern.bmp and transform_pattern@2x.bmp,
// 8-bit BMP files the skin builder packs as "TransformPattern".
#include <QApplication>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/text/cdd_file.h"
#include "graphics/coons_patch.h"
#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/text/profile_text.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/little_endian.h"
#include "platform/rtl/streams.h"
#include "platform/storage/structured_storage.h"

namespace {

constexpr int kCellW = 94, kCellH = 37, kCols = 4, kRows = 16, kPoints = 9;
constexpr uint32_t kInk = 0x2F3540;  // RGB of the sample word

struct Shape {
  std::string Name;
  double T0, T1, B0, B1, A, B, W, V, P, PH, S, N;
};

bool ReadShapes(const char* file, std::vector<Shape>& out) {
  std::ifstream in(file);
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    Shape s;
    if (!(f >> s.Name >> s.T0 >> s.T1 >> s.B0 >> s.B1 >> s.A >> s.B >> s.W >> s.V >> s.P >> s.PH >> s.S >> s.N)) {
      std::fprintf(stderr, "%s:%d: a name and twelve numbers expected\n", file, no);
      return false;
    }
    out.push_back(s);
  }
  return bool(in.eof());
}

struct Pt {
  double X, Y;
};

Pt Map(const Shape& s, double x, double y) {
  const double pi = 3.14159265358979323846, ph = s.PH * pi / 180;
  const double wave = std::sin(2 * pi * s.P * x + ph), arc = std::sin(pi * x);
  const double top = s.T0 + (s.T1 - s.T0) * x - s.A * arc + s.W * wave;
  const double bottom = s.B0 + (s.B1 - s.B0) * x - s.B * arc + s.V * wave;
  const double narrow = 1 - std::max(s.N, 0.0) * (1 - y) - std::max(-s.N, 0.0) * y;
  return {0.5 + (x - 0.5) * narrow + s.S * (0.5 - y), top + (bottom - top) * y};
}

// A stable identity from the name: two FNV-1a passes, marked as a random GUID.
void NameGuid(const std::string& name, uint8_t out[16]) {
  for (int half = 0; half < 2; ++half) {
    uint64_t h = 0xCBF29CE484222325ull ^ uint64_t(half + 1) * 0x9E3779B97F4A7C15ull;
    for (char c : "valdernest.distortion." + name) h = (h ^ uint8_t(c)) * 0x100000001B3ull;
    vn::StoreLE32(out + 8 * half, uint32_t(h));
    vn::StoreLE32(out + 8 * half + 4, uint32_t(h >> 32));
  }
  out[7] = uint8_t((out[7] & 0x0F) | 0x40);
  out[8] = uint8_t((out[8] & 0x3F) | 0x80);
}

// The preset as the stored form: the four sides sampled through the shape,
// scaled into the unit square; inner points are smooth, the corners sharp.
void BuildPreset(const Shape& s, TCoonsDistortion& d) {
  std::vector<Pt> sides[4];
  for (int k = 0; k < kPoints; ++k) {
    const double t = double(k) / (kPoints - 1);
    sides[cdTop].push_back(Map(s, t, 0));
    sides[cdRight].push_back(Map(s, 1, t));
    sides[cdBottom].push_back(Map(s, t, 1));
    sides[cdLeft].push_back(Map(s, 0, t));
  }
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (auto& side : sides)
    for (const Pt& p : side) {
      x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    }
  TMemoryStream m;
  uint8_t head[32];
  NameGuid(s.Name, head);
  for (int i = 0; i < 4; ++i) vn::StoreLE32(head + 16 + 4 * i, kPoints);
  m.WriteBuffer(head, 32);
  uint8_t buf[20];
  for (auto& side : sides)
    for (const Pt& p : side) {
      vn::graphics::WriteExtended((p.X - x0) / (x1 - x0), buf);
      vn::graphics::WriteExtended((p.Y - y0) / (y1 - y0), buf + 10);
      m.WriteBuffer(buf, 20);
    }
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < kPoints; ++k) {
      const uint8_t type = k == 0 || k == kPoints - 1 ? 0 : 1;
      m.WriteBuffer(&type, 1);
    }
  m.SetPosition(0);
  d.ReadData(m);
}

void Put16(std::string& b, uint32_t v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// The rendered cells as an 8-bit BMP: a ramp of 256 tints from white to the
// ink, each pixel the tint of its coverage.
bool WriteBmp(const vn::Dib& bits, const std::string& file) {
  const int w = bits.Width(), h = bits.Height(), stride = (w + 3) & ~3;
  std::string b = "BM";
  Put32(b, uint32_t(14 + 40 + 1024 + stride * h));
  Put32(b, 0);
  Put32(b, 14 + 40 + 1024);
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 0);
  Put32(b, uint32_t(stride * h));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 256);
  Put32(b, 0);
  const int ink[3] = {int(kInk & 0xFF), int((kInk >> 8) & 0xFF), int(kInk >> 16)};  // B, G, R
  for (int k = 0; k < 256; ++k) {
    for (int c = 0; c < 3; ++c) b += char(255 - (255 - ink[c]) * k / 255);
    b += char(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = bits.PixelColor(x, y);
      const int g = int((c >> 8) & 0xFF), inkG = int((kInk >> 8) & 0xFF);
      b += char(std::clamp((255 - g) * 255 / (255 - inkG), 0, 255));
    }
    b.append(size_t(stride - w), '\0');
  }
  const std::string temp = file + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(b.data(), std::streamsize(b.size()));
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

// One site holding the 64 sample words, one a cell, painted at scale percent.
bool RenderPattern(const std::vector<TCoonsDistortion*>& presets, int scale, const std::string& file) {
  TDrawSite site;
  site.Scaler()->SetUnitDPI(254);
  site.SetLogSize(kCellW * kCols, kCellH * kRows);
  site.SetBorder(false);
  TStringList word;
  word.Add("ABCDE");
  for (size_t i = 0; i < presets.size(); ++i) {
    auto* text = new TLOTextVardelV3();
    site.InsertComponent(text);
    site.AddObject(text);
    text->Font().SetName("ＭＳ Ｐゴシック"_sj);
    text->Font().SetSize(20);
    text->Font().SetStyle(TFontStyles{fsBold});
    text->TextColor().SetColor(TColor(0x40352F));
    text->SetText(word);
    const int x = int(i % kCols) * kCellW, y = int(i / kCols) * kCellH;
    text->SetObjectRect(TRect{x + 8, y + 5, x + kCellW - 8, y + kCellH - 5});
    text->SetCoonsDistortion(*presets[i]);
    text->SetDistortionRatio(100);
  }
  HBITMAP bits = CreateBitmap(kCellW * kCols * scale / 100, kCellH * kRows * scale / 100, 32);
  bits->Fill(bits->ColorToValue(0xFFFFFF));
  auto dc = CreateBitmapDC(bits, 254);
  SetBkMode(dc.get(), TRANSPARENT);
  TCanvas canvas;
  canvas.SetHandle(dc.get());
  site.DrawTo(&canvas, TPoint{0, 0}, scale);
  canvas.SetHandle(nullptr);
  return WriteBmp(*bits, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <presets.txt> <distortion file> <picture folder>\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeLayoutModule();
  vn::InstallCanvasText();
  std::vector<Shape> shapes;
  if (!ReadShapes(argv[1], shapes)) return 1;
  if (shapes.size() != size_t(kCols * kRows)) {
    std::fprintf(stderr, "%s: %d presets expected, %zu found\n", argv[1], kCols * kRows, shapes.size());
    return 1;
  }
  std::vector<std::unique_ptr<TCoonsDistortion>> owned;
  std::vector<const TCoonsDistortion*> presets;
  std::vector<TCoonsDistortion*> drawn;
  for (const Shape& s : shapes) {
    owned.push_back(std::make_unique<TCoonsDistortion>());
    BuildPreset(s, *owned.back());
    presets.push_back(owned.back().get());
    drawn.push_back(owned.back().get());
  }
  try {
    // A fixed time (2000-01-01) in every storage: the same presets, the same bytes.
    vn::storage::SetFixedFileTime(125911584000000000ull);
    const std::string cdd = argv[2], temp = cdd + ".new";
    vn::dialogs::WriteCDDFile(temp.c_str(), presets);
    if (std::rename(temp.c_str(), cdd.c_str()) != 0) throw std::runtime_error("cannot replace " + cdd);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
    return 1;
  }
  const std::string folder = std::string(argv[3]) + "/";
  if (!RenderPattern(drawn, 100, folder + "transform_pattern.bmp") ||
      !RenderPattern(drawn, 200, folder + "transform_pattern@2x.bmp")) {
    std::fprintf(stderr, "%s: cannot write the pattern pictures\n", argv[3]);
    return 1;
  }
  return 0;
}
