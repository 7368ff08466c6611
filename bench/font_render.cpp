// A 20-line Japanese business-card text block (55 x 91 mm at 360 dpi),
// anti-aliased, into a 32-bit bitmap: drawn with one TextOut per line, drawn
// with one TextOut per character as the layout engine draws, and measured
// character by character; QPainter drawing and measuring the same block into
// a QImage of the same layout is the peer. The block is drawn over itself,
// which costs what drawing it on a blank page costs, so that the times are
// the text's alone. Reports the time per block, then the ratios to the peer
// from rounds that take turns.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/gdi/font_faces.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/mbcs.h"

namespace {

constexpr int kWidth = 1290, kHeight = 780, kFirstBaseline = 10, kPitch = 38, kLeft = 20;

const std::vector<AnsiString>& Lines() {
  static const std::vector<AnsiString> lines = [] {
    const AnsiString base[5] = {"株式会社ヴァルデルネスト 営業部"_sj, "第一課 課長代理 山田 太郎"_sj,
                                "〒100-0001 東京都千代田区千代田1-1"_sj, "TEL 03-1234-5678 FAX 03-1234-5679"_sj,
                                "yamada@example.co.jp （平日９時〜１８時）"_sj};
    std::vector<AnsiString> out;
    for (int i = 0; i < 20; ++i) out.push_back(base[i % 5]);
    return out;
  }();
  return lines;
}

unsigned CodeAt(const AnsiString& line, std::size_t i, std::size_t& n) {
  n = vn::SjisCharLen(line, i);
  return n == 2 ? unsigned(uint8_t(line[i])) << 8 | uint8_t(line[i + 1]) : uint8_t(line[i]);
}

struct Card {
  HBITMAP bits = CreateBitmap(kWidth, kHeight, 32);
  std::unique_ptr<vn::DeviceContext> dc = CreateBitmapDC(bits, 360);
  // Per line: byte offset, byte count and pen position of each character, as
  // the layout engine places them from the measured widths.
  struct Char {
    int At, Bytes, X;
  };
  std::vector<std::vector<Char>> chars;
  Card() {
    LOGFONT lf;
    lf.lfHeight = -36;  // 2.5 mm
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfFaceName = "ＭＳ 明朝"_sj;
    SelectObject(dc.get(), CreateFontIndirect(lf));
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextAlign(dc.get(), TA_BASELINE);
    for (const AnsiString& line : Lines()) {
      std::vector<Char> row;
      int x = kLeft;
      for (std::size_t i = 0, n = 0; i < line.size(); i += n) {
        ABC abc;
        GetCharABCWidths(dc.get(), CodeAt(line, i, n), CodeAt(line, i, n), &abc);
        row.push_back({int(i), int(n), x});
        x += abc.abcA + int(abc.abcB) + abc.abcC;
      }
      chars.push_back(std::move(row));
    }
  }
  void Clear() { bits->Fill(bits->ColorToValue(0xFFFFFF)); }
  void DrawLines() {
    int y = kFirstBaseline + 30;
    for (const AnsiString& line : Lines()) {
      TextOut(dc.get(), kLeft, y, line.data(), int(line.size()));
      y += kPitch;
    }
  }
  void DrawChars() {
    int y = kFirstBaseline + 30;
    for (std::size_t k = 0; k < chars.size(); ++k) {
      const AnsiString& line = Lines()[k];
      for (const Char& c : chars[k]) TextOut(dc.get(), c.X, y, line.data() + c.At, c.Bytes);
      y += kPitch;
    }
  }
  long Measure() {
    long total = 0;
    for (const AnsiString& line : Lines())
      for (std::size_t i = 0, n = 0; i < line.size(); i += n) {
        const unsigned code = CodeAt(line, i, n);
        ABC abc;
        GetCharABCWidths(dc.get(), code, code, &abc);
        total += abc.abcA + abc.abcB + abc.abcC;
      }
    return total;
  }
};

// The peer: the same face, size and lines, unhinted like ours.
struct QtCard {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  QFont font;
  std::vector<QString> lines;
  QtCard() {
    font.setFamily(QString::fromStdString(vn::MappedFamily("ＭＳ 明朝"_sj)));
    font.setPixelSize(36);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    for (const AnsiString& line : Lines()) lines.push_back(QString::fromStdString(vn::SjisToUtf8(line)));
  }
  void Clear() { image.fill(Qt::white); }
  void Draw() {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    int y = kFirstBaseline + 30;
    for (const QString& line : lines) {
      p.drawText(kLeft, y, line);
      y += kPitch;
    }
  }
  double Measure() {
    const QFontMetricsF metrics(font);
    double total = 0;
    for (const QString& line : lines)
      for (QChar c : line)
        total += metrics.leftBearing(c) + metrics.horizontalAdvance(c) + metrics.rightBearing(c);
    return total;
  }
};

Card& OurCard() {
  static Card card;
  return card;
}
QtCard& PeerCard() {
  static QtCard card;
  return card;
}

void BM_DrawBlock(benchmark::State& state) {
  Card& card = OurCard();
  card.Clear();
  for (auto _ : state) card.DrawLines();
  state.SetLabel("20 lines, one TextOut per line");
}
BENCHMARK(BM_DrawBlock)->Unit(benchmark::kMillisecond);

void BM_DrawBlockChars(benchmark::State& state) {
  Card& card = OurCard();
  card.Clear();
  for (auto _ : state) card.DrawChars();
  state.SetLabel("20 lines, one TextOut per character");
}
BENCHMARK(BM_DrawBlockChars)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawBlock(benchmark::State& state) {
  QtCard& card = PeerCard();
  card.Clear();
  for (auto _ : state) card.Draw();
  state.SetLabel("peer: 20 lines, drawText per line");
}
BENCHMARK(BM_QPainterDrawBlock)->Unit(benchmark::kMillisecond);

void BM_MeasureBlock(benchmark::State& state) {
  Card& card = OurCard();
  for (auto _ : state) benchmark::DoNotOptimize(card.Measure());
  state.SetLabel("GetCharABCWidths per character");
}
BENCHMARK(BM_MeasureBlock)->Unit(benchmark::kMicrosecond);

void BM_QFontMetricsMeasureBlock(benchmark::State& state) {
  QtCard& card = PeerCard();
  for (auto _ : state) benchmark::DoNotOptimize(card.Measure());
  state.SetLabel("peer: bearings and advance per character");
}
BENCHMARK(BM_QFontMetricsMeasureBlock)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Best processor time of several rounds, ours and the peer's taking turns so
// that a busy machine weighs on both alike.
template <class F>
double Best(F f, int reps) {
  const double start = CpuSeconds();
  for (int i = 0; i < reps; ++i) f();
  return (CpuSeconds() - start) / reps;
}

void PrintRatios() {
  Card& ours = OurCard();
  QtCard& peer = PeerCard();
  double lines = 1e9, chars = 1e9, qt = 1e9, measure = 1e9, qtMeasure = 1e9;
  ours.Clear();
  peer.Clear();
  for (int round = 0; round < 7; ++round) {
    lines = std::min(lines, Best([&] { ours.DrawLines(); }, 10));
    chars = std::min(chars, Best([&] { ours.DrawChars(); }, 10));
    qt = std::min(qt, Best([&] { peer.Draw(); }, 10));
    measure = std::min(measure, Best([&] { benchmark::DoNotOptimize(ours.Measure()); }, 200));
    qtMeasure = std::min(qtMeasure, Best([&] { benchmark::DoNotOptimize(peer.Measure()); }, 200));
  }
  std::printf("20-line block at 360 dpi, speed relative to QPainter (above 1 is faster):\n");
  std::printf("  drawn, TextOut per line:      %.3f ms, QPainter %.3f ms, ratio %.2f\n", lines * 1e3, qt * 1e3,
              qt / lines);
  std::printf("  drawn, TextOut per character: %.3f ms, QPainter %.3f ms, ratio %.2f\n", chars * 1e3, qt * 1e3,
              qt / chars);
  std::printf("  measured per character:       %.1f us, QFontMetrics %.1f us, ratio %.2f\n", measure * 1e6,
              qtMeasure * 1e6, qtMeasure / measure);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
