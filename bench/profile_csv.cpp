// Address records through CSV at the size of a real address book: 10,000
// records with a face photo path on every tenth imported into a new profile
// database as one action, and the database exported again. Each reports
// records per second; the summary prints both runs, held to 2 s each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "figures.h"
#include "editor/profile_csv.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/picture_registry.h"
#include "platform/gdi/dib.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 10000;

fs::path Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "bench_profile_csv";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A 240 x 320 face photo of some 20 KB, and the CSV that names it.
const AnsiString& SourceCSV() {
  static const AnsiString file = [] {
    vn::graphics::InitializePictureFormats();
    vn::Dib dib(240, 320, 24);
    uint32_t seed = 1;
    for (int y = 0; y < dib.Height(); ++y) {
      uint8_t* row = dib.ScanLine(y);
      for (int x = 0; x < dib.Width() * 3; ++x) {
        seed = seed * 1103515245 + 12345;
        row[x] = static_cast<uint8_t>(80 + (x + y) / 8 + (seed >> 16) % 24);
      }
    }
    const std::vector<uint8_t> jpeg = vn::graphics::EncodeJPEG(dib, 86);
    std::ofstream(Folder() / "face.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    TCSVStringList header;
    for (const TProfileCSVColumn& c : ProfileCSVColumns()) header.Add(c.Name);
    AnsiString text = header.GetCommaText() + "\r\n";
    TCSVStringList row;
    for (int i = 0; i < kRecords; ++i) {
      row.Clear();
      for (int k = 0; k < ProfileCSVFieldColumns(); ++k) row.Add(AnsiString());
      row.SetStrings(0, "氏名 "_sj + std::to_string(i));
      row.SetStrings(1, "しめい"_sj + std::to_string(i));
      row.SetStrings(4, "100-0001");
      row.SetStrings(5, "東京都千代田区千代田１－１, \"本館\""_sj);
      row.SetStrings(7, "03-1234-" + std::to_string(1000 + i % 9000));
      row.SetStrings(20, "株式会社ヴァルデルネスト"_sj);
      row.SetStrings(46, "メモ\r\n二行目"_sj);
      row.Add(i % 10 == 0 ? AnsiString("face.jpg") : AnsiString());
      text += row.GetCommaText() + "\r\n";
    }
    const fs::path path = Folder() / "source.csv";
    std::ofstream(path, std::ios::binary) << text;
    return AnsiString(path.string());
  }();
  return file;
}

void Rate(benchmark::State& state) {
  state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

AnsiString DBFile() { return (Folder() / "profiles.vkp").string(); }

void Import(benchmark::State* state) {
  fs::remove(DBFile());
  TProfileDB2 db;
  db.SetFileName(DBFile());
  db.Open();
  auto run = [&] {
    TCSVLines lines;
    ReadProfileCSVFile(SourceCSV(), lines);
    TCSVStringList header;
    ParseProfileCSVRecord(lines.View(0), header);
    ImportProfileCSV(db, lines, GuessProfileCSVMapping(header), {false, true}, Folder().string());
  };
  if (state)
    vn::bench::Timed(*state, "import", run);
  else
    run();
  if (db.GetCount() != kRecords) std::abort();
}

void BM_ImportCSV(benchmark::State& state) {
  SourceCSV();
  for (auto _ : state) Import(&state);
  Rate(state);
}
BENCHMARK(BM_ImportCSV)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ExportCSV(benchmark::State& state) {
  if (!fs::exists(DBFile())) Import(nullptr);
  TProfileDB2 db;
  db.SetFileName(DBFile());
  db.Open();
  const AnsiString out = (Folder() / "export.csv").string();
  for (auto _ : state) vn::bench::Timed(state, "export", [&] { ExportProfileCSV(db, out, true); });
  Rate(state);
}
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n10,000 records, a face photo on every tenth (goal: each under 2 s)\n");
  vn::bench::PrintRate("import", kRecords, "records");
  vn::bench::PrintRate("export", kRecords, "records");
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
