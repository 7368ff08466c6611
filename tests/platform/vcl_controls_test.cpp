// The control layer: z-order, hit testing, input routing, painting of
// lightweight children and scrolling, all without a window.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/vcl/application.h"
#include "platform/vcl/control_host.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

namespace {

// A lightweight control that fills itself and logs what reaches it.
class TProbe : public TGraphicControl {
 public:
  // The parent serves twice: as owner, which frees the probe, and through SetParent, which enters
  // it in the child list above the probes made before it.
  TProbe(TWinControl* parent, const TRect& r, TColor color, std::string* log, char id)
      : TGraphicControl(parent), Color(color), Log(log), Id(id) {
    SetBoundsRect(r);
    SetParent(parent);
  }
  TColor Color;
  // Borrowed from the fixture, whose string is declared after root and so is destroyed before the
  // probes are. A probe must not write to it from a destructor.
  std::string* Log;
  char Id;
  bool HitLeftHalfOnly = false;
  // The point is in the probe's own coordinates. For b, 30 wide, the limit is 15: x 40 in the root
  // is 20 here and refused, x 25 is 5 and accepted.
  bool CMHitTest(TPoint p) override { return !HitLeftHalfOnly || p.X < Width() / 2; }
  void Click() override { *Log += std::string("c") + Id; }
  // Only this entry ends with a space, so a press, click and release on b at 5,5 log as "db5,5
  // cbub".
  void MouseDown(TMouseButton, TShiftState, int x, int y) override {
    *Log += std::string("d") + Id + std::to_string(x) + "," + std::to_string(y) + " ";
  }
  void MouseUp(TMouseButton, TShiftState, int, int) override { *Log += std::string("u") + Id; }

 protected:
  void Paint() override {
    *Log += std::string("p") + Id;
    Canvas()->Brush().SetColor(Color);
    // Wider than the control: the clip keeps it inside.
    Canvas()->FillRect(Rect(-50, -50, Width() + 50, Height() + 50));
  }
};

class TContainer : public TCustomControl {
 public:
  // Keeps bare addresses that may outlive their controls. Compare them, but don't follow them.
  std::vector<std::pair<TControl*, bool>> Changes;
  std::vector<uint16_t> Keys;
  // Keys without Shift are dropped, so an entry in Keys proves that both the key code and the
  // shift state came through.
  void KeyDown(uint16_t& key, TShiftState shift) override {
    if (shift.Contains(ssShift)) Keys.push_back(key);
  }

 protected:
  void ControlListChange(TControl* c, bool inserting) override { Changes.emplace_back(c, inserting); }
  // Fills the whole client area with white, so a pixel that no child covers has a known colour.
  void Paint() override {
    Canvas()->Brush().SetColor(clWhite);
    Canvas()->FillRect(ClientRect());
  }
};

// Gives each test a 60 x 40 root that paints into a bitmap, with two overlapping probes. They
// share x 20 to 29 and y 10 to 29, so 25,20 lies in both, 45,35 only in b and 55,5 in neither.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<TContainer>();
    root->SetBounds(0, 0, 60, 40);
    surface = std::make_shared<vn::vcl::BitmapSurface>(root.get());
    root->SetSurface(surface);
    // Creation order sets the z-order: a gets index 0, and b index 1, on top. Both insertions are
    // already in Changes when a test starts.
    a = new TProbe(root.get(), Rect(0, 0, 30, 30), clRed, &log, 'a');
    b = new TProbe(root.get(), Rect(20, 10, 50, 40), clBlue, &log, 'b');
  }
  // Reads the bitmap as it stands and paints nothing, so call Repaint or Update first. Coordinates
  // are the root's.
  TColor PixelAt(int x, int y) {
    auto dc = CreateBitmapDC(surface->Bitmap());
    return TColor(GetPixel(dc.get(), x, y));
  }
  std::unique_ptr<TContainer> root;
  std::shared_ptr<vn::vcl::BitmapSurface> surface;
  // Both probes belong to root. A test that deletes one removes it from root too, and must not use
  // the pointer afterwards.
  TProbe* a = nullptr;
  TProbe* b = nullptr;
  std::string log;
};

TEST_F(ControlsTest, ChildListOrderAndNotifications) {
  ASSERT_EQ(root->ControlCount(), 2);
  EXPECT_EQ(root->Controls(0), a);
  EXPECT_EQ(root->Changes.size(), 2u);
  // The front is the end of the list, so a moves from index 0 to 1.
  a->BringToFront();
  EXPECT_EQ(root->Controls(1), a);
  // An index below the range is taken as 0, the bottom.
  root->SetChildOrder(a, -5);
  EXPECT_EQ(root->Controls(0), a);
  delete a;
  ASSERT_EQ(root->ControlCount(), 1);
  // The probe is gone by now. Only its old address is compared, and false marks a removal.
  EXPECT_EQ(root->Changes.back(), std::make_pair(static_cast<TControl*>(a), false));
  a = nullptr;
  // A windowed control frees its children with it.
  root.reset();
}

TEST_F(ControlsTest, PaintsChildrenBottomToTopInsideTheirBounds) {
  root->Repaint();
  EXPECT_EQ(log, "papb");
  EXPECT_EQ(PixelAt(5, 5), clRed);
  EXPECT_EQ(PixelAt(25, 20), clBlue);  // the later child lies on top
  EXPECT_EQ(PixelAt(55, 5), clWhite);  // outside every child
  // Repaint has used up the invalid area, so nothing is left for a later Update.
  EXPECT_FALSE(surface->HasInvalid());
  b->Hide();
  // Hiding b must have invalidated its area, because Update is the only paint request here. The
  // pixel both probes cover then shows a's red.
  root->Update();
  EXPECT_EQ(PixelAt(25, 20), clRed);
}

TEST_F(ControlsTest, InputGoesToTheTopmostChildThatAcceptsThePoint) {
  // Both probes cover 25,15 and b, the upper one, takes it. Less its corner at 20,10, the point
  // becomes 5,5.
  root->DispatchMouseDown(mbLeft, {}, 25, 15, false);
  root->DispatchMouseUp(mbLeft, {}, 25, 15);
  // Click arrives before the mouse-up event; the point is the child's own.
  EXPECT_EQ(log, "db5,5 cbub");
  log.clear();
  b->HitLeftHalfOnly = true;
  // At x 40 there is no a to fall through to, since a ends at 30.
  root->DispatchMouseDown(mbLeft, {}, 40, 15, false);  // b refuses: nothing below but the root
  root->DispatchMouseUp(mbLeft, {}, 40, 15);
  EXPECT_EQ(log, "");
  root->DispatchMouseDown(mbLeft, {}, 25, 15, false);
  EXPECT_EQ(log, "db5,5 ");
  log.clear();
  // While b holds the mouse, it gets the release even far away, and no click.
  root->DispatchMouseUp(mbLeft, {}, 5, 5);
  EXPECT_EQ(log, "ub");
  // The release ends the capture even when it lands outside the control.
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(ControlsTest, ScrollBoxMovesItsChildrenWithinRange) {
  TScrollBox box;
  box.SetBounds(0, 0, 50, 50);
  auto* c = new TProbe(&box, Rect(0, 0, 120, 80), clRed, &log, 'c');
  // The child is 80 high in a box of 50, which leaves 30 to scroll, so 100 is cut to 30 and the
  // child's top goes to -30.
  box.VertScrollBar()->SetPosition(100);
  EXPECT_EQ(box.VertScrollBar()->Position(), 30);
  EXPECT_EQ(c->Top(), -30);
  // Across there are 120 - 50 = 70 to scroll, so 20 stands as given, while -4 is raised to 0.
  box.HorzScrollBar()->SetPosition(20);
  EXPECT_EQ(c->Left(), -20);
  box.HorzScrollBar()->SetPosition(-4);
  EXPECT_EQ(c->Left(), 0);
  // What the child leaves uncovered shows the box's colour.
  c->SetBounds(0, 0, 20, 20);
  box.SetColor(clLime);
  auto surface = std::make_shared<vn::vcl::BitmapSurface>(&box);
  box.SetSurface(surface);
  box.Repaint();
  auto dc = CreateBitmapDC(surface->Bitmap());
  EXPECT_EQ(TColor(GetPixel(dc.get(), 10, 10)), clRed);
  EXPECT_EQ(TColor(GetPixel(dc.get(), 30, 30)), clLime);
}

TEST_F(ControlsTest, QtHostShowsThePaintAndForwardsKeys) {
  vn::vcl::EnsureQtApplication();
  // The host is held separately from root, which lets the end of the test destroy root first and
  // the host after it.
  std::unique_ptr<QWidget> host(vn::vcl::CreateControlHost(root.get()));
  host->show();
  EXPECT_EQ(host->size(), QSize(60, 40));
  const QImage shot = host->grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(45, 35), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(55, 5), qRgb(255, 255, 255));
  // The cursor is set on b, a child without a widget, so the host has to take it over when the
  // mouse moves to a point inside b.
  b->SetCursor(crSizeNWSE);
  QMouseEvent move(QEvent::MouseMove, QPointF(45, 35), QPointF(host->mapToGlobal(QPoint(45, 35))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(host.get(), &move);
  EXPECT_EQ(host->cursor().shape(), Qt::SizeFDiagCursor);
  root->SetFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
  QApplication::sendEvent(host.get(), &press);
  // Checked before the letter is sent, because that event carries Shift as well and TContainer
  // records such keys.
  EXPECT_EQ(root->Keys, (std::vector<uint16_t>{VK_LEFT}));
  std::string typed;
  root->SetOnKeyPress([&](TObject*, char& key) { typed += key; });
  // One event carries two characters. OnKeyPress takes a single char, so the kana arrives as its
  // two Shift-JIS bytes and the handler joins them again.
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, u8"A\u3042");
  QApplication::sendEvent(host.get(), &letter);
  EXPECT_EQ(typed, "A"_sj + "あ"_sj);
  // Either side may go first.
  root.reset();
  host.reset();
}

TEST_F(ControlsTest, RightReleaseShowsTheNearestPopupMenu) {
  std::vector<std::pair<TComponent*, TPoint>> shown;
  // The presenter outlasts this test and captures a local by reference, so it is cleared below
  // before the first ASSERT can leave the function.
  vn::vcl::SetPopupPresenter(
      [&](TPopupMenu* menu, int x, int y) { shown.emplace_back(menu->PopupComponent(), Point(x, y)); });
  TPopupMenu rootMenu, childMenu;
  root->SetPopupMenu(&rootMenu);
  root->DispatchMouseDown(mbRight, {}, 25, 15, false);
  root->DispatchMouseUp(mbRight, {}, 25, 15);  // b has none: the parent's
  b->SetPopupMenu(&childMenu);
  // The release alone brings up the menu; no press comes before it.
  root->DispatchMouseUp(mbRight, {}, 25, 15);
  root->DispatchMouseUp(mbLeft, {}, 25, 15);  // not for the left button
  vn::vcl::SetPopupPresenter(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  // PopupComponent names the control whose menu was used: root for the first release, although b
  // was under the mouse, and b once it has a menu of its own.
  EXPECT_EQ(shown[0].first, root.get());
  EXPECT_EQ(shown[1].first, b);
  // The presenter gets 25,15 and not b's own 5,5.
  EXPECT_EQ(shown[1].second, Point(25, 15));
}

}  // namespace
