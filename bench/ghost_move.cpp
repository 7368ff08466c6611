// The ghosts of 20 selected objects spread over a business card of 200
// filled rectangles, shown in a window at 100 % and 400 % (offscreen): the
// time of one step of the drag (the ghosts moved and the touched rectangles
// painted again over the kept picture of the objects) and of a full repaint
// (every object rendered again). Goal: a step under 16 ms at 100 %.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "figures.h"
#include "layout/layout_init.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/application.h"
#include "platform/vcl/control_host.h"

namespace {

struct Card {
  std::unique_ptr<TDrawSite> site;
  std::unique_ptr<QWidget> host;
  TPoint press{};
  explicit Card(int scale) {
    vn::vcl::EnsureQtApplication();
    vn::InstallCanvasText();
    InitializeLayoutModule();
    site = std::make_unique<TDrawSite>();
    site->Scaler()->SetUnitDPI(254);
    site->Scaler()->SetScale(scale);
    site->SetLogSize(910, 550);
    site->SetBorder(false);
    TLORect* grab = nullptr;
    for (int i = 0; i < 200; ++i) {
      const int x = (i * 37) % 820, y = (i * 53) % 480;
      auto* r = new TLORect(site.get());
      r->SetObjectRect(Bounds(x, y, 40 + i % 50, 30 + i % 30));
      r->SetFillInside(true);
      r->FillColor().SetColor(TColor((i * 0x1F3D5B) & 0xFFFFFF));
      site->AddObject(r);
      // Every tenth: 20 spread over the card.
      if (i % 10 == 0) {
        r->SetSelected(true);
        grab = r;
      }
    }
    host.reset(vn::vcl::CreateControlHost(site.get()));
    host->show();
    QApplication::processEvents();
    TRect b;
    grab->GetBoundsRect(b);
    site->LogicalToDevice({(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}, press);
    site->DispatchMouseDown(mbLeft, {}, press.X, press.Y, false);
    QApplication::processEvents();
  }
  ~Card() {
    site->DispatchMouseUp(mbLeft, {}, press.X, press.Y);
    host.reset();
    site.reset();
  }
};

void Step(benchmark::State& state, int scale) {
  Card card(scale);
  const std::string name = "ghost step at " + std::to_string(scale) + " %";
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Back and forth over 16 pixels: every step changes what the ghosts cover.
    const int dx = (i % 32 < 16 ? i % 16 : 16 - i % 16) + 1;
    vn::bench::Timed(state, name, [&] {
      card.site->DispatchMouseMove({ssLeft}, card.press.X + dx, card.press.Y + dx / 2);
      QApplication::processEvents();
    });
  }
  state.SetLabel(std::to_string(GhostList()->Count()) + " ghosts over 200 objects");
}

void Repaint(benchmark::State& state, int scale) {
  Card card(scale);
  const std::string name = "full repaint at " + std::to_string(scale) + " %";
  for (auto _ : state) {
    vn::bench::Timed(state, name, [&] {
      card.site->Invalidate();
      QApplication::processEvents();
    });
  }
}

void BM_GhostStep100(benchmark::State& state) { Step(state, 100); }
void BM_GhostStep400(benchmark::State& state) { Step(state, 400); }
void BM_FullRepaint100(benchmark::State& state) { Repaint(state, 100); }
void BM_FullRepaint400(benchmark::State& state) { Repaint(state, 400); }

}  // namespace

BENCHMARK(BM_GhostStep100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostStep400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint400)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (int scale : {100, 400}) {
    vn::bench::PrintRate("ghost step at " + std::to_string(scale) + " %", 1, "steps");
    vn::bench::PrintRate("full repaint at " + std::to_string(scale) + " %", 1, "repaints");
  }
  return 0;
}
