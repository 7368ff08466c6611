// The host widget of painted controls: it shows the control's paint and
// draws the overlays on top, so an outline drawn and taken away leaves the
// pixels as they were, without painting the control again.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/vcl/control_host.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "support/widget_test.h"

namespace {

// A site that paints a gradient, so that any pixel an overlay leaves wrong shows.
class TStripes : public TCustomControl {
 public:
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    for (int x = 0; x < Width(); x += 4) {
      Canvas()->Brush().SetColor(TColor(RGB(uint8_t(x), uint8_t(255 - x), 128)));
      Canvas()->FillRect(Rect(x, 0, x + 4, Height()));
    }
  }
};

TEST(PaintHost, AnOverlayOutlineDrawnAndRemovedLeavesThePixels) {
  vn::test::EnsureApp();
  TForm form;
  form.SetClientSize(200, 120);
  auto* site = new TStripes;
  site->SetParent(&form);
  site->SetBounds(10, 10, 160, 90);
  form.Show();
  QWidget* w = site->Handle();
  const QImage before = vn::test::Grab(w);
  const int paints = site->Paints;

  // An exclusive-or outline, as the editor's ghosts draw.
  TRect outline = Rect(20, 15, 100, 70);
  site->SetOverlay(&outline, [&](TCanvas* c) {
    c->Pen().SetMode(pmXor);
    c->Pen().SetColor(clWhite);
    c->Brush().SetStyle(bsClear);
    c->Rectangle(outline);
  });
  site->InvalidateOverlay(outline);
  const QImage drawn = vn::test::Grab(w);
  const QRgb under = before.pixel(20, 40), on = drawn.pixel(20, 40);
  EXPECT_EQ(on, qRgb(255 - qRed(under), 255 - qGreen(under), 255 - qBlue(under)));
  EXPECT_EQ(drawn.pixel(50, 40), before.pixel(50, 40));  // inside the outline

  // Moving it: the old place is clean again, the new one drawn.
  const TRect old = outline;
  outline = Rect(40, 30, 120, 80);
  site->InvalidateOverlay(old);
  site->InvalidateOverlay(outline);
  const QImage moved = vn::test::Grab(w);
  EXPECT_EQ(moved.pixel(20, 40), before.pixel(20, 40));
  EXPECT_NE(moved.pixel(40, 50), before.pixel(40, 50));

  site->RemoveOverlay(&outline);
  site->InvalidateOverlay(outline);
  EXPECT_EQ(vn::test::Grab(w), before);
  // Only the overlay changed: the site itself never painted again.
  EXPECT_EQ(site->Paints, paints);
}

TEST(PaintHost, LightweightChildrenTakeTheMouseAndTheCursor) {
  vn::test::EnsureApp();
  TStripes root;
  root.SetBounds(0, 0, 100, 60);
  struct TSpot : TGraphicControl {
    std::string* Log;
    explicit TSpot(std::string* log) : Log(log) {}
    void MouseDown(TMouseButton, TShiftState, int x, int y) override {
      *Log += "d" + std::to_string(x) + "," + std::to_string(y);
    }
    void Click() override { *Log += "c"; }
  };
  std::string log;
  auto* spot = new TSpot(&log);
  spot->SetBounds(50, 20, 20, 20);
  spot->SetCursor(crHandPoint);
  spot->SetParent(&root);
  std::unique_ptr<QWidget> host(vn::vcl::CreateControlHost(&root));
  host->show();
  QTest::mouseMove(host.get(), QPoint(55, 25));
  EXPECT_EQ(host->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(55, 25));
  EXPECT_EQ(log, "d5,5c");
  EXPECT_EQ(root.MouseControl(), spot);
}

}  // namespace
