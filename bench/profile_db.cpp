// 10,000 address records: written to a new profile database, reopened, read
// back in full and sorted by reading. Each step reports records per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "document/profile_db.h"

namespace {

constexpr int kRecords = 10000;

AnsiString FileName() { return (std::filesystem::temp_directory_path() / "bench_profiles.vkp").string(); }

void FillRecord(TProfileInfo2& r, int i) {
  r.InitFields();
  // Readings in an order unrelated to the record number, so the sort has work to do.
  const int key = (i * 7919) % kRecords;
  r.SetValue(1, "氏名 "_sj + std::to_string(i));
  r.SetValue(2, "よみ"_sj + std::to_string(100000 + key));
  r.SetValue(5, "100-0001");
  r.SetValue(6, "東京都千代田区千代田１－１"_sj);
  r.SetValue(8, "03-1234-" + std::to_string(1000 + i % 9000));
  r.SetValue(23, "株式会社ヴァルデルネスト"_sj);
}

// Every record is committed to the file as it is written, so the file is written once and
// shared by the steps after the first.
bool gWritten = false;

void WriteDatabase() {
  std::filesystem::remove(FileName());
  TProfileDB2 db;
  db.SetFileName(FileName());
  db.Open();
  TProfileInfo2 r;
  for (int i = 0; i < kRecords; ++i) {
    FillRecord(r, i);
    db.Write(i, r);
  }
  gWritten = true;
}

void RecordRate(benchmark::State& state) {
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteNew(benchmark::State& state) {
  for (auto _ : state) WriteDatabase();
  RecordRate(state);
}

void EnsureDatabase() {
  if (!gWritten) WriteDatabase();
}

void BM_Reopen(benchmark::State& state) {
  EnsureDatabase();
  for (auto _ : state) {
    TProfileDB2 db;
    db.SetFileName(FileName());
    db.Open();
    benchmark::DoNotOptimize(db.GetCount());
  }
  RecordRate(state);
}

void BM_ReadAll(benchmark::State& state) {
  EnsureDatabase();
  TProfileDB2 db;
  db.SetFileName(FileName());
  db.Open();
  TProfileInfo2 r;
  for (auto _ : state)
    for (int i = 0; i < db.GetCount(); ++i) benchmark::DoNotOptimize(db.Read(i, r));
  RecordRate(state);
}

void BM_SortByReading(benchmark::State& state) {
  EnsureDatabase();
  {
    TProfileDB2 db;
    db.SetFileName(FileName());
    db.Open();
    auto key = [](void*, TStrings& keys, TProfileInfo2& r) { keys.Add(r.GetValue(2)); };
    auto compare = [](void*, TStrings& a, TStrings& b) -> int32_t { return a[0].compare(b[0]); };
    for (auto _ : state) SortProfileDB(db, compare, nullptr, key, nullptr);
    RecordRate(state);
  }
  std::filesystem::remove(FileName());
}

BENCHMARK(BM_WriteNew)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SortByReading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
