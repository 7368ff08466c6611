// Saves and reopens a document of 2 sheets x 10 labels x 30 objects
// (rectangles, ellipses and lines); reports the time of a save (with its
// previews and packing) and of a load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "layout/layout_init.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/rect_objects.h"
#include "graphics/formats/picture_registry.h"
#include "label/document.h"
#include "label/label_init.h"
#include "platform/rtl/file_utils.h"

namespace {

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  vn::graphics::InitializePictureFormats();
  InitializeLayoutModule();
  InitializeLabelModule();
}

TLabelObject* MakeObject(int i) {
  const int x = (i * 37) % 790, y = (i * 53) % 460;
  if (i % 3 == 2) {
    auto* l = new TLOLine;
    l->SetStartPoint({x, y});
    l->SetEndPoint({x + 80, y + 40});
    return l;
  }
  TLORect* r = i % 3 == 1 ? new TLOCircle : new TLORect;
  r->SetObjectRect({x, y, x + 60 + i % 50, y + 40 + i % 40});
  r->SetFillInside(i % 2 == 0);
  r->FillColor().SetColor(TColor((i * 7919) & 0xFFFFFF));
  return r;
}

void Fill(TLabelData& Doc) {
  auto paper = std::make_unique<TMatrixPaperInfo>();
  paper->SetPaperName("Cards");
  paper->SetWidth(2100);
  paper->SetHeight(2970);
  paper->SetFaceWidth(910);
  paper->SetFaceHeight(550);
  paper->SetLeftOffset(140);
  paper->SetTopOffset(110);
  paper->SetFaceCountX(2);
  paper->SetFaceCountY(5);
  for (int sheet = 0; sheet < 2; ++sheet) {
    Doc.SetCurrentSheetNo(sheet);
    Doc.SetPaperInfo(paper.get());
    for (int label = 0; label < 10; ++label) {
      TDOList list;
      for (int i = 0; i < 30; ++i) list.Add(MakeObject(i + label));
      Doc.WriteLabelObjects(label, list);
      list.FreeObjects();
    }
  }
  Doc.SetCurrentSheetNo(0);
}

AnsiString FileName() { return GetTempPath() + "bench-document.vnd"; }

void BM_SaveDocument(benchmark::State& state) {
  Init();
  for (auto _ : state) {
    state.PauseTiming();
    TLabelData doc;
    Fill(doc);
    state.ResumeTiming();
    doc.SaveToFile(FileName());
  }
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_LoadDocument(benchmark::State& state) {
  Init();
  {
    TLabelData doc;
    Fill(doc);
    doc.SaveToFile(FileName());
  }
  for (auto _ : state) {
    TLabelData doc;
    doc.LoadFromFile(FileName());
    benchmark::DoNotOptimize(doc.GetSheetCount());
  }
  DeleteFile(FileName());
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
