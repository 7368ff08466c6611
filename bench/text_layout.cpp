// Lays out and renders a 20-line Japanese business-card text block (a 55 x 91
// mm card at 360 dpi) through the text engine: measured once, then drawn on a
// canvas that maps document units; also the block laid out afresh for every
// render, and recorded as a vector path. Reports the time per render.
#include <benchmark/benchmark.h>

#include <memory>

#include "layout/text/text_layout.h"
#include "graphics/scaler.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text_api.h"

namespace {

std::unique_ptr<TSimpleText> Block() {
  const AnsiString base[5] = {"株式会社ヴァルデルネスト 営業部"_sj, "第一課 課長代理 山田 太郎"_sj,
                              "〒100-0001 東京都千代田区千代田1-1"_sj, "TEL 03-1234-5678 FAX 03-1234-5679"_sj,
                              "yamada@example.co.jp （平日９時〜１８時）"_sj};
  auto t = std::make_unique<TSimpleText>();
  t->Font().SetName("ＭＳ 明朝"_sj);
  t->Font().SetSize(7);  // 2.5 mm
  for (int i = 0; i < 20; ++i) t->Text().Add(base[i % 5]);
  t->SetLineSpacing(2);
  return t;
}

struct Card {
  HBITMAP bits = CreateBitmap(1290, 780, 32);
  std::unique_ptr<vn::DeviceContext> dc = CreateBitmapDC(bits, 360);
  TCanvas canvas;
  Card() {
    vn::InstallCanvasText();
    canvas.SetHandle(dc.get());
    SetBkMode(dc.get(), TRANSPARENT);
    TScaler scaler;
    scaler.SetUnitDPI(254);
    scaler.ApplyToCanvas(&canvas, 360);
  }
  ~Card() { canvas.SetHandle(nullptr); }
};

const TRect kBox{20, 20, 890, 530};

void BM_RenderBlock(benchmark::State& state) {
  Card card;
  auto t = Block();
  t->MeasureText(kBox, false);
  for (auto _ : state) {
    card.bits->Fill(card.bits->ColorToValue(0xFFFFFF));
    t->Draw(card.canvas, kBox);
  }
  state.SetLabel("20 lines per render, 360 dpi");
}
BENCHMARK(BM_RenderBlock)->Unit(benchmark::kMillisecond);

void BM_LayoutAndRenderBlock(benchmark::State& state) {
  Card card;
  for (auto _ : state) {
    auto t = Block();
    card.bits->Fill(card.bits->ColorToValue(0xFFFFFF));
    t->Draw(card.canvas, kBox);
  }
  state.SetLabel("new engine per render");
}
BENCHMARK(BM_LayoutAndRenderBlock)->Unit(benchmark::kMillisecond);

void BM_BuildPath(benchmark::State& state) {
  auto t = Block();
  for (auto _ : state) {
    TStroke path;
    t->BuildPath(path, kBox, true);
    benchmark::DoNotOptimize(path.GetCount());
  }
}
BENCHMARK(BM_BuildPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
