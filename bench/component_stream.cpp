// Writes and reads 100,000 small components of ten properties each, one
// component stream after another as object lists keep them.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/classes/class_registry.h"
#include "platform/classes/filer.h"
#include "platform/classes/ident_maps.h"

namespace {

enum TBenchKind { bkOne, bkTwo, bkThree };
const TEnumInfo BenchKindInfo{"TBenchKind", {"bkOne", "bkTwo", "bkThree"}};

class TBenchItem : public TComponent {
  VN_CLASS(TBenchItem, TComponent)
 public:
  using TComponent::TComponent;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0, Color = 0;
  bool Visible = true;
  TBenchKind Kind = bkOne;
  double Angle = 0;
  AnsiString Caption;
  int64_t Serial = 0;
};

}  // namespace

VN_PUBLISHED(TBenchItem) {
  p.Integer("Left", &TBenchItem::Left, &TBenchItem::Left);
  p.Integer("Top", &TBenchItem::Top, &TBenchItem::Top);
  p.Integer("Width", &TBenchItem::Width, &TBenchItem::Width);
  p.Integer("Height", &TBenchItem::Height, &TBenchItem::Height);
  p.Integer("Color", &TBenchItem::Color, &TBenchItem::Color).Idents(vn::ColorIdents());
  p.Bool("Visible", &TBenchItem::Visible, &TBenchItem::Visible);
  p.Enum("Kind", &TBenchItem::Kind, &TBenchItem::Kind, BenchKindInfo);
  p.Float("Angle", &TBenchItem::Angle, &TBenchItem::Angle);
  p.String("Caption", &TBenchItem::Caption, &TBenchItem::Caption);
  p.Int64("Serial", &TBenchItem::Serial, &TBenchItem::Serial);
}

namespace {

constexpr int Count = 100000;

void Fill(TBenchItem& item, int i) {
  item.Left = i % 1000;
  item.Top = i % 77;
  item.Width = 400 + i % 50;
  item.Height = 300000 + i;
  item.Color = (i % 2) ? 0x0000FF : 0x123456;
  item.Visible = (i % 3) != 0;
  item.Kind = static_cast<TBenchKind>(i % 3);
  item.Angle = (i % 360) + 0.5;
  item.Caption = "Item";
  item.Serial = i + 1;
}

void WriteAll(TMemoryStream& m) {
  TBenchItem item;
  for (int i = 0; i < Count; ++i) {
    Fill(item, i);
    WriteComponentToStream(m, &item);
  }
}

void BM_WriteComponents(benchmark::State& state) {
  for (auto _ : state) {
    TMemoryStream m;
    WriteAll(m);
    benchmark::DoNotOptimize(m.Memory());
  }
  state.counters["components/s"] =
      benchmark::Counter(double(Count) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ReadComponents(benchmark::State& state) {
  RegisterClass(TBenchItem::StaticClass());
  TMemoryStream m;
  WriteAll(m);
  for (auto _ : state) {
    m.SetPosition(0);
    for (int i = 0; i < Count; ++i) {
      std::unique_ptr<TComponent> c(ReadComponentFromStream(m, nullptr));
      benchmark::DoNotOptimize(c.get());
    }
  }
  state.counters["components/s"] =
      benchmark::Counter(double(Count) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_WriteComponents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadComponents)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
