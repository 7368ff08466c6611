// Paints a business card (91 x 55 mm, 0.1 mm units) holding 200 filled
// boxes, a quarter of them blended at 50 %, through the draw site into a
// 24-bit bitmap at 360 dpi; also the same card with no blended object, to
// show what the blend path costs. Reports the time per render.
#include <benchmark/benchmark.h>

#include <memory>

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/objects/label_object.h"
#include "platform/gdi/dc.h"

namespace {

class TBenchBox : public TLabelObject, public IDOBlend {
  VN_CLASS(TBenchBox, TLabelObject)
 public:
  TBenchBox(TComponent* owner, const TRect& r, TColor color) : TLabelObject(owner), FRect(r), FColor(color) {}
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD
  bool HitTest(TPoint p) override { return PtInRect(FRect, p); }
  void GetBoundsRect(TRect& r) override { r = FRect; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IDOBlend>(this, iid, obj) || TLabelObject::GetInterface(iid, obj);
  }
  void Paint() override {
    TCanvas* c = GetCanvas();
    c->Brush().SetColor(FColor);
    c->Pen().SetColor(clBlack);
    c->Pen().SetWidth(3);
    c->Rectangle(FRect);
  }

 private:
  TRect FRect;
  TColor FColor;
};

VN_PUBLISHED(TBenchBox) {}

struct Card {
  TDrawSite site;
  HBITMAP bits = CreateBitmap(1290, 780, 24);
  std::unique_ptr<vn::DeviceContext> dc = CreateBitmapDC(bits, 360);
  TCanvas canvas;
  explicit Card(bool blended) {
    InitializeLayoutModule();
    site.Scaler()->SetUnitDPI(254);
    site.SetLogSize(910, 550);
    site.SetBorder(false);
    for (int i = 0; i < 200; ++i) {
      const int x = (i * 37) % 800, y = (i * 53) % 450;
      auto* box = new TBenchBox(&site, Bounds(x, y, 60 + i % 50, 40 + i % 30), TColor((i * 0x1F3D5B) & 0xFFFFFF));
      if (blended && i % 4 == 0) box->SetBlendRatio(50);
      site.AddObject(box);
    }
    canvas.SetHandle(dc.get());
  }
  ~Card() { canvas.SetHandle(nullptr); }
};

void Render(benchmark::State& state, bool blended) {
  Card card(blended);
  for (auto _ : state) {
    card.site.DrawTo(&card.canvas, Point(0, 0), 100);
    benchmark::ClobberMemory();
  }
  state.SetLabel("200 boxes, 1290 x 780 px");
}

void BM_CardWithBlendedBoxes(benchmark::State& state) { Render(state, true); }
void BM_CardPlain(benchmark::State& state) { Render(state, false); }

}  // namespace

BENCHMARK(BM_CardWithBlendedBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardPlain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
