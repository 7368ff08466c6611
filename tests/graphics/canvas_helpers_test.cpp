/*
 * Checks how canvas state is copied, saved and queried: coordinate mappings moved between
 * canvases, guards that restore state when their scope ends, and the order in which a resolution
 * is looked up. The canvases draw into in-memory bitmaps whose resolution and technology are
 * chosen per test. Results are read back from the device context, so the checks cover what drawing
 * would really use.
 */
#include <gtest/gtest.h>

#include "graphics/canvas_helpers.h"
#include "platform/vcl/controls.h"

namespace {

std::unique_ptr<TCanvas> BitmapCanvas(int dpi = 96, int technology = DT_RASDISPLAY) {
  return std::make_unique<TOwnedDCCanvas>(CreateBitmapDC(CreateBitmap(40, 30, 24), dpi, technology));
}

class TTestMemoryCanvas : public TMemoryCanvas {
 protected:
  // The bitmap is made at the first request and handed out again afterwards.
  HBITMAP GetBitmap() override {
    if (!FBitmap) FBitmap = CreateBitmap(8, 8, 24);
    return FBitmap;
  }

 private:
  HBITMAP FBitmap;
};

TPoint ToDevice(TCanvas& c, TPoint p) {
  LPtoDP(c.Handle(), &p, 1);
  return p;
}

}  // namespace

TEST(CoordMap, CarriesAMappingWithTheWindowOriginFolded) {
  auto a = BitmapCanvas(), b = BitmapCanvas();
  HDC dc = a->Handle();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 254, 254, nullptr);
  SetViewportExtEx(dc, 96, 96, nullptr);
  // Folding moves the window origin into the viewport origin: 100 units at 96 / 254 are about 38
  // pixels, so a viewport x of 7 becomes about -31 and the window origin reads (0, 0).
  SetWindowOrgEx(dc, 100, 50, nullptr);
  SetViewportOrgEx(dc, 7, -3, nullptr);
  TCoordMap map;
  map.ReadFromCanvas(a.get());
  map.ApplyToCanvas(b.get());
  for (TPoint p : {TPoint{100, 50}, TPoint{0, 0}, TPoint{-300, 777}}) EXPECT_EQ(ToDevice(*b, p), ToDevice(*a, p));
  TPoint org;
  GetWindowOrgEx(b->Handle(), &org);
  EXPECT_EQ(org, (TPoint{0, 0}));
  TCoordMap::ResetCanvas(b.get());
  EXPECT_EQ(GetMapMode(b->Handle()), MM_TEXT);
  EXPECT_EQ(ToDevice(*b, {5, 6}), (TPoint{5, 6}));
}

TEST(CanvasGuards, ClipSaverRestoresNoRegionOrTheOldOne) {
  auto c = BitmapCanvas();
  vn::Region r;
  {
    // GetClipRgn returns 1 when a clip region is set and 0 when there is none. The guard has to
    // bring back either state at the closing brace.
    IPtr<IUnknown> guard = SaveClipRegion(c.get());
    IntersectClipRect(c->Handle(), 2, 2, 5, 5);
    ASSERT_EQ(GetClipRgn(c->Handle(), r), 1);
  }
  EXPECT_EQ(GetClipRgn(c->Handle(), r), 0);
  IntersectClipRect(c->Handle(), 1, 1, 9, 9);
  {
    IPtr<IUnknown> guard = SaveClipRegion(c.get());
    SelectClipRgn(c->Handle(), nullptr);
  }
  ASSERT_EQ(GetClipRgn(c->Handle(), r), 1);
  EXPECT_EQ(r.Box(), (TRect{1, 1, 9, 9}));
}

TEST(CanvasGuards, CanvasSaverRestoresToolsAndState) {
  auto c = BitmapCanvas();
  c->Pen().SetColor(clRed);
  c->SetCopyMode(cmSrcAnd);
  {
    // Both the canvas tools and the device state beneath them are changed inside the scope; the
    // checks must follow the brace, where the guard lets go.
    IPtr<IUnknown> guard = SaveCanvasState(c.get(), true);
    c->Pen().SetColor(clBlue);
    c->SetCopyMode(cmSrcPaint);
    SetMapMode(c->Handle(), MM_ANISOTROPIC);
    SetViewportExtEx(c->Handle(), 2, 2, nullptr);
    IntersectClipRect(c->Handle(), 0, 0, 3, 3);
  }
  EXPECT_EQ(c->Pen().Color(), clRed);
  EXPECT_EQ(c->CopyMode(), cmSrcAnd);
  EXPECT_EQ(GetMapMode(c->Handle()), MM_TEXT);
  vn::Region r;
  // Covers creation and release alone; h goes before g.
  EXPECT_EQ(GetClipRgn(c->Handle(), r), 0);
  { IPtr<IUnknown> g = ProtectBitmapCanvases(), h = AdjustCanvasEvents(c.get()); }
}

TEST(MemoryCanvas, ResolutionComesFromFixedValueReferenceOrScreen) {
  TTestMemoryCanvas m;
  EXPECT_EQ(GetCanvasPixelsPerInch(&m), vn::ScreenPixelsPerInch());
  auto printer = CreateBitmapDC(CreateBitmap(4, 4, 24), 600, DT_RASPRINTER);
  m.SetReferenceDC(printer.get());
  EXPECT_EQ(GetCanvasPixelsPerInch(&m), 600);
  EXPECT_TRUE(IsPrinterCanvas(&m));
  // A fixed value outranks the reference device, but the font below still takes its 600 from that
  // device.
  m.FixedPixelsPerInch = 254;
  EXPECT_EQ(GetCanvasPixelsPerInch(&m), 254);
  m.FillRect({0, 0, 4, 4});  // draws into its own bitmap
  EXPECT_TRUE(m.HasSelectedObject());
  EXPECT_EQ(m.Font().PixelsPerInch(), 600);
  m.ReleaseHandle();
  EXPECT_FALSE(m.HasSelectedObject());
  EXPECT_FALSE(IsPrinterCanvas(BitmapCanvas().get()));
  EXPECT_EQ(GetCanvasPixelsPerInch(BitmapCanvas(300).get()), 300);
}

TEST(ControlCanvas, AControlWithoutParentReportsTheScreenResolution) {
  const int screen = vn::ScreenPixelsPerInch();
  // This setting is global, so it is put back at the end; otherwise later tests would see 144.
  vn::SetScreenPixelsPerInch(144);
  TCustomControl alone;
  alone.SetBounds(0, 0, 10, 10);
  EXPECT_EQ(GetCanvasPixelsPerInch(alone.Canvas()), 144);
  TCustomControl top;
  top.SetBounds(0, 0, 20, 20);
  top.SetSurface(std::make_shared<vn::vcl::BitmapSurface>(&top, 300));
  alone.SetParent(&top);
  // With a parent, the resolution comes from the parent's surface instead of the screen.
  EXPECT_EQ(GetCanvasPixelsPerInch(alone.Canvas()), 300);
  // Locals die in reverse order, top before alone, so the link is cut first.
  alone.SetParent(nullptr);
  vn::SetScreenPixelsPerInch(screen);
}
