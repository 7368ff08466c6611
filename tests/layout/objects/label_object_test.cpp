// Layout objects: do-not-print, blended painting, interfaces, editing by
// double click, the reference count and the failure pattern.
#include <gtest/gtest.h>

#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "graphics/canvas_helpers.h"
#include "platform/gdi/graphic.h"
#include "platform/vcl/application.h"
#include "layout/test_box.h"

namespace {

// Gives each test a fresh 40 x 40 site holding one red box from 10 to 30 on both axes. The box is
// created with the site as its owner, so the raw pointer is for access and must not be deleted by
// a test.
class LabelObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestBox();
    site = std::make_unique<TDrawSite>();
    site->SetBorder(false);
    // Matches the 96 DPI of the targets below, so at scale 100 one unit is one pixel and (20, 20)
    // is the middle of the box.
    site->Scaler()->SetUnitDPI(96);
    site->SetLogSize(40, 40);
    box = new TTestBox(site.get(), Rect(10, 10, 30, 30), clRed);
    site->AddObject(box);
  }
  std::unique_ptr<TDrawSite> site;
  TTestBox* box = nullptr;
};

struct Target {
  HBITMAP bits;
  std::unique_ptr<TOwnedDCCanvas> canvas;
};
// Makes a bitmap to draw into whose device context reports the given technology, so a test can
// pose as a printer without one. It is filled white first, because the tests read white as "not
// drawn".
Target MakeTarget(int bitCount, int technology = DT_RASDISPLAY) {
  Target t;
  t.bits = CreateBitmap(40, 40, bitCount);
  t.canvas = std::make_unique<TOwnedDCCanvas>(CreateBitmapDC(t.bits, 96, technology));
  t.canvas->Brush().SetColor(clWhite);
  t.canvas->FillRect(Rect(0, 0, 40, 40));
  return t;
}

// Two things count as printing: a device that says it is a printer, and PrintRenderMode on an
// ordinary display bitmap. Either one alone must leave the object out.
TEST_F(LabelObjectTest, DontPrintObjectsStayOffPrintingCanvasesOnly) {
  box->SetDontPrint(true);
  struct Case {
    int technology;
    bool renderMode;
    bool drawn;
  } cases[] = {{DT_RASDISPLAY, false, true}, {DT_RASPRINTER, false, false}, {DT_RASDISPLAY, true, false}};
  for (const Case& c : cases) {
    // Gives 10, 20 and 11 for the three cases, enough to tell them apart in a failure message.
    SCOPED_TRACE(c.technology * 10 + c.renderMode);
    Target t = MakeTarget(24, c.technology);
    PrintRenderMode = c.renderMode;
    site->DrawTo(t.canvas.get(), Point(0, 0), 100);
    // The flag is shared by the whole program, so it is put back right after drawing and before
    // anything is checked.
    PrintRenderMode = false;
    EXPECT_EQ(t.canvas->Pixels(20, 20), c.drawn ? clRed : clWhite);
  }
}

TEST_F(LabelObjectTest, DontPrintBroadcastsOnlyAChange) {
  int notes = 0, modified = 0;
  TListener listener(
      [&](TObject* sender, const GUID& kind) { notes += sender == box && kind == NK_DontPrintChanged; });
  listener.Attach(box->GetBroadcaster());
  box->SetOnModify([&](TObject*) { ++modified; });
  box->SetDontPrint(false);
  // Both counters can only grow, so a sum of zero means neither moved: the flag was already false.
  EXPECT_EQ(notes + modified, 0);
  box->SetDontPrint(true);
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(modified, 1);
  EXPECT_TRUE(site->Modified());
}

// Red at ratio 50 over white keeps the red channel at 255 and brings green and blue to about 128,
// whichever of the two depths is used.
TEST_F(LabelObjectTest, BlendRatioMixesIntoBitmapsOfEitherDepth) {
  EXPECT_FALSE(box->NeedsBlendPaint());
  box->SetBlendShade(true);
  EXPECT_TRUE(box->NeedsBlendPaint());
  // Switched off again so that the ratio has to ask for blending by itself.
  box->SetBlendShade(false);
  box->SetBlendRatio(50);
  EXPECT_TRUE(box->NeedsBlendPaint());
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    Target t = MakeTarget(bits);
    site->DrawTo(t.canvas.get(), Point(0, 0), 100);
    const TColor mixed = t.canvas->Pixels(20, 20);
    EXPECT_EQ(mixed & 0xFF, 0xFF);  // red stays
    EXPECT_NEAR((mixed >> 8) & 0xFF, 0x80, 2);
    EXPECT_NEAR((mixed >> 16) & 0xFF, 0x80, 2);
    EXPECT_EQ(t.canvas->Pixels(5, 5), clWhite);
  }
  // A target it cannot blend into still shows the object.
  Target indexed = MakeTarget(8);
  site->DrawTo(indexed.canvas.get(), Point(0, 0), 100);
  // In 8 bits the colour is the palette entry nearest to unmixed red.
  EXPECT_EQ(indexed.canvas->Pixels(20, 20), TColor(GetNearestColor(indexed.canvas->Handle(), clRed)));
  // Without this, a palette whose nearest entry is white would let an empty drawing pass.
  EXPECT_NE(indexed.canvas->Pixels(20, 20), clWhite);
}

TEST_F(LabelObjectTest, InterfacesAreAskedForAndCountedWithoutFreeing) {
  IPtr<IDOLine> line;
  EXPECT_FALSE(QueryObjectInterface(box, line));
  IPtr<IDOEncloseBounds> bounds;
  ASSERT_TRUE(QueryObjectInterface(box, bounds));
  IPtr<IBroadcaster> broadcaster;
  EXPECT_TRUE(QueryObjectInterface(box, broadcaster));
  // The count is two with both pointers held, and letting go of bounds takes one off. It never
  // reaches zero here, and the object's life does not hang on it.
  EXPECT_EQ(box->RefCount(), 2);
  bounds->MoveBy(5, 0);
  // The control is one pixel larger than the object to the right and below: 10 to 30 moved by 5 is
  // 15 to 35, and the control ends at 36.
  EXPECT_EQ(box->BoundsRect(), Rect(15, 10, 36, 31));
  bounds = nullptr;
  EXPECT_EQ(box->RefCount(), 1);
  box->_Release();  // a stray release frees nothing
  EXPECT_EQ(box->RefCount(), 1);
}

// Stands in for an editor dialog. Returning true says the request was handled; whether the user
// confirmed goes back separately through Cancelled.
class TEditDesigner : public TDODesigner {
 public:
  explicit TEditDesigner(bool confirm) : Confirm(confirm) {}
  bool Confirm;
  int Asked = 0;
  bool EditObject(TDrawObject*, bool& Cancelled) override {
    ++Asked;
    Cancelled = !Confirm;
    return true;
  }
};

TEST_F(LabelObjectTest, DoubleClickEditsAndTellsTheSiteOnlyWhenConfirmed) {
  int cleared = 0;
  site->SetOnClearGhost([&](TObject* sender) { cleared += sender == box; });
  for (bool confirm : {false, true}) {
    auto* d = new TEditDesigner(confirm);
    DODesignerList().Add(d);
    box->MouseDownMessage(mbLeft, {}, 5, 5, true);
    box->MouseUpMessage(mbLeft, {}, 5, 5);
    EXPECT_EQ(d->Asked, 1);
    // The counter runs on across both rounds: still 0 after the cancelled edit, 1 after the
    // confirmed one.
    EXPECT_EQ(cleared, confirm ? 1 : 0);
    // Taken out each round, so the next round's designer is the one that gets asked.
    DODesignerList().Remove(d);
  }
  EXPECT_EQ(GhostList()->Count(), 0);
}

// One failed paint is remembered by the object. From then on a pattern with a red frame is shown
// in its place, the paint routine is not called and the error is not reported again, even though
// painting would now succeed.
TEST_F(LabelObjectTest, PaintFailureShowsThePatternOnEveryLaterPaint) {
  auto surface = std::make_shared<vn::vcl::BitmapSurface>(site.get());
  site->SetSurface(surface);
  int errors = 0;
  TApplicationEvents events;
  events.SetOnException([&](TObject*, const Exception&) { ++errors; });
  box->FailPaint = true;
  site->Repaint();
  EXPECT_TRUE(box->PaintFailed());
  EXPECT_EQ(errors, 1);
  box->FailPaint = false;
  const int paints = box->PaintCount;
  site->Repaint();
  EXPECT_EQ(box->PaintCount, paints);  // the object is not asked again
  EXPECT_EQ(errors, 1);
  auto dc = CreateBitmapDC(surface->Bitmap());
  // The box is red as well, so this pixel alone would prove little; it is the unchanged paint
  // count that shows the pattern drew it.
  EXPECT_EQ(GetPixel(dc.get(), 10, 10), COLORREF(clRed));  // the red frame
}

// Many properties differ between source and copy, yet a listener must hear one NK_Changed, not one
// for each property. Even the selected state is carried over.
TEST_F(LabelObjectTest, AssignCopiesTheSharedPropertiesWithOneChange) {
  box->SetDontPrint(true);
  box->SetBlendRatio(30);
  box->SetBlendShade(true);
  box->SetMovable(false);
  box->SetHint("tip");
  box->SetTag(9);
  box->Appendix()->SetText("memo");
  box->SetSelected(true);
  TTestBox copy;
  int changes = 0;
  TListener listener([&](TObject*, const GUID& kind) { changes += kind == NK_Changed; });
  listener.Attach(copy.GetBroadcaster());
  copy.Assign(box);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(copy.DontPrint());
  EXPECT_EQ(copy.BlendRatio(), 30);
  EXPECT_TRUE(copy.BlendShade());
  EXPECT_FALSE(copy.Movable());
  EXPECT_EQ(copy.Hint(), "tip");
  EXPECT_EQ(copy.Tag(), 9);
  EXPECT_EQ(copy.Appendix()->Text(), box->Appendix()->Text());
  EXPECT_TRUE(copy.Selected());
  TRect r;
  copy.GetBoundsRect(r);
  EXPECT_EQ(r, Rect(10, 10, 30, 30));
}

}  // namespace
