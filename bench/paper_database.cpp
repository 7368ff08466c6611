// A paper database of 1,000 papers with their maker records: written and
// saved, reopened with its papers read, every paper's record looked up, and
// merged as a paper update into a copy of itself. Each step reports and
// prints papers per second of wall time.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "figures.h"
#include "paper/papers.h"

namespace {

constexpr int kPapers = 1000;

AnsiString FileName(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void WriteDatabase(const AnsiString& file) {
  std::filesystem::remove(vn::SysPath(file));
  TPapersV2 db(file, false);
  db.AddStandardExtraInfos();
  TMatrixPaperInfo paper;
  paper.SetWidth(2100);
  paper.SetHeight(2970);
  paper.SetFaceWidth(910);
  paper.SetFaceHeight(550);
  paper.SetFaceCountX(2);
  paper.SetFaceCountY(5);
  paper.SetReadOnly(true);
  TExPaperInfo ex;
  for (int i = 0; i < kPapers; ++i) {
    const AnsiString name = "名刺 "_sj + std::to_string(i);
    paper.SetPaperName(name);
    paper.SetLeftOffset(100 + i % 50);
    db.StorePaper(&paper);
    ex.SetPaperName(name);
    ex.SetCompany("maker " + std::to_string(i % 7));
    ex.SetPurpose("cards");
    db.StoreExtraPaperInfo("ExtraInfos", &ex);
  }
  db.Save();
}

void PaperRate(benchmark::State& state) {
  state.counters["papers/s"] = benchmark::Counter(kPapers, benchmark::Counter::kIsIterationInvariantRate);
}

void Once() {
  static bool written = false;
  if (!written) WriteDatabase(FileName("bench_papers.ppr"));
  written = true;
}

const char* const kWrite = "1,000 papers written and saved";
const char* const kReopen = "reopened with its papers read";
const char* const kLookUp = "every paper's record looked up";
const char* const kMerge = "merged as an update into a copy";

void BM_WriteAndSave(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  for (auto _ : state) vn::bench::Timed(state, kWrite, [] { WriteDatabase(FileName("bench_papers.ppr")); });
  PaperRate(state);
}

void BM_Reopen(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  Once();
  for (auto _ : state)
    vn::bench::Timed(state, kReopen, [] {
      TPapersV2 db(FileName("bench_papers.ppr"), true);
      benchmark::DoNotOptimize(db.GetCount());
    });
  PaperRate(state);
}

void BM_LookUpRecords(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  Once();
  for (auto _ : state)
    vn::bench::Timed(state, kLookUp, [] {
      TPapersV2 db(FileName("bench_papers.ppr"), true);
      db.AddStandardExtraInfos();
      // From the last paper back, so that the first search fills the cache.
      for (int i = db.GetCount() - 1; i >= 0; --i)
        benchmark::DoNotOptimize(db.GetExtraPaperInfo("ExtraInfos", db.GetPaper(i)->PaperName()));
    });
  PaperRate(state);
}

void BM_MergeUpdate(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  Once();
  for (auto _ : state)
    vn::bench::Timed(state, kMerge, [] {
      TPapersV2 target(FileName("bench_papers.ppr"), true);
      target.AddStandardExtraInfos();
      TPapersV2 source(FileName("bench_papers.ppr"), true);
      source.AddStandardExtraInfos();
      MergeSystemPapers(target, source);
    });
  PaperRate(state);
}

BENCHMARK(BM_WriteAndSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reopen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpRecords)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* name : {kWrite, kReopen, kLookUp, kMerge}) vn::bench::PrintRate(name, kPapers, "papers");
  std::filesystem::remove(vn::SysPath(FileName("bench_papers.ppr")));
  return 0;
}
