// A paper database of 1,000 papers with their maker records: written and
// saved, reopened with its papers read, every paper's record looked up, and
// merged as a paper update into a copy of itself. Each step reports papers
// per second.
#include <benchmark/benchmark.h>

#include <filesystem>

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

void BM_WriteAndSave(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  for (auto _ : state) WriteDatabase(FileName("bench_papers.ppr"));
  PaperRate(state);
}

void BM_Reopen(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  Once();
  for (auto _ : state) {
    TPapersV2 db(FileName("bench_papers.ppr"), true);
    benchmark::DoNotOptimize(db.GetCount());
  }
  PaperRate(state);
}

void BM_LookUpRecords(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  Once();
  for (auto _ : state) {
    TPapersV2 db(FileName("bench_papers.ppr"), true);
    db.AddStandardExtraInfos();
    // From the last paper back, so that the first search fills the cache.
    for (int i = db.GetCount() - 1; i >= 0; --i)
      benchmark::DoNotOptimize(db.GetExtraPaperInfo("ExtraInfos", db.GetPaper(i)->PaperName()));
  }
  PaperRate(state);
}

void BM_MergeUpdate(benchmark::State& state) {
  vn::paper::RegisterPaperClasses();
  Once();
  for (auto _ : state) {
    TPapersV2 target(FileName("bench_papers.ppr"), true);
    target.AddStandardExtraInfos();
    TPapersV2 source(FileName("bench_papers.ppr"), true);
    source.AddStandardExtraInfos();
    MergeSystemPapers(target, source);
  }
  PaperRate(state);
}

BENCHMARK(BM_WriteAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(vn::SysPath(FileName("bench_papers.ppr")));
  return 0;
}
