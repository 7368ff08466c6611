// The mouse protocol of the draw site, driven as the window layer drives it:
// headless through a bitmap surface, and once through the Qt host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "platform/vcl/application.h"
#include "platform/vcl/control_host.h"
#include "layout/test_box.h"

namespace {

// Records the grip ghosts it is asked for; moves stay with the default designer.
class TRecordingDesigner : public TDODesigner {
 public:
  // Index of each ghost request in call order, with -1 for a press on the body of an object
  // instead of on a grip.
  std::vector<int> Started;
  bool StartGhost(TDrawObject*, int PivotIndex) override {
    Started.push_back(PivotIndex);
    // The request is logged before this line, so one that is declined still shows up in Started.
    if (PivotIndex < 0) return false;
    GhostList()->Add(new TGhost());
    return true;
  }
};

class SiteMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestBox();
    site = std::make_unique<TDrawSite>();
    // With this setting the logical size of 100 by 100 comes out 100 pixels wide in the Qt host,
    // so mouse points and rectangles share one set of numbers.
    site->Scaler()->SetUnitDPI(96);
    site->SetLogSize(100, 100);
    site->SetSurface(std::make_shared<vn::vcl::BitmapSurface>(site.get()));
    site->SetOnClearGhost([this](TObject*) { ++cleared; });
    a = Box(Rect(10, 10, 20, 20));
    b = Box(Rect(40, 40, 60, 60));
  }
  void TearDown() override {
    if (designer) DODesignerList().Remove(designer);
    site.reset();
    // The ghost list is shared by all tests, so a ghost left behind by one gesture would take part
    // in the next test's drag.
    EXPECT_EQ(GhostList()->Count(), 0);
  }
  TTestBox* Box(const TRect& r) {
    auto* box = new TTestBox(site.get(), r, clRed);
    site->AddObject(box);
    return box;
  }
  TRect RectOf(TTestBox* box) {
    TRect r;
    box->GetBoundsRect(r);
    return r;
  }
  // Grips are children of the site beside the boxes, so they are told apart by their type. One
  // selected box has four.
  int Grips() {
    int n = 0;
    for (int i = 0; i < site->ControlCount(); ++i) n += dynamic_cast<TPivot*>(site->Controls(i)) != nullptr;
    return n;
  }
  void Click(int x, int y, TShiftState shift = {}, TMouseButton button = mbLeft) {
    site->DispatchMouseDown(button, shift, x, y, false);
    site->DispatchMouseUp(button, shift, x, y);
  }
  // Goes through the halfway point, so that a drag has two moves: from (15, 15) to (25, 35) the
  // first one reports (20, 25).
  void Drag(TPoint from, TPoint to, TShiftState shift = {}) {
    site->DispatchMouseDown(mbLeft, shift, from.X, from.Y, false);
    site->DispatchMouseMove(shift, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
    site->DispatchMouseMove(shift, to.X, to.Y);
    site->DispatchMouseUp(mbLeft, shift, to.X, to.Y);
  }
  std::unique_ptr<TDrawSite> site;
  TTestBox* a = nullptr;
  TTestBox* b = nullptr;
  TRecordingDesigner* designer = nullptr;
  int cleared = 0;
};

TEST_F(SiteMouseTest, ClickSelectsAndEmptyClickDeselects) {
  Click(15, 15);
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(Grips(), 4);
  // A press and release at one point must not shift the object, although the press alone already
  // prepares a move.
  EXPECT_EQ(RectOf(a), Rect(10, 10, 20, 20));
  Click(50, 50);  // another object: the first one is deselected
  EXPECT_FALSE(a->Selected());
  EXPECT_TRUE(b->Selected());
  Click(50, 50, {ssShift});  // Shift-click without a drag deselects
  EXPECT_FALSE(b->Selected());
  Click(15, 15);
  Click(50, 50, {ssShift});  // Shift adds to the selection
  EXPECT_TRUE(a->Selected() && b->Selected());
  Click(90, 5);
  EXPECT_FALSE(a->Selected() || b->Selected());
  EXPECT_EQ(Grips(), 0);
  EXPECT_GT(cleared, 0);
}

TEST_F(SiteMouseTest, DragOnEmptyAreaSelectsWhatTheRectangleHolds) {
  Drag(Point(5, 5), Point(30, 30));
  // The rectangle from 5 to 30 encloses a (10 to 20) but does not reach b, which starts at 40.
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(GhostList()->Count(), 0);
  // Backwards, and beyond the site: the corner stays inside it.
  Drag(Point(99, 99), Point(150, 150));
  EXPECT_FALSE(a->Selected());
  // Dragged up and to the left, the corners arrive in reverse order; the area from 35 to 99 still
  // has to count as holding b (40 to 60).
  Drag(Point(99, 99), Point(35, 35));
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(a->Selected());
}

TEST_F(SiteMouseTest, DragOfSelectedObjectsMovesThemThroughTheGhosts) {
  Drag(Point(15, 15), Point(25, 35));
  EXPECT_EQ(RectOf(a), Rect(20, 30, 30, 40));
  // BoundsRect reaches one unit further right and down than GetBoundsRect: 31 and 41 against 30
  // and 40.
  EXPECT_EQ(a->BoundsRect(), Rect(20, 30, 31, 41));
  EXPECT_TRUE(a->Selected());
  EXPECT_EQ(RectOf(b), Rect(40, 40, 60, 60));
  // Two selected: both move; a Shift-drag keeps the clicked one selected.
  Click(50, 50, {ssShift});
  // The offset is (5, -5) for both boxes: a goes from (20, 30) to (25, 25) and b from (40, 40) to
  // (45, 35).
  Drag(Point(45, 45), Point(50, 40), {ssShift});
  EXPECT_EQ(RectOf(a), Rect(25, 25, 35, 35));
  EXPECT_EQ(RectOf(b), Rect(45, 35, 65, 55));
  EXPECT_TRUE(a->Selected() && b->Selected());
  // An object that may not move stays.
  a->SetMovable(false);
  Drag(Point(50, 40), Point(52, 42));
  EXPECT_EQ(RectOf(a), Rect(25, 25, 35, 35));
  EXPECT_EQ(RectOf(b), Rect(47, 37, 67, 57));
}

TEST_F(SiteMouseTest, RightClickSelectsAloneWithoutDrag) {
  Click(15, 15);
  Click(50, 50, {}, mbRight);
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(a->Selected());
  EXPECT_EQ(GhostList()->Count(), 0);
  // A press that starts no drag must not keep the mouse captured either.
  EXPECT_EQ(GetCaptureControl(), nullptr);
  Click(90, 5, {}, mbRight);
  EXPECT_FALSE(b->Selected());
}

TEST_F(SiteMouseTest, GripStartsItsGhostOnlyForASingleSelection) {
  designer = new TRecordingDesigner();
  DODesignerList().Add(designer);
  Click(15, 15);
  ASSERT_EQ(Grips(), 4);
  // Drops whatever the selecting click logged, so that the size check below counts the grip press
  // alone.
  designer->Started.clear();
  // The bottom-right grip sits centred on the object's corner.
  site->DispatchMouseDown(mbLeft, {}, 20, 20, false);
  site->DispatchMouseUp(mbLeft, {}, 20, 20);
  ASSERT_EQ(designer->Started.size(), 1u);
  EXPECT_EQ(designer->Started[0], 2);
  Click(50, 50, {ssShift});
  designer->Started.clear();
  site->DispatchMouseDown(mbLeft, {}, 15, 15, false);
  site->DispatchMouseUp(mbLeft, {}, 15, 15);
  // With two objects selected, the press on the body of a asks once for each of them, with -1 both
  // times.
  EXPECT_EQ(designer->Started, (std::vector<int>{-1, -1}));
}

TEST_F(SiteMouseTest, CancelModeDropsTheDragWithoutApplyingIt) {
  site->DispatchMouseDown(mbLeft, {}, 15, 15, false);
  site->DispatchMouseMove({}, 35, 35);
  ASSERT_TRUE(GhostList()->Dragging());
  // Cancelling empties the ghost list in the middle of the drag. The release that still follows
  // must find nothing to apply, or a would end up 20 units further right and down.
  site->CMCancelMode(nullptr);
  EXPECT_EQ(GhostList()->Count(), 0);
  site->DispatchMouseUp(mbLeft, {}, 35, 35);
  EXPECT_EQ(RectOf(a), Rect(10, 10, 20, 20));
}

TEST_F(SiteMouseTest, QtHostForwardsTheMouse) {
  vn::vcl::EnsureQtApplication();
  std::unique_ptr<QWidget> host(vn::vcl::CreateControlHost(site.get()));
  host->show();
  EXPECT_EQ(host->width(), 100);
  auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(host->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(host.get(), &e);
  };
  send(QEvent::MouseButtonPress, QPoint(15, 15), Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(20, 20), Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(30, 25), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPoint(30, 25), Qt::NoButton);
  EXPECT_TRUE(a->Selected());
  // The offset counts from the press at (15, 15), not from the first move: (30, 25) gives 15 right
  // and 10 down.
  EXPECT_EQ(RectOf(a), Rect(25, 20, 35, 30));
  host.reset();
  // The site outlives its host here, so destroying the host has to detach the surface it had lent
  // to the site.
  EXPECT_EQ(site->Surface(), nullptr);
}

TEST_F(SiteMouseTest, ModifierKeysTakeEffectDuringTheDrag) {
  struct TShiftGhost : TGhost {
    std::vector<TShiftState>* Seen;
    explicit TShiftGhost(std::vector<TShiftState>* seen) : Seen(seen) {}
    // Logs the state of every drag call and ignores the point, so calls caused by a key are seen
    // just like those caused by a move.
    void DragTo(TShiftState Shift, TPoint) override { Seen->push_back(Shift); }
  };
  std::vector<TShiftState> seen;
  GhostList()->Add(new TShiftGhost(&seen));
  site->DispatchMouseDown(mbLeft, {}, 90, 5, false);
  site->DispatchMouseMove({ssLeft}, 91, 6);
  // The mouse stands still from here on; pressing and releasing the key each cause one further
  // DragTo, which gives the second and third entries.
  site->DispatchKeyDown(VK_SHIFT, {ssShift});
  site->DispatchKeyUp(VK_SHIFT, {});
  site->DispatchMouseUp(mbLeft, {}, 91, 6);
  // Buttons are not part of the ghosts' state; the key changes it at once.
  EXPECT_EQ(seen, (std::vector<TShiftState>{{}, {ssShift}, {}}));
}

TEST_F(SiteMouseTest, DraggingPastTheVisibleAreaScrollsTheBox) {
  auto box = std::make_unique<TScrollBox>();
  box->SetBounds(0, 0, 50, 50);
  box->SetSurface(std::make_shared<vn::vcl::BitmapSurface>(box.get()));
  // The site is about to become a child of the box and gets its mouse events through it, so only
  // the box keeps a surface.
  site->SetSurface(nullptr);
  site->SetParent(box.get());
  box->VertScrollBar()->SetIncrement(8);
  box->DispatchMouseDown(mbLeft, {}, 30, 5, false);
  // The point is below the box, which is 50 high, but within its width. That scrolls one increment
  // of 8 vertically and nothing horizontally.
  box->DispatchMouseMove({ssLeft}, 30, 60);
  EXPECT_EQ(box->VertScrollBar()->Position(), 8);
  EXPECT_EQ(site->Top(), -8);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
  box->DispatchMouseUp(mbLeft, {}, 30, 60);
  EXPECT_EQ(GhostList()->Count(), 0);
  // The box is destroyed at the end of this test, before TearDown frees the site, so the site has
  // to leave it first.
  site->SetParent(nullptr);
}

TEST_F(SiteMouseTest, GhostsDrawnTwiceLeaveNoTrace) {
  auto* surface = static_cast<vn::vcl::BitmapSurface*>(site->Surface());
  site->SetBorder(false);
  site->Repaint();
  // A copy of the pixels, since the surface goes on drawing into its own bitmap.
  const vn::Dib before = *surface->Bitmap();
  site->DispatchMouseDown(mbLeft, {}, 90, 90, false);
  site->DispatchMouseMove({ssLeft}, 70, 75);
  site->Update();
  EXPECT_FALSE(*surface->Bitmap() == before);  // the rectangle shows
  // The rectangle drawn for (70, 75) has to vanish when the next one appears. The area from (65,
  // 70) to (90, 90) holds no box, so no selection changes the picture at the end.
  site->DispatchMouseMove({ssLeft}, 65, 70);
  site->DispatchMouseUp(mbLeft, {}, 65, 70);
  site->Update();
  EXPECT_TRUE(*surface->Bitmap() == before);
}

}  // namespace
