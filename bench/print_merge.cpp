// Merge printing into a PDF: a sheet of ten business cards (91 x 55 mm on
// A4), each with four lines of text (the name from its record), the same
// picture and a QR code made from its record, merged with 1,000 and then 10,000 records, at "Banding"
// 0 (straight onto the PDF) and 1 (bands of 254 dpi). Reports the time per
// card, pages per second and the process's peak memory after each run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "base/app_frame.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/safe_bitmap.h"
#include "label/document.h"
#include "label/label_init.h"
#include "layout/layout_init.h"
#include "layout/objects/image_objects.h"
#include "layout/symbols/qr_objects.h"
#include "layout/text/profile_text.h"
#include "paper/paper_info.h"
#include "platform/gdi/text_api.h"
#include "platform/printing/printer.h"
#include "platform/printing/printer_source.h"
#include "platform/registry/registry.h"
#include "platform/vcl/application.h"
#include "printing/print_merge.h"
#include "printing/print_site.h"
#include "support/merge_records.h"

namespace {

namespace fs = std::filesystem;

// Removed at exit, after everything that writes into it.
struct TempFolder {
  fs::path Path;
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

fs::path Folder() {
  static const TempFolder dir{[] {
    fs::path d = fs::temp_directory_path() / ("vn-bench-merge-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }()};
  return dir.Path;
}

// The printers are the PDF printer only, writing into one file.
class PdfOnly : public vn::printing::PrinterSource {
 public:
  std::vector<AnsiString> Names() override { return {vn::printing::PdfPrinterName()}; }
  AnsiString DefaultName() override { return vn::printing::PdfPrinterName(); }
  std::shared_ptr<vn::printing::PrinterDriver> Open(const AnsiString& Name) override {
    return Name == vn::printing::PdfPrinterName() ? vn::printing::CreatePdfPrinter() : nullptr;
  }
};

// Field 0: the text as it stands; else the record's field (bound number).
void AddText(TDOList& list, const AnsiString& text, const TRect& r, int points, int field = 0) {
  auto* t = new TLOTextVardelV3;
  t->SetFieldNo(field);
  t->SetBaseText(text);
  t->Font().SetName("ＭＳ 明朝"_sj);
  t->Font().SetSize(points);
  t->TextColor().SetColor(clBlack);
  t->SetObjectRect(r);
  list.Add(t);
}

TDrawObject* Picture(const TRect& r) {
  vn::Dib d(480, 360, 24);
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      const int dx = x - 240, dy = y - 180;
      const bool disc = dx * dx + dy * dy < 120 * 120;
      d.SetPixel(x, y, d.ColorToValue(disc ? RGB(20, 40, 90) : RGB(x * 255 / 480, y * 255 / 360, 160)));
    }
  auto* image = new TLOImageV3;
  image->SetObjectRect(r);
  auto b = std::make_unique<TSafetyBitmap>();
  b->SetHandle(std::make_shared<vn::Dib>(d));
  image->ImageData().Picture().SetGraphicOwned(std::move(b));
  image->ImageData().Picture().Changed();
  return image;
}

struct Setup {
  std::unique_ptr<TAppFrame> frame;
  std::unique_ptr<TLabelData> doc;
  std::shared_ptr<TProfileDB2> db;
  std::unique_ptr<TMergeProfileList> merge;

  Setup() {
    // No window is shown: the fonts and the PDF writer need an application only.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vn::vcl::EnsureQtApplication();
    vn::graphics::InitializePictureFormats();
    InitializeLayoutModule();
    vn::paper::RegisterPaperClasses();
    InitializeLabelModule();
    vn::InstallCanvasText();
    vn::registry::SetStoreFile((Folder() / "settings").string());
    frame = std::make_unique<TAppFrame>();
    TStringList table;
    FillDefaultMacroTable(table);
    frame->SetMacro(table);
    frame->SetBuiltInMacros((Folder() / "valdernest").string());
    vn::printing::SetPrinterSource(std::make_unique<PdfOnly>());
    const std::string out = (Folder() / "merge.pdf").string();
    vn::printing::SetPdfFileChooser([out](const AnsiString&, AnsiString& name) {
      name = vn::Utf8ToSjis(out);
      return true;
    });
    TMatrixPaperInfo paper;
    paper.SetPaperName("Cards 10");
    paper.SetWidth(2100);
    paper.SetHeight(2970);
    paper.SetLeftOffset(140);
    paper.SetTopOffset(110);
    paper.SetFaceWidth(910);
    paper.SetFaceHeight(550);
    paper.SetFaceCountX(2);
    paper.SetFaceCountY(5);
    doc = std::make_unique<TLabelData>();
    doc->SetPaperInfo(&paper);
    doc->SetSeparatelyDesign(false);
    TDOList list;
    auto* qr = new TLOProfileQR;
    qr->SetObjectRect({700, 300, 870, 470});
    list.Add(qr);
    list.Add(Picture({60, 300, 300, 480}));
    AddText(list, "〒100-0001 東京都千代田区千代田1-1"_sj, {60, 250, 700, 290}, 8);
    AddText(list, "営業部 部長"_sj, {60, 140, 600, 190}, 9);
    AddText(list, "山田 太郎"_sj, {60, 190, 600, 250}, 16, 2);
    AddText(list, "株式会社ヴァルデルネスト"_sj, {60, 50, 600, 110}, 11);
    doc->WriteLabelObjects(0, list);
    list.FreeObjects();
    db = MakeMergeRecords(Folder().string(), 10000);
    merge = MakeMergeList(*db);
  }
};

Setup& Shared() {
  static Setup s;
  return s;
}

void BM_MergeCardsToPdf(benchmark::State& state) {
  Setup& s = Shared();
  const int cards = int(state.range(0)), banding = int(state.range(1));
  WriteSettingInteger("Banding", banding);
  TPrintSpec spec;
  spec.AllLabels = true;
  spec.LabelsPerProfile = 1;
  spec.ProfileStart = 1;
  spec.ProfileEnd = cards;
  spec.PageCount = (cards + 9) / 10;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TPrintSite site(s.doc.get(), &spec, nullptr);
    site.SetOnFillProfile([&](TDOList& l, int i) { s.merge->FillObjects(l, i); });
    try {
      site.Print();
    } catch (const Exception& e) {
      state.SkipWithError(e.Message().c_str());
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double runs = double(std::max<int64_t>(1, state.iterations()));
  state.counters["ms_per_card"] = seconds * 1000 / (runs * cards);
  state.counters["pages_per_s"] = runs * spec.PageCount / std::max(seconds, 1e-9);
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  state.counters["peak_MB"] = double(use.ru_maxrss) / 1024.0;
}

// Per banding, 1,000 before 10,000, so the peak after the larger run shows what it added.
BENCHMARK(BM_MergeCardsToPdf)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
