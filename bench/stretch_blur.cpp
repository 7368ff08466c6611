// Resamples a 24-bit 2000 x 2000 bitmap to 3000 x 3000 with StretchBitmapRect
// in each mode and blurs it with the fixed and the float filters; reports
// megapixels per second (of the destination for the stretch, of the picture
// for the blur).
#include <benchmark/benchmark.h>

#include <random>

#include "graphics/resampling.h"

namespace {

std::unique_ptr<TBitmap> Picture(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  return b;
}

TBitmap& Source() {
  static const std::unique_ptr<TBitmap> source = [] {
    auto b = Picture(2000, 2000);
    std::mt19937 rng(7);
    for (int y = 0; y < 2000; ++y) {
      uint8_t* row = b->ScanLine(y);
      for (int x = 0; x < 6000; ++x) row[x] = uint8_t((x / 3 + y) % 251 + (rng() & 3));
    }
    return b;
  }();
  return *source;
}

void Megapixels(benchmark::State& state, double pixels) {
  state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StretchBitmapRect(benchmark::State& state) {
  const int mode = int(state.range(0));
  auto dest = Picture(3000, 3000);
  for (auto _ : state) {
    StretchBitmapRect(dest.get(), &Source(), {0, 0, 2000, 2000}, mode, 0);
    benchmark::DoNotOptimize(dest->ScanLine(0));
  }
  Megapixels(state, 3000.0 * 3000.0);
}
BENCHMARK(BM_StretchBitmapRect)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BlurBitmapRect(benchmark::State& state) {
  const double radius = double(state.range(0));
  TBitmap work;
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(&Source());
    work.ScanLine(0);  // its own pixels before the clock runs
    state.ResumeTiming();
    BlurBitmapRect(&work, {0, 0, 2000, 2000}, radius, radius);
  }
  Megapixels(state, 2000.0 * 2000.0);
}
// Radius 8 takes the 16.16 filter, 40 the float one.
BENCHMARK(BM_BlurBitmapRect)->ArgName("radius")->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
