// The draw site without a window: placing, stacking, selection, hit tests,
// painting into bitmaps and the object-list stream.
#include <gtest/gtest.h>

#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "graphics/canvas_helpers.h"
#include "platform/gdi/graphic.h"
#include "layout/test_box.h"

namespace {

class DrawSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestBox();
    site = std::make_unique<TDrawSite>();
    // One logical unit is one pixel at 100% on a 96-dpi canvas.
    site->Scaler()->SetUnitDPI(96);
    site->SetLogSize(100, 80);
  }
  TTestBox* Box(const TRect& r, TColor color = clRed, int layer = 0) { return AddTestBox(*site, r, color, layer); }
  // Lists the controls from the bottom of the stack to the top.
  std::vector<TControl*> Order() { return StackOrder(*site); }
  std::unique_ptr<TDrawSite> site;
};

std::unique_ptr<TBitmap> WhiteBitmap(int w, int h) {
  // Nothing is painted here: tests that expect clWhite beside the objects rely on the bitmap
  // starting out white once it has its size.
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(w, h);
  return bmp;
}

TEST_F(DrawSiteTest, AddObjectPlacesControlOnePixelLargerAndMarksModified) {
  EXPECT_EQ(site->Width(), 100);
  EXPECT_EQ(site->Height(), 80);
  EXPECT_FALSE(site->Modified());
  TTestBox* b = Box(Rect(10, 20, 30, 25));
  EXPECT_EQ(b->Parent(), site.get());
  // The right and bottom edges of a logical rectangle belong to the object, so the control reaches
  // one pixel further.
  EXPECT_EQ(b->BoundsRect(), Rect(10, 20, 31, 26));
  EXPECT_TRUE(site->Modified());
  site->Scaler()->SetScale(200);
  EXPECT_EQ(site->Width(), 200);
  // The edges are scaled first and the extra pixel is added afterwards: 30 * 2 + 1 = 61 and 25 * 2
  // + 1 = 51, not 62 and 52.
  EXPECT_EQ(b->BoundsRect(), Rect(20, 40, 61, 51));
}

TEST_F(DrawSiteTest, LayerGroupsKeepHigherGroupsOnTop) {
  TTestBox* a0 = Box(Rect(0, 0, 5, 5), clRed, 0);
  TTestBox* b1 = Box(Rect(0, 0, 5, 5), clRed, 1);
  TTestBox* c0 = Box(Rect(0, 0, 5, 5), clRed, 0);
  // c0 was added after b1 but goes in below it, at the top of its own group.
  EXPECT_EQ(Order(), (std::vector<TControl*>{a0, c0, b1}));
  // With no higher group an object goes to the very top.
  TTestBox* d1 = Box(Rect(0, 0, 5, 5), clRed, 1);
  EXPECT_EQ(Order(), (std::vector<TControl*>{a0, c0, b1, d1}));
  a0->BringToFrontInLayer();
  // To the front means above c0, the top of group 0, and still below b1.
  EXPECT_EQ(Order(), (std::vector<TControl*>{c0, a0, b1, d1}));
  d1->SendToBackInLayer();
  // Likewise the back of group 1 lies just above a0, not at the bottom of the site.
  EXPECT_EQ(Order(), (std::vector<TControl*>{c0, a0, d1, b1}));
  a0->SendToBackInLayer();
  EXPECT_EQ(Order(), (std::vector<TControl*>{a0, c0, d1, b1}));
}

TEST_F(DrawSiteTest, ObjectAtAsksTopmostObjectFirst) {
  TTestBox* low = Box(Rect(0, 0, 50, 50));
  TTestBox* high = Box(Rect(20, 20, 40, 40));
  EXPECT_EQ(site->ObjectAt(Point(30, 30)), high);
  EXPECT_EQ(site->ObjectAt(Point(10, 10)), low);
  EXPECT_EQ(site->ObjectAt(Point(70, 70)), nullptr);
  TDOList all;
  site->GetObjects(all, false);
  ASSERT_EQ(all.Count(), 2);
  // GetObjects starts with the topmost object, the reverse of Order().
  EXPECT_EQ(all.Items(0), high);
}

TEST_F(DrawSiteTest, SelectionRulesAndNotifications) {
  TTestBox* a = Box(Rect(0, 0, 10, 10));
  TTestBox* b = Box(Rect(20, 20, 30, 30));
  int selectionNotes = 0;
  TListener listener([&](TObject*, const GUID& kind) { selectionNotes += kind == NK_SelectionChanged; });
  listener.Attach(site.get());
  site->SelectAll(true);
  EXPECT_TRUE(a->Selected() && b->Selected());
  // One note for each object whose state changed.
  EXPECT_EQ(selectionNotes, 2);
  a->SetSelectable(false);
  // Taking away Selectable also deselects the object, and a later attempt to select it is ignored
  // without a note.
  EXPECT_FALSE(a->Selected());
  selectionNotes = 0;
  a->SetSelected(true);
  EXPECT_FALSE(a->Selected());
  EXPECT_EQ(selectionNotes, 0);
  a->SetSelectable(true);
  site->SelectAll(false);
  // Only objects wholly inside the pixel rectangle.
  site->SelectInRect(Rect(0, 0, 11, 11));
  // The box is 10 units wide but its control covers 0 to 11, so the rectangle fits it exactly and
  // still counts as enclosing it.
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  // Freeing a selected object tells the site's listeners.
  selectionNotes = 0;
  delete a;
  EXPECT_EQ(selectionNotes, 1);
  EXPECT_EQ(site->ControlCount(), 1);
}

TEST_F(DrawSiteTest, DrawToPaintsAtScaleAndRestoresTheSite) {
  Box(Rect(10, 10, 20, 20), clRed);
  Box(Rect(15, 15, 25, 25), clBlue);
  site->SetBorder(false);
  for (int scale : {100, 200}) {
    SCOPED_TRACE(scale);
    auto bmp = WhiteBitmap(250, 200);
    TCanvas* c = &bmp->Canvas();
    // Takes the resolution of the bitmap's own canvas, so that one unit is one pixel at 100%
    // whatever that resolution is.
    site->Scaler()->SetUnitDPI(GetCanvasPixelsPerInch(c));
    const int f = scale / 100;
    site->DrawTo(c, Point(0, 0), scale);
    EXPECT_EQ(c->Pixels(12 * f, 12 * f), clRed);
    EXPECT_EQ(c->Pixels(17 * f, 17 * f), clBlue);  // the later object lies on top
    // At 200% the blue box covers pixels 30 to 50, so 48 is still inside it and 52 is outside. The
    // red box starts at 20, which leaves 18 white.
    EXPECT_EQ(c->Pixels(24 * f, 24 * f), clBlue);
    EXPECT_EQ(c->Pixels(26 * f, 26 * f), clWhite);
    EXPECT_EQ(c->Pixels(9 * f, 9 * f), clWhite);
    // DrawTo works with a scale and target canvas of its own; both must be back to their former
    // state when it returns.
    EXPECT_EQ(site->Scaler()->Scale(), 100);
    EXPECT_EQ(site->TargetCanvas(), nullptr);
  }
}

TEST_F(DrawSiteTest, DrawToOnAScaledContextDrawsAtItsDevicePixels) {
  // A control's canvas on a window of ratio 2 maps one logical pixel to two
  // device pixels: the site keeps its logical size and draws at the device's.
  Box(Rect(10, 10, 30, 30), clRed);  // device pixels 30 to 70
  site->SetBorder(true);
  auto bmp = WhiteBitmap(250, 200);
  TCanvas* c = &bmp->Canvas();
  HDC dc = c->Handle();
  // The mode has to be set before the extents, which GDI ignores in MM_TEXT. 200 device units for
  // 100 logical ones give the ratio of 2.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 200, 200, nullptr);
  // 96 dpi times the ratio of 2.
  EXPECT_EQ(site->RenderPixelsPerInch(c), 192);
  // The point is the part of the site that falls on the canvas origin, so -5 moves the site 5
  // logical pixels right and down. The box then starts at (10 + 5) * 2 = 30.
  site->DrawTo(c, Point(-5, -5), 100);
  // Goes back to plain device pixels, so that the coordinates read below are not mapped a second
  // time.
  TCoordMap::ResetCanvas(c);
  EXPECT_EQ(c->Pixels(30 + 11, 30 + 11), clRed);
  EXPECT_EQ(c->Pixels(30 + 39, 30 + 39), clRed);
  // The box ends at (30 + 5) * 2 = 70, including its extra pixel, and 71 is the first one outside.
  EXPECT_EQ(c->Pixels(30 + 41, 30 + 41), clWhite);
  // The frame: one device pixel at the site's corner (logical 5, 5).
  EXPECT_EQ(c->Pixels(10, 50), clBlack);
  EXPECT_EQ(c->Pixels(11, 50), clWhite);
  EXPECT_EQ(c->Pixels(9, 50), clWhite);
}

TEST_F(DrawSiteTest, DrawingLeavesTheCanvasToolsAsItFoundThem) {
  Box(Rect(10, 10, 20, 20), clRed);
  site->SetBorder(true);  // the border draws with a clear brush of its own
  auto bmp = WhiteBitmap(100, 80);
  TCanvas* c = &bmp->Canvas();
  c->Brush().SetColor(clYellow);
  c->Pen().SetColor(clLime);
  c->Pen().SetWidth(2);
  c->Font().SetColor(clNavy);
  c->Font().SetHeight(-20);
  c->SetCopyMode(cmSrcAnd);
  // The depth of the device context's stack of saved states. A save without its restore would show
  // up as a higher level after the drawing.
  const int level = c->Handle()->SaveLevel();
  site->DrawTo(c, Point(0, 0), 100);
  // The style is checked as well as the colour, since the border's clear brush would otherwise
  // make the caller's next fill paint nothing.
  EXPECT_EQ(c->Brush().Style(), bsSolid);
  EXPECT_EQ(c->Brush().Color(), clYellow);
  EXPECT_EQ(c->Pen().Color(), clLime);
  EXPECT_EQ(c->Pen().Width(), 2);
  EXPECT_EQ(c->Font().Color(), clNavy);
  EXPECT_EQ(c->Font().Height(), -20);
  EXPECT_EQ(c->CopyMode(), cmSrcAnd);
  EXPECT_EQ(c->Handle()->SaveLevel(), level);
  // So the caller's next fill paints with its own brush.
  c->FillRect(Rect(60, 60, 70, 70));
  EXPECT_EQ(c->Pixels(65, 65), clYellow);
  EXPECT_EQ(c->Pixels(15, 15), clRed);
}

TEST_F(DrawSiteTest, AnObjectDrawnOnItsOwnLeavesTheCallersTools) {
  TTestBox* b = Box(Rect(10, 10, 20, 20), clRed);
  auto bmp = WhiteBitmap(100, 80);
  TCanvas* c = &bmp->Canvas();
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "paint throws" : "paint succeeds");
    b->FailPaint = fails;
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clYellow);
    c->Pen().SetColor(clLime);
    c->Font().SetHeight(-20);
    const int level = c->Handle()->SaveLevel();
    if (fails) {
      // The tools and the save level checked below must come back on this path too, although the
      // paint did not finish.
      EXPECT_THROW(b->DrawTo(c), Exception);
    } else {
      b->DrawTo(c);
      EXPECT_EQ(c->Pixels(15, 15), clRed);
    }
    EXPECT_EQ(c->Brush().Color(), clYellow);
    EXPECT_EQ(c->Pen().Color(), clLime);
    EXPECT_EQ(c->Font().Height(), -20);
    EXPECT_EQ(c->Handle()->SaveLevel(), level);
    c->FillRect(Rect(60, 60, 70, 70));
    EXPECT_EQ(c->Pixels(65, 65), clYellow);
    // Wipes the yellow square, so that the second pass cannot find the colour left by the first.
    c->Brush().SetColor(clWhite);
    c->FillRect(Rect(60, 60, 70, 70));
  }
}

TEST_F(DrawSiteTest, ObjectListStreamRoundTripsBytes) {
  TTestBox* a = Box(Rect(1, 2, 30, 40), clGreen, 2);
  // These settings are chosen to differ from those of a plain box, so a property that is lost on
  // the way shows up after the load.
  a->Appendix()->SetText("note");
  a->SetMovable(false);
  a->SetBlendRatio(40);
  TTestBox* b = Box(Rect(5, 6, 7, 8), clBlue);
  b->SetDontPrint(true);
  TDOList list;
  list.Add(a);
  list.Add(b);
  TMemoryStream first;
  list.SaveToStream(first);

  first.SetPosition(0);
  TDOList read;
  read.LoadFromStream(first);
  ASSERT_EQ(read.Count(), 2);
  auto* ra = dynamic_cast<TTestBox*>(read.Items(0));
  ASSERT_NE(ra, nullptr);
  TRect r;
  ra->GetBoundsRect(r);
  EXPECT_EQ(r, Rect(1, 2, 30, 40));
  EXPECT_EQ(ra->BoxColor(), clGreen);
  EXPECT_EQ(ra->LayerGroup(), 2);
  EXPECT_FALSE(ra->Movable());
  EXPECT_EQ(ra->BlendRatio(), 40);
  EXPECT_EQ(ra->Appendix()->Text(), a->Appendix()->Text());
  EXPECT_TRUE(dynamic_cast<TTestBox*>(read.Items(1))->DontPrint());

  // Saving what was read compares the whole streams, which also covers properties not checked one
  // by one above.
  TMemoryStream second;
  read.SaveToStream(second);
  // Has to be an assertion that stops the test, as memcmp below reads first.Size() bytes from both
  // streams.
  ASSERT_EQ(second.Size(), first.Size());
  EXPECT_EQ(0, memcmp(first.Memory(), second.Memory(), static_cast<size_t>(first.Size())));
  read.FreeObjects();
}

TEST_F(DrawSiteTest, FitScaleFollowsTheFlags) {
  auto bmp = WhiteBitmap(10, 10);
  struct Case {
    bool w, h;
    // The site is 100 x 80 and the target 200 x 40: the width alone gives 200%, the height alone
    // 40 / 80 = 50%. With both flags the smaller one wins, and with neither the scale stays at
    // 100.
    int expected;
  } cases[] = {{false, false, 100}, {true, false, 200}, {false, true, 50}, {true, true, 50}};
  for (const Case& c : cases)
    EXPECT_EQ(site->GetFitScale(&bmp->Canvas(), Rect(0, 0, 200, 40), c.w, c.h), c.expected);
  site->SetLogSize(0, 0);
  // A site without a size gives 100 instead of dividing by zero.
  EXPECT_EQ(site->GetFitScale(&bmp->Canvas(), Rect(0, 0, 200, 40), true, true), 100);
}

TEST_F(DrawSiteTest, SiteReadWithoutLogicalSizeTakesItsPixelSize) {
  TDrawSite source;
  source.Scaler()->SetUnitDPI(192);
  // Pixel bounds but no logical size. At 192 units per inch on 96 dpi, 50 pixels make 50 * 192 /
  // 96 = 100 units and 30 make 60.
  source.SetBounds(0, 0, 50, 30);
  TMemoryStream stream;
  WriteComponentToStream(stream, &source);
  stream.SetPosition(0);
  TDrawSite read;
  // Set beforehand, so that the false at the end comes from the load.
  read.SetModified(true);
  ReadComponentFromStream(stream, &read);
  EXPECT_EQ(read.Scaler()->UnitDPI(), 192);
  EXPECT_EQ(read.LogWidth(), 100);
  EXPECT_EQ(read.LogHeight(), 60);
  EXPECT_FALSE(read.Modified());
}

TEST_F(DrawSiteTest, SiteStreamCarriesItsObjectsInStackingOrder) {
  Box(Rect(1, 1, 10, 10), clRed, 1);
  // Added second but stacked below, so the order of adding differs from the stacking order and the
  // stream can be seen to follow the latter.
  TTestBox* bottom = Box(Rect(5, 5, 20, 20), clBlue, 0);
  ASSERT_EQ(site->Controls(0), bottom);
  TMemoryStream stream;
  WriteComponentToStream(stream, site.get());
  stream.SetPosition(0);
  TDrawSite read;
  ReadComponentFromStream(stream, &read);
  ASSERT_EQ(read.ControlCount(), 2);
  auto* first = dynamic_cast<TTestBox*>(read.Controls(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->BoxColor(), clBlue);
  // The pixel bounds, with their extra pixel, are worked out again after the load.
  EXPECT_EQ(first->BoundsRect(), Rect(5, 5, 21, 21));
  EXPECT_EQ(read.LogWidth(), 100);
}

TEST_F(DrawSiteTest, DrawToSkipsHiddenAndOffCanvasObjectsAndKeepsPrinterTools) {
  TTestBox* shown = Box(Rect(5, 5, 15, 15));
  TTestBox* hidden = Box(Rect(5, 5, 15, 15));
  // Lies beyond the 60 x 60 bitmap made below.
  TTestBox* away = Box(Rect(300, 300, 310, 310));
  hidden->Hide();
  HBITMAP bits = CreateBitmap(60, 60, 24);
  // The device context reports itself as a raster printer, though it draws into a bitmap.
  TOwnedDCCanvas printer(CreateBitmapDC(bits, 96, DT_RASPRINTER));
  printer.Pen().SetColor(clLime);
  printer.Pen().SetWidth(3);
  int progress = 0;
  site->SetOnDrawToProgress([&](TObject*, int) { ++progress; });
  site->DrawTo(&printer, Point(0, 0), 100);
  EXPECT_EQ(shown->PaintCount, 1);
  EXPECT_EQ(hidden->PaintCount, 0);
  EXPECT_EQ(away->PaintCount, 0);
  // Progress is reported for the two skipped objects as well as for the painted one.
  EXPECT_EQ(progress, 3);
  EXPECT_EQ(printer.Pen().Color(), clLime);
  EXPECT_EQ(printer.Pen().Width(), 3);
  // A paint that raises leaves the site as it was.
  shown->FailPaint = true;
  // Drawn at 300, so a scale left unrestored would differ from the 100 the site started with.
  EXPECT_THROW(site->DrawTo(&printer, Point(0, 0), 300), Exception);
  EXPECT_EQ(site->Scaler()->Scale(), 100);
  EXPECT_EQ(site->TargetCanvas(), nullptr);
  EXPECT_EQ(GetMapMode(printer.Handle()), MM_TEXT);
  // 300 here would mean that the site had kept the size it took on for drawing.
  EXPECT_EQ(site->Width(), 100);
}

TEST_F(DrawSiteTest, ShownSitePaintsBufferedAndOpaqueObjectsHideWhatIsBelow) {
  site->SetBorder(true);
  site->SetColor(clYellow);
  site->SetDoubleBuffered(true);
  // The surface takes the place of a window: what Repaint draws ends up in a bitmap that the test
  // can read.
  auto surface = std::make_shared<vn::vcl::BitmapSurface>(site.get());
  site->SetSurface(surface);
  TTestBox* below = Box(Rect(10, 10, 30, 30), clRed);
  TTestBox* above = Box(Rect(20, 20, 40, 40), clBlue);
  above->SetControlStyle(above->ControlStyle() | csOpaque);
  site->Repaint();
  auto dc = CreateBitmapDC(surface->Bitmap());
  EXPECT_EQ(TColor(GetPixel(dc.get(), 15, 15)), clRed);
  EXPECT_EQ(TColor(GetPixel(dc.get(), 25, 25)), clBlue);
  EXPECT_EQ(TColor(GetPixel(dc.get(), 50, 50)), clYellow);
  EXPECT_EQ(TColor(GetPixel(dc.get(), 0, 40)), clBlack);  // the site's frame
  // The object under an opaque one is clipped: with the opaque one painting
  // nothing, the site's background shows there.
  above->PaintsNothing = true;
  // The first Repaint has already counted one paint.
  below->PaintCount = 0;
  site->Repaint();
  EXPECT_EQ(below->PaintCount, 1);
  EXPECT_EQ(TColor(GetPixel(dc.get(), 15, 15)), clRed);
  // The red box does paint, as its count shows, but the overlap from 20 to 30 is clipped out of
  // it, so red must not appear here.
  EXPECT_EQ(TColor(GetPixel(dc.get(), 25, 25)), clYellow);
}

}  // namespace
