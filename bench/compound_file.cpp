// Writes and then reads a compound file of about 50 MB in 2000 streams inside
// nested storages; reports MB/s for both directions (the "MB" rate). With
// libgsf present, the write is compared with libgsf's in the same run, both
// timed until the data are on disk (ours includes the commit's flushes, the
// peer's run ends with an fsync of its file), and the peak memory of each
// is printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/storage/structured_storage.h"

#ifdef VN_HAVE_GSF
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#endif

namespace {

constexpr int kOuter = 20, kInner = 10, kStreams = 10;
constexpr size_t kStreamSize = 25 * 1024;
constexpr uint32_t kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr uint32_t kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr int kRounds = 9;
constexpr double kTotalBytes = double(kOuter) * kInner * kStreams * kStreamSize;

std::string FileName() { return (std::filesystem::temp_directory_path() / "bench_compound_file.cfb").string(); }

const std::vector<uint8_t>& Payload() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(kStreamSize);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 131 + (i >> 9));
    return v;
  }();
  return data;
}

std::string Outer(int a) { return "Outer" + std::to_string(a); }
std::string Inner(int b) { return "Inner" + std::to_string(b); }
std::string Stream(int s) { return "Stream" + std::to_string(s); }

// commitEach: every inner storage is committed once its streams are written.
void WriteOurs(bool commitEach) {
  auto root = StgCreateDocfile(FileName(), kCreate);
  for (int a = 0; a < kOuter; ++a) {
    auto outer = root->CreateStorage(Outer(a), kCreate);
    for (int b = 0; b < kInner; ++b) {
      auto inner = outer->CreateStorage(Inner(b), kCreate);
      for (int s = 0; s < kStreams; ++s)
        inner->CreateStream(Stream(s), kCreate)->Write(Payload().data(), uint32_t(kStreamSize));
      if (commitEach) inner->Commit();
    }
  }
  root->Commit();
}

#ifdef VN_HAVE_GSF
void WriteGsf() {
  GError* error = nullptr;
  GsfOutput* sink = gsf_output_stdio_new(FileName().c_str(), &error);
  if (!sink) {
    std::fprintf(stderr, "libgsf: %s\n", error ? error->message : "cannot create the file");
    std::exit(1);
  }
  GsfOutfile* root = gsf_outfile_msole_new(sink);
  for (int a = 0; a < kOuter; ++a) {
    GsfOutput* outer = gsf_outfile_new_child(root, Outer(a).c_str(), TRUE);
    for (int b = 0; b < kInner; ++b) {
      GsfOutput* inner = gsf_outfile_new_child(GSF_OUTFILE(outer), Inner(b).c_str(), TRUE);
      for (int s = 0; s < kStreams; ++s) {
        GsfOutput* st = gsf_outfile_new_child(GSF_OUTFILE(inner), Stream(s).c_str(), FALSE);
        gsf_output_write(st, kStreamSize, Payload().data());
        gsf_output_close(st);
        g_object_unref(st);
      }
      gsf_output_close(inner);
      g_object_unref(inner);
    }
    gsf_output_close(outer);
    g_object_unref(outer);
  }
  gsf_output_close(GSF_OUTPUT(root));  // closes the sink too
  g_object_unref(root);
  g_object_unref(sink);
  int fd = ::open(FileName().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
#endif

void BM_Write(benchmark::State& state) {
  for (auto _ : state) WriteOurs(false);
  state.counters["MB"] = benchmark::Counter(kTotalBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteCommittingEachStorage(benchmark::State& state) {
  for (auto _ : state) WriteOurs(true);
  state.counters["MB"] = benchmark::Counter(kTotalBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Read(benchmark::State& state) {
  WriteOurs(false);
  std::vector<uint8_t> buf(kStreamSize);
  for (auto _ : state) {
    auto root = StgOpenStorage(FileName(), kRead);
    for (int a = 0; a < kOuter; ++a)
      for (int b = 0; b < kInner; ++b) {
        auto inner = root->OpenStorage(Outer(a) + "\\" + Inner(b), kRead);
        for (int s = 0; s < kStreams; ++s) {
          auto st = inner->OpenStream(Stream(s), kRead);
          benchmark::DoNotOptimize(st->Read(buf.data(), uint32_t(buf.size())));
        }
      }
  }
  state.counters["MB"] = benchmark::Counter(kTotalBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteCommittingEachStorage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory in MB: now, and the peak since the last reset.
double StatusMB(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Run {
  double mbPerSecond = 0, peakMB = 0;
};

// One write from a clean start: the old file removed and the page cache
// holding nothing of it.
Run Measure(const std::function<void()>& write) {
  std::filesystem::remove(FileName());
  ::sync();
  malloc_trim(0);  // what an earlier run freed is not counted as this one's
  ResetPeak();
  const double before = StatusMB("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  write();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {kTotalBytes / 1e6 / seconds, StatusMB("VmHWM:") - before};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Compare() {
  struct Side {
    const char* name;
    std::function<void()> write;
    std::vector<double> rates, peaks;
  };
  std::vector<Side> sides = {{"ours", [] { WriteOurs(false); }, {}, {}},
                             {"ours, each storage committed", [] { WriteOurs(true); }, {}, {}}};
#ifdef VN_HAVE_GSF
  sides.push_back({"libgsf", WriteGsf, {}, {}});
#endif
  // Taking turns, so that a busy machine weighs on each alike.
  for (int round = 0; round < kRounds; ++round)
    for (Side& s : sides) {
      Run r = Measure(s.write);
      s.rates.push_back(r.mbPerSecond);
      s.peaks.push_back(r.peakMB);
    }
  std::printf("write %.0f MB in %d streams, to data on disk, median of %d:\n", kTotalBytes / 1e6,
              kOuter * kInner * kStreams, kRounds);
  for (const Side& s : sides)
    std::printf("  %-30s %7.1f MB/s, peak memory %5.1f MB\n", s.name, Median(s.rates), Median(s.peaks));
#ifdef VN_HAVE_GSF
  const double gsf = Median(sides.back().rates);
  std::printf("  ratio to libgsf: %.2f, each storage committed %.2f\n", Median(sides[0].rates) / gsf,
              Median(sides[1].rates) / gsf);
#else
  std::printf("  libgsf not found at build time: no comparison (scripts/setup --bench installs it)\n");
#endif
  std::printf("  largest stream %.3f MB\n", kStreamSize / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef VN_HAVE_GSF
  gsf_init();
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Compare();
  std::filesystem::remove(FileName());
#ifdef VN_HAVE_GSF
  gsf_shutdown();
#endif
  return 0;
}
