// Decodes a 12-megapixel (4000 x 3000) photo-like JPEG at full size and at
// 1/2, 1/4 and 1/8, through the picture decoder and through libjpeg-turbo
// called directly with the same settings; both allocate their output for
// each decode. Then blends two 2000 x 2000 bitmaps through an alpha map.
// Prints the median time of each and, per scale, the decoder's speed as a
// ratio to libjpeg-turbo's, both measured in turns in the same iterations.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "figures.h"
#include "graphics/blenders.h"
#include "graphics/formats/jpeg_image.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Smooth light, texture and a little noise, as a photograph has.
const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> data = [] {
    vn::Dib d(kWidth, kHeight, 24, true);
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = d.ScanLine(y);
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          seed = seed * 1664525 + 1013904223;
          const int light = (x / 20 + y / 15 + c * 40) % 200;
          const int texture = ((x * (c + 3)) ^ (y * 5)) % 23;
          row[3 * x + c] = uint8_t(light + texture + int(seed >> 29));
        }
    }
    return vn::graphics::EncodeJPEG(d, 85);
  }();
  return data;
}

std::string Name(const char* who, int denom) { return std::string(who) + " 1/" + std::to_string(denom); }

void DecodeOurs(const std::vector<uint8_t>& data, int denom) {
  vn::graphics::JPEGDecodeOptions o;
  o.ScaleDenom = denom;
  vn::Dib d = vn::graphics::DecodeJPEG(data.data(), data.size(), o);
  benchmark::DoNotOptimize(d.Bits());
}

// libjpeg-turbo alone: the same colour order, DCT and upsampling, into a
// buffer allocated for the decode, all rows it can give at each call.
void DecodePeer(const std::vector<uint8_t>& data, int denom) {
  jpeg_decompress_struct ci;
  jpeg_error_mgr err;
  ci.err = jpeg_std_error(&err);
  jpeg_create_decompress(&ci);
  jpeg_mem_src(&ci, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&ci, TRUE);
  ci.scale_num = 1;
  ci.scale_denom = unsigned(denom);
  ci.out_color_space = JCS_EXT_BGR;
  ci.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&ci);
  const size_t stride = (size_t(ci.output_width) * 3 + 3) & ~size_t(3);
  auto* out = static_cast<uint8_t*>(std::malloc(stride * ci.output_height));
  std::vector<JSAMPROW> rows(ci.output_height);
  for (JDIMENSION y = 0; y < ci.output_height; ++y) rows[y] = out + y * stride;
  while (ci.output_scanline < ci.output_height)
    jpeg_read_scanlines(&ci, rows.data() + ci.output_scanline, ci.output_height - ci.output_scanline);
  jpeg_finish_decompress(&ci);
  jpeg_destroy_decompress(&ci);
  benchmark::DoNotOptimize(out);
  std::free(out);
}

// Each iteration decodes with both, in turns, so that both see the same
// machine; the iteration's time is ours.
void BM_DecodeJPEG(benchmark::State& state) {
  const std::vector<uint8_t>& data = Jpeg();
  const int denom = int(state.range(0));
  bool peerFirst = false;
  double peer = 0;
  for (auto _ : state) {
    auto runPeer = [&] {
      peer += vn::bench::Timed(Name("libjpeg-turbo", denom), [&] { DecodePeer(data, denom); });
    };
    if (peerFirst) runPeer();
    vn::bench::Timed(state, Name("ours", denom), [&] { DecodeOurs(data, denom); });
    if (!peerFirst) runPeer();
    peerFirst = !peerFirst;
  }
  state.counters["peer_ms"] = benchmark::Counter(peer * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_DecodeJPEG)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void Fill(TBitmap& b, TPixelFormat f, int seed) {
  b.SetPixelFormat(f);
  b.SetSize(2000, 2000);
  const int bytes = f == pf8bit ? 2000 : 6000;
  for (int y = 0; y < 2000; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < bytes; ++x) row[x] = uint8_t((x + y * seed) % 256);
  }
}

void BM_BlendAlphaMap(benchmark::State& state) {
  TBitmap dest, source, alpha;
  Fill(dest, pf24bit, 3);
  Fill(source, pf24bit, 5);
  Fill(alpha, pf8bit, 7);
  const TRect all{0, 0, 2000, 2000};
  for (auto _ : state)
    vn::bench::Timed(state, "blend 2000 x 2000 through an alpha map", [&] {
      TGRBlendAlphaMap b;
      b.Dest = &dest;
      b.Source = &source;
      b.Alpha = &alpha;
      b.DestRect = b.SourceRect = b.AlphaRect = all;
      b.Blend();
      benchmark::DoNotOptimize(dest.Image().Bits());
    });
  state.counters["Mpx/s"] = benchmark::Counter(4.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BlendAlphaMap)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Jpeg();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("JPEG %d x %d, %zu bytes:\n", kWidth, kHeight, Jpeg().size());
  for (int denom : {1, 2, 4, 8}) {
    const std::string ours = Name("ours", denom), peer = Name("libjpeg-turbo", denom);
    if (!vn::bench::HasTime(ours) || !vn::bench::HasTime(peer)) continue;
    const double a = vn::bench::MedianTime(ours), b = vn::bench::MedianTime(peer);
    std::printf("  decode at 1/%d: ours %.2f ms, libjpeg-turbo %.2f ms (medians of %zu), speed ratio %.3f\n",
                denom, a * 1e3, b * 1e3, vn::bench::Samples().at(ours).size(), b / a);
  }
  vn::bench::PrintRate("blend 2000 x 2000 through an alpha map", 4.0, "Mpx");
  return 0;
}
