// Renders a business card (91 x 55 mm, 0.1 mm units) as a label prints:
// four lines of text (company, name, address, telephone), a 480 x 360
// picture and a QR code of a contact card, through the draw site into a
// 24-bit bitmap at 360 dpi and at 96 dpi. Reports the time per card.
#include <benchmark/benchmark.h>

#include <memory>

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/objects/image_objects.h"
#include "layout/symbols/qr_objects.h"
#include "layout/text/text_object.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/graphic.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/streams.h"

namespace {

constexpr int kCardWidth = 910, kCardHeight = 550;

template <class T>
T& Add(TDrawSite& site, T* obj) {
  site.InsertComponent(obj);
  site.AddObject(obj);
  return *obj;
}

void AddLine(TDrawSite& site, const AnsiString& text, const TRect& r, int points, TColor colour) {
  auto& t = Add(site, new TLOText);
  t.Text().Add(text);
  t.Font().SetName("ＭＳ 明朝"_sj);
  t.Font().SetSize(points);
  t.TextColor().SetColor(colour);
  t.SetObjectRect(r);
}

// A logo-like picture: a colour ramp with a dark disc.
void AddPicture(TDrawSite& site, const TRect& r) {
  vn::Dib d(480, 360, 24);
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      const int dx = x - 240, dy = y - 180;
      const bool disc = dx * dx + dy * dy < 120 * 120;
      d.SetPixel(x, y, d.ColorToValue(disc ? RGB(20, 40, 90) : RGB(x * 255 / 480, y * 255 / 360, 160)));
    }
  auto& image = Add(site, new TLOImageV3);
  image.SetObjectRect(r);
  auto b = std::make_unique<TSafetyBitmap>();
  b->SetHandle(std::make_shared<vn::Dib>(d));
  image.ImageData().Picture().SetGraphicOwned(std::move(b));
  image.ImageData().Picture().Changed();
}

void AddQR(TDrawSite& site, const TRect& r) {
  auto& qr = Add(site, new TLOQRCode);
  const AnsiString card =
      "MECARD:N:山田,太郎;TEL:03-1234-5678;EMAIL:yamada@example.co.jp;URL:https://example.co.jp/;;"_sj;
  TMemoryStream s;
  s.WriteBuffer(card.data(), int32_t(card.size()));
  s.SetPosition(0);
  qr.SetData(s);
  qr.SetObjectRect(r);
}

struct Card {
  TDrawSite site;
  TBitmap bitmap;
  Card(int dpi) {
    InitializeLayoutModule();
    vn::graphics::InitializePictureFormats();
    vn::InstallCanvasText();
    site.Scaler()->SetUnitDPI(254);
    site.SetLogSize(kCardWidth, kCardHeight);
    site.SetBorder(false);
    AddLine(site, "株式会社ヴァルデルネスト"_sj, {60, 50, 600, 110}, 11, clBlack);
    AddLine(site, "山田 太郎"_sj, {60, 200, 600, 300}, 20, clBlack);
    AddLine(site, "〒100-0001 東京都千代田区千代田1-1"_sj, {60, 380, 700, 430}, 8, TColor(0x404040));
    AddLine(site, "TEL 03-1234-5678 yamada@example.co.jp"_sj, {60, 450, 700, 500}, 8, TColor(0x404040));
    AddPicture(site, {660, 40, 860, 190});
    AddQR(site, {680, 300, 860, 480});
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(kCardWidth * dpi / 254, kCardHeight * dpi / 254);
    // The picture and the code are composed once, as for every card of a sheet.
    Render(dpi);
  }
  void Render(int dpi) {
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    // The scale that maps the site's 96-dpi pixels onto the target's.
    site.DrawTo(&c, TPoint{0, 0}, dpi * 100 / 96);
  }
};

void BM_RenderCard(benchmark::State& state) {
  const int dpi = int(state.range(0));
  Card card(dpi);
  for (auto _ : state) {
    card.Render(dpi);
    benchmark::DoNotOptimize(card.bitmap.ScanLine(0));
  }
  state.SetLabel("4 lines of text, a picture, a QR code");
}
BENCHMARK(BM_RenderCard)->Arg(360)->Arg(96)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
