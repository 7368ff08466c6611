// Rotates a 24-bit 2000 x 2000 picture by 30 degrees; reports and prints
// megapixels per second of the source.
#include <benchmark/benchmark.h>

#include "figures.h"
#include "graphics/bitmap_rotation.h"

namespace {

const TBitmap& Source() {
  static const TBitmap* b = [] {
    auto* p = new TBitmap;
    p->SetPixelFormat(pf24bit);
    p->SetSize(2000, 2000);
    for (int y = 0; y < 2000; ++y) {
      uint8_t* row = p->ScanLine(y);
      // 6000 bytes make 2000 pixels of three channels. x / 3 is the pixel's column, so its
      // channels are equal and the picture is a grey diagonal ramp: column 300 of row 0 gets 300 %
      // 251 = 49.
      for (int x = 0; x < 6000; ++x) row[x] = uint8_t((x / 3 + y) % 251);
    }
    return p;
  }();
  return *b;
}

const char* const kName = "rotate a 2000 x 2000 24-bit picture by 30 degrees";

void BM_Rotate30(benchmark::State& state) {
  const TBitmap& src = Source();
  TBitmap dst;
  for (auto _ : state)
    vn::bench::Timed(state, kName, [&] {
      RotateBitmap(src, dst, 30, {2000, 2000}, clWhite);
      benchmark::DoNotOptimize(dst.Image().Bits());
    });
  // 2000 x 2000 source pixels are 4.0 megapixels per iteration, so 20 ms reads as 200 Mpx/s.
  state.counters["Mpx/s"] = benchmark::Counter(4.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Rotate30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // A mistyped option ends the run here, before any measuring.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vn::bench::PrintRate(kName, 4.0, "Mpx");
  return 0;
}
