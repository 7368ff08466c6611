/*
 * Tests the panel-like controls by computing where each part should lie, then rendering the
 * control and sampling pixels in those parts. Different colours for fill, frame, shadow and
 * highlight make it visible which part covers a pixel. The shadow and tabbed panels are rendered
 * through their parent, because their window regions leave corners where the parent shows. Tab
 * clicks go through a real host widget, so they take the same path as a user's.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "base/controls/animate_progress.h"
#include "base/controls/panels.h"
#include "base/controls/tabbed_panel.h"
#include "controls_fixture.h"
#include "platform/vcl/control_host.h"

namespace {

using vn::test::At;
using vn::test::FilledBitmap;
using vn::test::Render;

// A pack of a 200 x 20 background (cell 0) and a 20 x 20 figure twice.
struct ProgressBench {
  // Declared before Bar and so destroyed after it, which keeps the pack alive as long as the bar
  // refers to it.
  TMatrixImagePack Pack;
  TAnimateProgressBar Bar;
  ProgressBench() {
    vn::test::InitControls();
    auto sheet = FilledBitmap(220, 20, clSilver);
    sheet->Canvas().Brush().SetColor(clRed);
    sheet->Canvas().FillRect({200, 0, 220, 20});
    Pack.Image().SetGraphic(sheet.get());
    Pack.SetCountCol(11);  // cells of 20: 0..9 background, 10 the figure
    Bar.SetBounds(0, 0, 200, 20);
    Bar.SetImagePack(&Pack);
  }
};

TEST(AnimateProgressBar, FigurePositionsAndFrames) {
  ProgressBench b;
  b.Bar.SetBasePicIdx(0);  // stretched to the bar's 200 x 20
  b.Bar.SetAnimePic0Idx(10);
  b.Bar.SetAnimePic1Idx(10);
  b.Bar.SetStartOuter(true);
  // The figure starts fully outside the left edge and travels 200 pixels, from -20 to 180. Halfway
  // is -20 + 100 = 80.
  EXPECT_EQ(b.Bar.PositionToX(0), -20);
  EXPECT_EQ(b.Bar.PositionToX(50), 80);
  EXPECT_EQ(b.Bar.PositionToX(100), 180);
  b.Bar.SetPosition(150);
  EXPECT_EQ(b.Bar.Position(), 150);  // stored, drawn at the end
  EXPECT_EQ(b.Bar.FigureX(), 180);
  b.Bar.SetStartOuter(false);
  // Without the outer start the way is 200 - 20 = 180 pixels, or 1.8 per position, rounded: 1
  // gives 2, 3 gives 5 (5.4) and 6 gives 11 (10.8). Among these cases the frame changes between
  // positions 2 and 3 and again between 5 and 6.
  for (auto [p, x, frame] : {std::tuple{0, 0, 1}, {1, 2, 1}, {2, 4, 1}, {3, 5, 0}, {5, 9, 0}, {6, 11, 1}}) {
    b.Bar.SetPosition(p);
    EXPECT_EQ(b.Bar.FigureX(), x) << p;
    EXPECT_EQ(b.Bar.ShownFrame(), frame) << p;
  }
  b.Bar.SetPosition(50);
  const QImage img = Render(b.Bar);
  EXPECT_EQ(At(img, 95, 10), clRed);     // the figure at 90
  EXPECT_EQ(At(img, 20, 10), clSilver);  // the background
  // Min and Max are now equal, so the range is zero; the result must be 0 and not a division by
  // zero.
  b.Bar.SetMax(0);
  b.Bar.SetMin(0);
  EXPECT_EQ(b.Bar.PositionToX(50), 0);
}

TEST(ImagePanel, FitsThePictureWithEvenMargins) {
  vn::test::InitControls();
  TImagePanel panel;
  panel.SetBounds(0, 0, 200, 200);
  auto picture = FilledBitmap(100, 50, clRed);
  panel.Picture().SetGraphic(picture.get());
  // Inside the 1 pixel border are 198 x 198 pixels, where a 2:1 picture would be 99 high. The
  // margin (198 - 99) / 2 is cut to 49 and used both above and below, so the picture spans 50 to
  // 150, one pixel more than the exact ratio.
  EXPECT_EQ(panel.ImageRect(), (TRect{1, 50, 199, 150}));
  panel.Brush().SetColor(clWhite);
  const QImage img = Render(panel);
  EXPECT_EQ(At(img, 0, 100), clBlack);  // border
  EXPECT_EQ(At(img, 100, 30), clWhite);
  EXPECT_EQ(At(img, 100, 100), clRed);
  panel.SetBorder(false);
  EXPECT_EQ(panel.ImageRect(), (TRect{0, 50, 200, 150}));
}

TEST(ShadowPanel, ShapeCaptionsAndShadow) {
  vn::test::InitControls();
  TCustomControl top;
  top.SetBounds(0, 0, 120, 60);
  auto* panel = new TShadowPanel(&top);
  panel->SetParent(&top);
  panel->SetBounds(0, 0, 120, 60);
  panel->SetShadowWidth(4);
  panel->Brush().SetColor(clWhite);
  ASSERT_NE(panel->WindowRegion(), nullptr);
  // The corner outside panel and shadow shows the parent (painted in magenta).
  const QImage img = Render(top);
  EXPECT_EQ(At(img, 118, 1), TColor(0xFF00FF));
  // The shadow takes the last 4 of 120 columns, 116 to 119, which leaves 115 as the right edge of
  // the frame. At row 1 the shadow has not begun yet, hence the parent's colour there.
  EXPECT_EQ(At(img, 118, 30), clBlack);  // shadow
  EXPECT_EQ(At(img, 115, 30), clBlack);  // frame
  EXPECT_EQ(At(img, 50, 30), clWhite);
  panel->SetShadow(false);
  // The region exists only for a visible shadow: switching it off or giving it no width both
  // return the panel to a plain rectangle.
  EXPECT_EQ(panel->WindowRegion(), nullptr);
  panel->SetShadow(true);
  panel->SetShadowWidth(0);
  EXPECT_EQ(panel->WindowRegion(), nullptr);
}

TEST(PanelEx, ThreeNestedFramesAroundTheFill) {
  vn::test::InitControls();
  TPanelEx panel;
  panel.SetBounds(0, 0, 60, 40);
  panel.SetBevelOuter(bvLowered);
  panel.SetBorderWidth(1);
  panel.SetBevelInner(bvRaised);
  panel.HighlightBrush().SetColor(clWhite);
  panel.ShadowBrush().SetColor(clGray);
  panel.BorderBrush().SetColor(clRed);
  panel.Brush().SetColor(clSilver);
  const QImage img = Render(panel);
  // From the edge inwards each frame is one pixel: the outer bevel in rows 0 and 39, the border in
  // row 1, the inner bevel in rows 2 and 37. Lowered and raised swap the shadow and highlight
  // brushes.
  EXPECT_EQ(At(img, 30, 0), clGray);    // lowered: shadow top-left
  EXPECT_EQ(At(img, 30, 39), clWhite);  // highlight bottom-right
  EXPECT_EQ(At(img, 30, 1), clRed);     // border
  EXPECT_EQ(At(img, 30, 2), clWhite);   // raised inner: highlight top-left
  EXPECT_EQ(At(img, 30, 37), clGray);
  EXPECT_EQ(At(img, 30, 20), clSilver);
}

TEST(TabbedPanel, SlotsHiddenTabsClicksAndShape) {
  vn::test::InitControls();
  TCustomControl top;
  top.SetBounds(0, 0, 300, 30);
  auto* tabs = new TTabbedPanel(&top);
  tabs->SetParent(&top);
  tabs->SetBounds(0, 0, 300, 24);
  tabs->SetEndMargin(4);
  for (const AnsiString& t : {"文字"_sj, "文字色"_sj, "変形"_sj, "影"_sj}) tabs->Tabs().Add(t);
  const auto& r = tabs->TabRects();
  // The end margin is taken off first, (300 - 4) / 4 = 74 per tab. The rectangles end at 26, below
  // the control's height of 24, so their lower edge is cut off.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r[std::size_t(k)], (TRect{74 * k, 2, 74 * k + 74, 26})) << k;
  tabs->SetTabVisible(1, false);
  // Hiding a tab closes the gap but keeps the width at 74, so the later tabs move one slot to the
  // left. Their indexes do not change.
  EXPECT_EQ(tabs->TabRects()[2].Left, 74);
  EXPECT_EQ(tabs->TabRects()[3].Left, 148);
  EXPECT_FALSE(tabs->WindowRegion()->Contains(250, 10));  // the fourth slot is outside
  EXPECT_TRUE(tabs->WindowRegion()->Contains(250, 23));   // but not the bottom line
  tabs->SetTabVisible(4, false);                          // past the last tab: ignored
  EXPECT_TRUE(tabs->GetTabVisible(4));
  int changes = 0;
  tabs->OnChange = [&](TObject*) { ++changes; };
  tabs->SetTabIndex(0);
  EXPECT_EQ(changes, 0);
  std::unique_ptr<QWidget> host(vn::vcl::CreateControlHost(&top));
  host->show();
  // x = 100 lies in the second slot, 74 to 148, which now belongs to the tab with index 2.
  QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(100, 12));  // the third tab
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(changes, 1);
  QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(100, 12));
  // Clicking the tab that is already selected is not a change.
  EXPECT_EQ(changes, 1);
  // The selected tab is raised to the top; the others start 2 pixels down.
  tabs->SetSelectedColor(clYellow);
  tabs->SetUnSelectedColor(clAqua);
  const QImage img = Render(top);
  EXPECT_EQ(At(img, 100, 1), clYellow);
  EXPECT_EQ(At(img, 5, 1), TColor(0xFF00FF));
  EXPECT_EQ(At(img, 5, 8), clAqua);
}

TEST(StringHolder, CarriesItsLines) {
  TStringHolder holder;
  holder.Text().Add("clRed");
  TStringHolder copy;
  // The lines are taken from another holder, which is how the text moves between two of them.
  copy.SetText(holder.Text());
  EXPECT_EQ(copy.Text().Count(), 1);
}

}  // namespace
