// Loading and splitting 100,000 Shift-JIS address records from a CSV file, the
// way the profile import reads them, against a plain C++ parser (getline and
// a quote-aware split into a vector of strings). Prints both rates, their
// ratio and the peak heap of each side beside the file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/csv_table.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/streams.h"

// ---- peak heap: every allocation of the program is counted ----

namespace {
std::atomic<int64_t> gLive{0}, gPeak{0};

void* Counted(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const int64_t live = gLive += static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void Uncounted(void* p) {
  if (!p) return;
  gLive -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {

constexpr int kRecords = 100000;

std::string FileName() { return (std::filesystem::temp_directory_path() / "bench_addresses.csv").string(); }

// Address records in the layout of the profile export: a header line of 53
// column names and 51 fields a row, about a third of them filled; blanks and
// commas inside some fields (so those are quoted), double-byte text throughout.
void WriteFixture() {
  std::string text;
  for (int c = 0; c < 53; ++c) text += (c ? "," : "") + ("項目"_sj + std::to_string(c + 1));
  text += "\r\n";
  const AnsiString a1[] = {"東京都千代田区千代田１－１"_sj, "大阪府大阪市北区梅田３－１－３"_sj,
                           "北海道札幌市中央区北一条西２"_sj};
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    const std::string tel = "03-" + std::to_string(1000 + i % 9000) + "-" + std::to_string(1000 + (i * 7) % 9000);
    std::string fields[51];
    fields[0] = "\"山田 太郎"_sj + n + "\"";
    fields[1] = "やまだたろう"_sj;
    fields[2] = "\"Taro Yamada " + n + "\"";
    fields[4] = std::to_string(100 + i % 900) + "-" + std::to_string(1000 + i % 9000);
    fields[5] = a1[i % 3];
    fields[6] = "\"ヴァルデルネストビル "_sj + std::to_string(1 + i % 30) + "F\"";
    fields[7] = tel;
    fields[9] = "090-1234-" + std::to_string(1000 + i % 9000);
    fields[10] = "taro" + n + "@example.jp";
    fields[20] = "株式会社ヴァルデルネスト"_sj;
    fields[21] = "営業部"_sj;
    fields[23] = "課長"_sj;
    fields[24] = "100-0005";
    fields[25] = "東京都千代田区丸の内１－１"_sj;
    fields[27] = tel;
    fields[31] = "yamada@valdernest.example";
    fields[32] = "https://valdernest.example/";
    fields[35] = "Valdernest Inc.";
    fields[36] = "Sales";
    if (i % 4 == 0) fields[46] = "\"メモ, \"\"至急\"\"\""_sj;
    for (int f = 0; f < 51; ++f) text += (f ? "," : "") + fields[f];
    text += "\r\n";
  }
  std::ofstream(FileName(), std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

int64_t FileSize() { return static_cast<int64_t>(std::filesystem::file_size(FileName())); }

// Ours: the table as the import uses it, every field of every row taken.
size_t LoadOurs() {
  TCSVData data;
  {
    TFileStream file(FileName(), fmOpenRead | fmShareDenyWrite);
    data.LoadFromStream(file);
  }
  data.SetHasHeader(true);  // the import's skipping of the first line
  size_t bytes = 0;
  const int rows = data.GetLines().Count();
  for (int r = 0; r < rows; ++r) {
    TCSVStringList& row = data.GetRow(r);
    for (int f = 0; f < row.Count(); ++f) bytes += row[f].size();
  }
  return bytes;
}

// The peers: what a C++ programmer writes for this file in an afternoon.
std::vector<std::string> SplitPlain(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  size_t i = 0;
  const size_t n = line.size();
  while (i <= n) {
    field.clear();
    if (i < n && line[i] == '"') {
      for (++i; i < n; ++i) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += line[i];
        }
      }
    } else {
      while (i < n && line[i] != ',') field += line[i++];
    }
    fields.push_back(field);
    if (i >= n || line[i] != ',') break;
    ++i;
  }
  return fields;
}

// The same job as ours: the file becomes a table in memory, then every field
// of every row is taken.
size_t LoadPlainTable() {
  std::vector<std::vector<std::string>> rows;
  {
    std::ifstream in(FileName(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      rows.push_back(SplitPlain(line));
    }
  }
  size_t bytes = 0;
  for (size_t r = 1; r < rows.size(); ++r)
    for (const std::string& f : rows[r]) bytes += f.size();
  return bytes;
}

// A lower bound: each line split and dropped, nothing kept.
size_t LoadPlainStreaming() {
  std::ifstream in(FileName(), std::ios::binary);
  std::string line;
  size_t bytes = 0;
  bool header = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = SplitPlain(line);
    if (header) {
      header = false;
      continue;
    }
    for (const std::string& f : fields) bytes += f.size();
  }
  return bytes;
}

template <size_t (*Load)()>
void BM_LoadAndSplit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Load());
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadAndSplit<LoadOurs>)->Name("CSV/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSplit<LoadPlainTable>)->Name("CSV/plain_table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSplit<LoadPlainStreaming>)->Name("CSV/plain_streaming")->Unit(benchmark::kMillisecond);

double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Best of several rounds, the sides taking turns so that a busy machine
// weighs on all alike; each round also gives the side's peak heap.
struct Figures {
  double rate = 0;
  int64_t peak = 0;
};

constexpr size_t (*kSides[])() = {LoadOurs, LoadPlainTable, LoadPlainStreaming};

void Compare(Figures (&figures)[3]) {
  for (int round = 0; round < 7; ++round) {
    for (int side = 0; side < 3; ++side) {
      const int64_t base = gLive.load();
      gPeak = base;
      const double start = Seconds();
      benchmark::DoNotOptimize(kSides[side]());
      const double rate = kRecords / (Seconds() - start);
      Figures& f = figures[side];
      f.rate = std::max(f.rate, rate);
      f.peak = std::max(f.peak, gPeak.load() - base);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  WriteFixture();
  if (LoadOurs() != LoadPlainTable() || LoadOurs() != LoadPlainStreaming()) {
    std::fprintf(stderr, "the parsers disagree on the fixture\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Figures f[3];
  Compare(f);
  const double mb = 1024.0 * 1024.0, size = static_cast<double>(FileSize());
  std::printf("%d records, file %.1f MB, best of 7 rounds:\n", kRecords, size / mb);
  std::printf("  ours %.0f records/s, peak heap %.1f MB (%.2f x the file)\n", f[0].rate, f[0].peak / mb,
              f[0].peak / size);
  std::printf("  plain parser loading the table %.0f records/s, peak heap %.1f MB; ratio %.2f\n", f[1].rate,
              f[1].peak / mb, f[0].rate / f[1].rate);
  std::printf("  plain parser keeping nothing %.0f records/s; ratio %.2f\n", f[2].rate, f[0].rate / f[2].rate);
  std::filesystem::remove(FileName());
  return 0;
}
