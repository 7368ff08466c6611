#include <gtest/gtest.h>

#include "graphics/canvas_helpers.h"
#include "graphics/scaler.h"

namespace {

std::unique_ptr<vn::DeviceContext> BitmapDC(int dpi) { return CreateBitmapDC(CreateBitmap(64, 64, 24), dpi); }

}  // namespace

TEST(Scaler, NewScalerIsTheIdentityOnTheScreen) {
  TScaler s;
  EXPECT_EQ(s.Scale(), 100);
  EXPECT_EQ(s.UnitDPI(), TScaler::GetScreenDPI());
  const int dpi = TScaler::GetScreenDPI();
  EXPECT_EQ(s.LogToDevPoint(dpi, {123, -45}), (TPoint{123, -45}));
  EXPECT_EQ(s.DevToLogPoint(dpi, {123, -45}), (TPoint{123, -45}));
  EXPECT_EQ(s.LogToDevRect(dpi, {1, 2, 30, 40}), (TRect{1, 2, 30, 40}));
}

TEST(Scaler, ConversionsRoundAsTheyShould) {
  TScaler s;
  s.SetUnitDPI(254);
  // 96 dpi: 48/127 of a unit.
  EXPECT_EQ(s.LogToDevPoint(96, {127, 254}), (TPoint{48, 96}));
  EXPECT_EQ(s.LogToDevPoint(96, {1, 2}), (TPoint{0, 1}));     // 0.378, 0.756
  EXPECT_EQ(s.DevToLogPoint(96, {48, 1}), (TPoint{127, 3}));  // 2.65
  struct {
    TRect in, out;
  } rects[] = {
      {{0, 0, 1, 1}, {0, 0, 1, 1}},  // never collapses
      {{127, 127, 254, 255}, {48, 48, 96, 97}},
      {{-1, -127, 0, -126}, {-1, -48, 0, -47}},  // outwards for negative values too
  };
  for (auto r : rects) EXPECT_EQ(s.LogToDevRect(96, r.in), r.out);
  s.SetScale(800);
  EXPECT_EQ(s.LogToDevRect(1440, {0, 0, 2000000, 1}), (TRect{0, 0, 90708662, 46}));  // no 32-bit overflow
}

TEST(Scaler, ChangeEventsFireOnRealChangesAndOnAssign) {
  TScaler a, b;
  int changes = 0;
  TObject* sender = nullptr;
  b.OnChange = [&](TObject* s) {
    ++changes;
    sender = s;
  };
  b.SetScale(100);
  b.SetUnitDPI(b.UnitDPI());
  EXPECT_EQ(changes, 0);
  b.SetScale(150);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, &b);
  a.SetScale(150);
  a.SetUnitDPI(b.UnitDPI());
  b.Assign(&a);  // nothing differs, still one notification
  EXPECT_EQ(changes, 2);
  a.SetUnitDPI(254);
  b.Assign(&a);
  EXPECT_EQ(b.UnitDPI(), 254);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(GreatestCommonDivisor(25400, 9600), 200);
  EXPECT_EQ(GreatestCommonDivisor(7, 0), 7);
}

TEST(Scaler, AppliesAReducedMappingKeepingTheLogicalOrigin) {
  TScaler s;
  s.SetUnitDPI(254);
  auto dc = BitmapDC(96);
  s.ApplyToDC(dc.get());
  TSize we, ve;
  GetWindowExtEx(dc.get(), &we);
  GetViewportExtEx(dc.get(), &ve);
  EXPECT_EQ(GetMapMode(dc.get()), MM_ANISOTROPIC);
  EXPECT_EQ(we, (TSize{127, 127}));
  EXPECT_EQ(ve, (TSize{48, 48}));

  // A rectangle of document units lands on the right pixels at 100% and 200%.
  for (int scale : {100, 200}) {
    auto target = BitmapDC(96);
    s.SetScale(scale);
    s.ApplyToDC(target.get());
    TPoint p[2] = {{254, 127}, {508, 381}};  // 1 x 0.5 inch to 2 x 1.5 inch
    LPtoDP(target.get(), p, 2);
    EXPECT_EQ(p[0], (TPoint{96 * scale / 100, 48 * scale / 100})) << scale;
    EXPECT_EQ(p[1], (TPoint{192 * scale / 100, 144 * scale / 100})) << scale;
  }

  auto moved = BitmapDC(96);
  SetMapMode(moved.get(), MM_ANISOTROPIC);
  SetWindowExtEx(moved.get(), 2, 2, nullptr);
  SetViewportExtEx(moved.get(), 3, 3, nullptr);
  SetWindowOrgEx(moved.get(), 100, 0, nullptr);
  SetViewportOrgEx(moved.get(), 7, 9, nullptr);
  TPoint before{0, 0};
  LPtoDP(moved.get(), &before, 1);
  s.ApplyToDC(moved.get());
  TPoint after{0, 0}, org;
  LPtoDP(moved.get(), &after, 1);
  GetWindowOrgEx(moved.get(), &org);
  EXPECT_EQ(after, before);
  EXPECT_EQ(org, (TPoint{0, 0}));
}

TEST(Scaler, CanvasFormsUseTheCanvasResolutionAndSizeTheFont) {
  TScaler s;
  s.SetUnitDPI(254);
  s.SetScale(200);
  TOwnedDCCanvas canvas(CreateBitmapDC(CreateBitmap(8, 8, 24), 300));
  EXPECT_EQ(s.LogToDevPoint(&canvas, {254, 127}), (TPoint{600, 300}));
  EXPECT_EQ(s.DevToLogPoint(&canvas, {600, 300}), (TPoint{254, 127}));
  EXPECT_EQ(s.LogToDevRect(&canvas, {0, 0, 1, 1}), (TRect{0, 0, 3, 3}));
  canvas.Font().SetSize(10);
  s.ApplyToCanvas(&canvas);
  EXPECT_EQ(canvas.Font().PixelsPerInch(), 254);
  EXPECT_EQ(canvas.Font().Size(), 10);
  TPoint p{254, 0};
  LPtoDP(canvas.Handle(), &p, 1);
  EXPECT_EQ(p.X, 600);
}

TEST(Scaler, DocumentRectanglesFillTheRightPixelsAtEachZoom) {
  for (int scale : {100, 200}) {
    HBITMAP bitmap = CreateBitmap(200, 100, 24);
    bitmap->Fill(bitmap->ColorToValue(RGB(255, 255, 255)));
    TOwnedDCCanvas canvas(CreateBitmapDC(bitmap, 96));
    TScaler s;
    s.SetUnitDPI(254);
    s.SetScale(scale);
    s.ApplyToCanvas(&canvas);
    canvas.Brush().SetColor(clBlack);
    canvas.FillRect({127, 0, 254, 127});  // 5 mm to 10 mm across, 5 mm down (0.1 mm units)
    const int left = 48 * scale / 100, right = 96 * scale / 100, bottom = 48 * scale / 100;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool inside = x >= left && x < right && y < bottom;
        ASSERT_EQ(bitmap->PixelColor(x, y), inside ? RGB(0, 0, 0) : RGB(255, 255, 255))
            << scale << "% at " << x << "," << y;
      }
  }
}
