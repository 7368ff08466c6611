// Packs and unpacks a 64 MB mixed corpus through the zlib container and
// through plain zlib calls at the same level; prints the container's overhead.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "base/zlib_container.h"

namespace {

constexpr size_t kCorpusSize = 64u << 20;
constexpr size_t kBlock = 256u << 10;

// Text-like, binary-record and random blocks, in a fixed pseudo-random order.
const std::string& Corpus() {
  static const std::string corpus = [] {
    std::mt19937 rng(12345);
    const char* words[] = {"label ",
                           "card ",
                           "print ",
                           "address ",
                           "\x96\xBC\x8E\x68 ",
                           "\x8F\x5A\x8F\x8A ",
                           "Tokyo ",
                           "03-1234-5678\r\n",
                           "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0 ",
                           "mail@example.jp "};
    std::string s;
    s.reserve(kCorpusSize);
    while (s.size() < kCorpusSize) {
      const size_t end = std::min(kCorpusSize, s.size() + kBlock);
      switch (rng() % 3) {
        case 0:
          while (s.size() < end) s += words[rng() % 10];
          break;
        case 1:
          for (uint32_t i = 0; s.size() < end; ++i) {
            const uint32_t rec[4] = {i, i * 3 + 7, static_cast<uint32_t>(rng() % 1000), 0x3F800000u};
            s.append(reinterpret_cast<const char*>(rec), sizeof rec);
          }
          break;
        default:
          while (s.size() < end) s += static_cast<char>(rng());
      }
      s.resize(end);
    }
    return s;
  }();
  return corpus;
}

std::map<std::string, double> g_best;  // seconds per pass

void Record(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  auto [it, fresh] = g_best.try_emplace(name, seconds);
  if (!fresh && seconds < it->second) it->second = seconds;
}

template <class F>
double Time(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string PackedContainer() {
  TStringStream src(Corpus()), dst;
  ZLIBCompressStream(src, dst, 3);
  return dst.DataString();
}

void BM_ContainerPack(benchmark::State& state) {
  const std::string& c = Corpus();
  for (auto _ : state) {
    TMemoryStream src, dst;
    src.WriteBuffer(c.data(), static_cast<int32_t>(c.size()));
    src.SetPosition(0);
    // Both sides write into memory allocated beforehand.
    dst.SetSize(static_cast<int64_t>(compressBound(c.size())) + 17);
    dst.SetPosition(0);
    Record(state, "container pack", Time([&] { ZLIBCompressStream(src, dst, 3); }));
    state.counters["ratio"] = static_cast<double>(dst.Position()) / static_cast<double>(c.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.size()));
}

void BM_PlainPack(benchmark::State& state) {
  const std::string& c = Corpus();
  for (auto _ : state) {
    std::string out(compressBound(c.size()), '\0');
    uLongf n = out.size();
    Record(state, "plain pack", Time([&] {
             compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(c.data()),
                       c.size(), 9);
           }));
    state.counters["ratio"] = static_cast<double>(n + 17) / static_cast<double>(c.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.size()));
}

void BM_ContainerUnpack(benchmark::State& state) {
  static const std::string packed = PackedContainer();
  for (auto _ : state) {
    TMemoryStream src, dst;
    src.WriteBuffer(packed.data(), static_cast<int32_t>(packed.size()));
    src.SetPosition(0);
    dst.SetSize(static_cast<int64_t>(Corpus().size()));
    dst.SetPosition(0);
    Record(state, "container unpack", Time([&] {
             int32_t size = 0;
             if (!ReadZLIBHeader(src, size)) state.SkipWithError("no header");
             ZLIBDecompressStream(src, dst, size);
           }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus().size()));
}

void BM_PlainUnpack(benchmark::State& state) {
  static const std::string packed = PackedContainer();
  for (auto _ : state) {
    std::string out(Corpus().size(), '\0');
    uLongf n = out.size();
    Record(state, "plain unpack", Time([&] {
             uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                        reinterpret_cast<const Bytef*>(packed.data() + 17), packed.size() - 17);
           }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus().size()));
}

BENCHMARK(BM_ContainerPack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainPack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ContainerUnpack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainUnpack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Corpus();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](const char* a, const char* b) {
    if (!g_best.count(a) || !g_best.count(b)) return;
    const double r = g_best[a] / g_best[b];
    std::printf("%s / %s: %.3f (overhead %+.1f%%)\n", a, b, r, (r - 1) * 100);
  };
  ratio("container pack", "plain pack");
  ratio("container unpack", "plain unpack");
  return 0;
}
