// Renders a business-card label (91 x 55 mm) holding 200 mixed shapes
// (rectangles, rounded rectangles, ellipses, lines and arcs; every third
// turned, every fifth blended) into a 24-bit bitmap at 360 dpi; reports the
// time per render; and the time to find the shape under a point.
#include <benchmark/benchmark.h>

#include <memory>

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/rect_objects.h"
#include "platform/gdi/graphic.h"

namespace {

constexpr int kLabelWidth = 910, kLabelHeight = 550;
// 360 dpi on a canvas of 96 dpi.
constexpr int kScale = 375;

TLabelObject* MakeShape(int i) {
  const int x = (i * 37) % (kLabelWidth - 120), y = (i * 53) % (kLabelHeight - 90);
  const TColor colour = TColor(((i * 47) % 256) | (((i * 91) % 256) << 8) | (((i * 13) % 256) << 16));
  TLabelObject* obj = nullptr;
  switch (i % 5) {
    case 0:
    case 1:
    case 2: {
      TLORect* r = i % 5 == 2 ? new TLOCircle : new TLORect;
      r->SetObjectRect({x, y, x + 60 + i % 60, y + 40 + i % 50});
      r->SetFrameWidth(i % 4 * 4);
      r->SetFillInside(i % 2 == 0);
      r->SetRoundRect(i % 5 == 1);
      r->FrameColor().SetColor(colour);
      r->FillColor().SetColor(TColor(colour ^ 0xFFFFFF));
      if (i % 3 == 0) r->SetAngle(i % 90);
      obj = r;
      break;
    }
    default: {
      TLOLine* l = i % 5 == 3 ? new TLOLine : new TLOCurve;
      l->SetStartPoint({x, y});
      l->SetEndPoint({x + 100, y + 20 + i % 40});
      l->SetLineWidth(2 + i % 12);
      l->LineColor().SetColor(colour);
      if (auto* c = dynamic_cast<TLOCurve*>(l)) c->SetBulge(i % 2 ? 25 : -40);
      if (i % 3 == 0) l->SetAngle(i % 90);
      obj = l;
      break;
    }
  }
  if (i % 5 == 4 || i % 10 == 0) obj->SetBlendRatio(50);
  return obj;
}

void FillSite(TDrawSite& site) {
  InitializeLayoutModule();
  site.Scaler()->SetUnitDPI(254);
  site.SetLogSize(kLabelWidth, kLabelHeight);
  for (int i = 0; i < 200; ++i) {
    TLabelObject* obj = MakeShape(i);
    site.InsertComponent(obj);
    site.AddObject(obj);
  }
}

void BM_RenderLabel360dpi(benchmark::State& state) {
  TDrawSite site;
  FillSite(site);
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(kLabelWidth * 360 / 254, kLabelHeight * 360 / 254);
  for (auto _ : state) {
    bitmap.Canvas().FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    site.DrawTo(&bitmap.Canvas(), TPoint{0, 0}, kScale);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
}
BENCHMARK(BM_RenderLabel360dpi)->Unit(benchmark::kMillisecond);

// What the mouse costs: the topmost shape under a point, over a grid of points.
void BM_ObjectAt(benchmark::State& state) {
  TDrawSite site;
  FillSite(site);
  int k = 0;
  for (auto _ : state) {
    const TPoint p{(k * 37) % kLabelWidth, (k * 23) % kLabelHeight};
    benchmark::DoNotOptimize(site.ObjectAt(p));
    ++k;
  }
}
BENCHMARK(BM_ObjectAt)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
