// The profile database at the sizes of a real address book: address records
// written as one action (an import) at three counts, so that the growth with
// the count shows; the same with a 20 KB JPEG face photo each, read back with
// their pictures; one record written on its own with its durable commit;
// reopening, reading and sorting. Each step reports records per second, and
// the summary prints the figures the database is held to.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "layout/profiles/profile_db.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/picture_registry.h"
#include "platform/gdi/dib.h"

namespace {

constexpr int kRecords = 10000;

AnsiString FileName(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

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

// A 240 x 320 face photo of about 20 KB: smooth shading with some grain, as
// a camera gives.
const TSafetyJPEGImage& FacePhoto() {
  static const std::unique_ptr<TSafetyJPEGImage> photo = [] {
    vn::graphics::InitializePictureFormats();
    vn::Dib dib(240, 320, 24);
    uint32_t seed = 1;
    for (int y = 0; y < dib.Height(); ++y) {
      uint8_t* row = dib.ScanLine(y);
      for (int x = 0; x < dib.Width(); ++x) {
        seed = seed * 1103515245 + 12345;
        const int grain = static_cast<int>((seed >> 16) % 24);
        const int dx = x - 120, dy = y - 140;
        const int face = dx * dx + dy * dy * 2 / 3 < 90 * 90 ? 90 : 0;
        row[3 * x] = static_cast<uint8_t>(60 + face / 2 + grain);
        row[3 * x + 1] = static_cast<uint8_t>(80 + face + y / 8 + grain);
        row[3 * x + 2] = static_cast<uint8_t>(100 + face + x / 6 + grain);
      }
    }
    const std::vector<uint8_t> data = vn::graphics::EncodeJPEG(dib, 86);
    TMemoryStream s;
    s.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    s.SetPosition(0);
    auto jpeg = std::make_unique<TSafetyJPEGImage>();
    jpeg->LoadFromStream(s);
    return jpeg;
  }();
  return *photo;
}

void Open(TProfileDB2& db, const AnsiString& file, bool fresh) {
  if (fresh) std::filesystem::remove(file);
  db.SetFileName(file);
  db.Open();
}

// count records appended as one action to a new database.
void WriteAction(const AnsiString& file, int count, bool photos) {
  TProfileDB2 db;
  Open(db, file, true);
  TProfileInfo2 r;
  if (photos) r.FacePicture().SetGraphic(&FacePhoto());
  TProfileDBUpdate action(db);
  for (int i = 0; i < count; ++i) {
    FillRecord(r, i);
    db.Write(db.GetCount(), r);
  }
}

void RecordRate(benchmark::State& state, int count) {
  state.counters["records/s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteAction(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool photos = state.range(1) != 0;
  const AnsiString file = FileName("bench_profiles_write.vkp");
  for (auto _ : state) WriteAction(file, count, photos);
  RecordRate(state, count);
  std::filesystem::remove(file);
}
BENCHMARK(BM_WriteAction)
    ->ArgNames({"records", "photo"})
    ->Args({2500, 0})
    ->Args({5000, 0})
    ->Args({10000, 0})
    ->Args({2500, 1})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The shared databases of the steps after writing: text only, and with photos.
const AnsiString& SharedDB(bool photos) {
  static AnsiString files[2];
  AnsiString& f = files[photos];
  if (f.empty()) {
    const AnsiString name = FileName(photos ? "bench_profiles_photos.vkp" : "bench_profiles_text.vkp");
    WriteAction(name, kRecords, photos);
    f = name;
  }
  return f;
}
const AnsiString& TextDB() { return SharedDB(false); }
const AnsiString& PhotoDB() { return SharedDB(true); }

void BM_Reopen(benchmark::State& state) {
  for (auto _ : state) {
    TProfileDB2 db;
    Open(db, TextDB(), false);
    benchmark::DoNotOptimize(db.GetCount());
  }
  RecordRate(state, kRecords);
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ReadAll(const AnsiString& file) {
  TProfileDB2 db;
  Open(db, file, false);
  TProfileInfo2 r;
  for (int i = 0; i < db.GetCount(); ++i) benchmark::DoNotOptimize(db.Read(i, r));
}

void BM_ReadAll(benchmark::State& state) {
  const AnsiString& file = state.range(0) ? PhotoDB() : TextDB();
  for (auto _ : state) ReadAll(file);
  RecordRate(state, kRecords);
}
BENCHMARK(BM_ReadAll)
    ->ArgName("photo")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One record changed by itself, as the registration dialog writes it: the
// write and its durable commit.
void BM_SingleWrite(benchmark::State& state) {
  TProfileDB2 db;
  Open(db, PhotoDB(), false);
  TProfileInfo2 r;
  db.Read(kRecords / 2, r);
  int n = 0;
  for (auto _ : state) {
    r.SetValue(8, "03-0000-" + std::to_string(n++));
    db.Write(kRecords / 2, r);
  }
}
BENCHMARK(BM_SingleWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Every repetition sorts the same unsorted database: a copy of it made
// while the clock stands.
void BM_SortByReading(benchmark::State& state) {
  const AnsiString work = FileName("bench_profiles_sort.vkp");
  auto key = [](void*, TStrings& keys, TProfileInfo2& r) { keys.Add(r.GetValue(2)); };
  auto compare = [](void*, TStrings& a, TStrings& b) -> int32_t { return a[0].compare(b[0]); };
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(TextDB(), work, std::filesystem::copy_options::overwrite_existing);
    {
      TProfileDB2 db;
      Open(db, work, false);
      state.ResumeTiming();
      SortProfileDB(db, compare, nullptr, key, nullptr);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  RecordRate(state, kRecords);
  std::filesystem::remove(work);
}
BENCHMARK(BM_SortByReading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Best of three, for the summary.
template <class F>
double Best(F&& f) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const double start = Seconds();
    f();
    best = std::min(best, Seconds() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const AnsiString file = FileName("bench_profiles_summary.vkp");
  const double text5 = Best([&] { WriteAction(file, kRecords / 2, false); });
  const double text10 = Best([&] { WriteAction(file, kRecords, false); });
  const double photo5 = Best([&] { WriteAction(file, kRecords / 2, true); });
  const double photo10 = Best([&] { WriteAction(file, kRecords, true); });
  const double readPhotos = Best([&] { ReadAll(file); });
  double single = 0;
  {
    TProfileDB2 db;
    Open(db, file, false);
    TProfileInfo2 r;
    db.Read(0, r);
    single = Best([&] { db.Write(0, r); });
  }
  std::filesystem::remove(file);
  std::printf("JPEG face photo: %zu bytes\n", FacePhoto().Data().size());
  std::printf("%d text records as one action: %.3f s (%d: %.3f s, time per record x%.2f at twice the count)\n",
              kRecords, text10, kRecords / 2, text5, text10 / text5 / 2);
  std::printf(
      "%d records with a photo as one action: %.3f s (%d: %.3f s, time per record x%.2f at twice the count)\n",
      kRecords, photo10, kRecords / 2, photo5, photo10 / photo5 / 2);
  std::printf("%d records read back with their photos: %.3f s\n", kRecords, readPhotos);
  std::printf("one record written with its own durable commit: %.2f ms\n", single * 1e3);
  for (const char* f : {"bench_profiles_text.vkp", "bench_profiles_photos.vkp"})
    std::filesystem::remove(FileName(f));
  return 0;
}
