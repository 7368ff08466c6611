/*
 * Checks helpers that stand in for user input: posted clicks, menu clicks by code, the modifier
 * state and the cursor table. Simulated clicks travel through the Qt event queue, so those tests
 * pump events before looking at the result. The cursor tests load the program's resources first
 * and register cursors in the global Screen, which outlives a single test, so they empty their
 * slots again at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>

#include "base/controls/input_helpers.h"
#include "graphics/skin_resources.h"
#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"

namespace {

// Records presses and clicks separately, to show that a simulated click delivers the press as well
// as the resulting OnClick, along with the point of the last press.
struct Counter : TGraphicControl {
  int Downs = 0, Clicks = 0;
  TPoint At{-1, -1};
  Counter() {
    SetOnClick([this](TObject*) { ++Clicks; });
  }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    ++Downs;
    At = {x, y};
    // Hand the press on, so that overriding it for the count does not cut off the base class's own
    // handling.
    TGraphicControl::MouseDown(b, s, x, y);
  }
};

TEST(SimulateClick, ArrivesLaterAtTheControlsOrigin) {
  vn::vcl::EnsureQtApplication();
  TCustomControl top;
  top.SetBounds(0, 0, 100, 100);
  auto* child = new Counter;
  child->SetBounds(30, 40, 20, 20);
  child->SetParent(&top);
  SimulateClick(child);
  EXPECT_EQ(child->Downs, 0);  // posted, not sent
  QCoreApplication::processEvents();
  EXPECT_EQ(child->Downs, 1);
  EXPECT_EQ(child->Clicks, 1);
  // The point is relative to the child: it sits at (30, 40) in its parent but sees (0, 0).
  EXPECT_EQ(child->At, (TPoint{0, 0}));
}

TEST(SimulateClick, AWindowFreedBeforeDeliveryGetsNothing) {
  vn::vcl::EnsureQtApplication();
  auto top = std::make_unique<TCustomControl>();
  SimulateClick(top.get());
  // The click is still queued at this moment, so delivery has to notice that its target is gone.
  top.reset();
  QCoreApplication::processEvents();  // no use after free
}

TEST(ClickMenuItem, ClicksParentsFirstAndStopsAtADisabledOne) {
  TMenuItem root, file, recent, entry;
  root.Add(&file);
  file.Add(&recent);
  recent.Add(&entry);
  std::vector<TMenuItem*> clicked;
  for (TMenuItem* i : {&root, &file, &recent, &entry})
    i->SetOnClick([&clicked, i](TObject*) { clicked.push_back(i); });
  EXPECT_TRUE(ClickMenuItem(&entry));
  EXPECT_EQ(clicked, (std::vector<TMenuItem*>{&root, &file, &recent, &entry}));
  clicked.clear();
  // Clicking runs from the root downwards, so root and file have already had their handlers called
  // when the disabled item ends the walk. A false result therefore does not mean that nothing
  // happened.
  recent.SetEnabled(false);
  EXPECT_FALSE(ClickMenuItem(&entry));
  EXPECT_EQ(clicked, (std::vector<TMenuItem*>{&root, &file}));
  // Unlink the items before they go out of scope, so that none still holds a child from the stack
  // when the destructors run.
  file.Remove(&recent);
  recent.Remove(&entry);
  root.Remove(&file);
}

TEST(GetShiftState, NothingHeldInATest) {
  vn::vcl::EnsureQtApplication();
  EXPECT_FALSE(GetShiftState().Contains(ssShift));
  EXPECT_FALSE(GetShiftState().Contains(ssLeft));
}

}  // namespace

namespace {

TEST(RegisterCursor, TakesFreeSlotsFromTheTopAndReportsAFullTable) {
  vn::vcl::EnsureQtApplication();
  ASSERT_TRUE(
      vn::graphics::skin::LoadProgramResources(AnsiString(VN_SKIN_DIR) + vn::graphics::skin::ProgramResFile));
  HCURSOR rotate = LoadSkinCursor(vn::graphics::skin::names::CursorRotate);
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(rotate->Image.Width(), 32);
  EXPECT_EQ(rotate->HotX, 15);
  EXPECT_EQ(LoadSkinCursor("DIALOGBASEPATTERN"), nullptr);  // not a cursor
  std::vector<int> taken;
  // The same handle gets a new slot on each call; nothing is shared. 255 calls use up slots 255
  // down to 1.
  for (int i = 0; i < 255; ++i) taken.push_back(RegisterCursor(rotate));
  EXPECT_EQ(taken.front(), 255);
  EXPECT_EQ(taken.back(), 1);
  // 0 is the answer for a full table and never a slot that was handed out here.
  EXPECT_EQ(RegisterCursor(LoadSkinCursor(vn::graphics::skin::names::CursorSpuit)), 0);
  EXPECT_EQ(Screen->Cursors(1), rotate);
  // Empty the slots again, otherwise a later test in this process finds the table full.
  for (int slot : taken) Screen->SetCursors(slot, nullptr);
}

TEST(SkinCursors, DoubleScreensGetTheDoubleSizePicture) {
  vn::vcl::EnsureQtApplication();
  ASSERT_TRUE(
      vn::graphics::skin::LoadProgramResources(AnsiString(VN_SKIN_DIR) + vn::graphics::skin::ProgramResFile));
  for (const char* name : {vn::graphics::skin::names::CursorRotate, vn::graphics::skin::names::CursorSpuit}) {
    SCOPED_TRACE(name);
    HCURSOR cursor = LoadSkinCursor(name);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->Image2x, nullptr);
    EXPECT_EQ(cursor->Image2x->Width(), 2 * cursor->Image.Width());
    const int slot = RegisterCursor(cursor);
    ASSERT_NE(slot, 0);
    struct Case {
      double Ratio;
      int PixmapWidth;
      qreal PixmapRatio;
    };
    // The switch lies between 1.25 and 1.5. At 1.5 the pixmap still carries a ratio of 2.0, its
    // own density and not the screen's, so the cursor keeps its logical size.
    for (const Case& c : {Case{1.0, cursor->Image.Width(), 1.0},
                          {1.25, cursor->Image.Width(), 1.0},
                          {1.5, cursor->Image2x->Width(), 2.0},
                          {2.0, cursor->Image2x->Width(), 2.0}}) {
      const QCursor q = vn::vcl::CursorForScreen(slot, c.Ratio);
      EXPECT_EQ(q.pixmap().width(), c.PixmapWidth) << c.Ratio;
      EXPECT_EQ(q.pixmap().devicePixelRatio(), c.PixmapRatio) << c.Ratio;
      // In logical pixels: on the doubled picture it falls on twice the point.
      EXPECT_EQ(q.hotSpot(), QPoint(cursor->HotX, cursor->HotY)) << c.Ratio;
    }
    Screen->SetCursors(slot, nullptr);
  }
}

}  // namespace
