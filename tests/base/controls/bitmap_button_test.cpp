/*
 * Drives TBitmapButton with synthetic mouse events and dialog keys, and checks its state, its
 * handler calls and the pixels it paints. Except in the last test, ButtonBench holds the picture
 * pack, the top control and its host widget; buttons are added first, and Show then makes the
 * widget that receives the mouse events in the top control's coordinates. Painted pixels are
 * compared with the strip itself through CellPixel, so these checks need no fixed skin colours.
 * The last test uses neither pack nor host and compares with computed frame colours instead.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "base/controls/bitmap_button.h"
#include "controls_fixture.h"
#include "platform/vcl/control_host.h"

namespace {

using vn::test::At;
using vn::test::Render;

// A form-like top control with one or more buttons of the command strip
// (up, down, disabled, pushed; no hot image), shown in a host widget.
struct ButtonBench {
  // Members are destroyed in reverse order: the host first, then the top control, and the pack
  // last, because the buttons were given a raw pointer to it.
  std::unique_ptr<TMatrixImagePack> Pack;
  TCustomControl Top;
  std::unique_ptr<QWidget> Host;
  ButtonBench() {
    vn::test::InitControls();
    Pack = vn::test::SkinPack(vn::graphics::skin::names::BtnProfileEdit);
    Top.SetBounds(0, 0, 300, 100);
  }
  // Top is both owner and parent of the new button, so callers keep the pointer but do not delete
  // it. x is the left edge inside Top; the upper edge stays at 0.
  TBitmapButton* Add(int x) {
    auto* b = new TBitmapButton(&Top);
    b->SetImagePack(Pack.get());
    // Turned off first, so that the next call is a real change from false to true, made when the
    // pack is already set.
    b->SetAutoSize(false);
    b->SetAutoSize(true);  // takes the 128 x 32 cell
    b->SetLeft(x);
    b->SetParent(&Top);
    return b;
  }
  QWidget* Show() {
    Host.reset(vn::vcl::CreateControlHost(&Top));
    Host->show();
    return Host.get();
  }
  // The colour of a cell of the strip at a point of the cell.
  TColor CellPixel(int cell, int x, int y) {
    // The cells are stacked downwards, 32 rows each: point y 16 of cell 3 is row 3 * 32 + 16 = 112
    // of the strip. The cast holds only while the pack's graphic is a bitmap.
    TBitmap* strip = static_cast<TBitmap*>(Pack->Image().Graphic());
    return TColor(strip->Handle()->PixelColor(x, cell * 32 + y));
  }
};

TEST(BitmapButton, FlatButtonWithoutHotImageShowsAFrameAndPushOnlyWhileInside) {
  ButtonBench bench;
  TBitmapButton* b = bench.Add(10);
  ASSERT_EQ(b->Width(), 128);
  ASSERT_EQ(b->Height(), 32);
  b->SetFlat(true);
  int clicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  QWidget* w = bench.Show();
  QTest::mouseMove(w, QPoint(50, 15));
  EXPECT_TRUE(b->MouseInside());
  EXPECT_EQ(b->State(), bbsUp);
  EXPECT_TRUE(b->ShowFrame());
  // The inverted frame on the up picture.
  QImage img = Render(bench.Top);
  // The button starts at x 10, so this is column 0 of its cell, where the frame replaces the
  // picture. Column 70 - 10 = 60 in the next check is clear of the frame and still shows the up
  // cell.
  EXPECT_NE(At(img, 10, 15), bench.CellPixel(0, 0, 15));
  EXPECT_EQ(At(img, 70, 16), bench.CellPixel(0, 60, 16));
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(b->State(), bbsPush);
  EXPECT_EQ(At(Render(bench.Top), 70, 16), bench.CellPixel(3, 60, 16));
  // The button covers x 10 to 137 and y 0 to 31, so this point lies outside in both directions.
  // The held button goes back to up, and a release there must not count as a click.
  QTest::mouseMove(w, QPoint(250, 80));  // off the button while held
  EXPECT_EQ(b->State(), bbsUp);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(250, 80));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->MouseInside());
  EXPECT_FALSE(b->ShowFrame());
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(clicks, 1);
}

TEST(BitmapButton, NonFlatButtonNeverTracks) {
  ButtonBench bench;
  TBitmapButton* b = bench.Add(10);
  QWidget* w = bench.Show();
  QTest::mouseMove(w, QPoint(50, 15));
  // The pointer is inside just as in the flat test; without SetFlat(true) that alone must not
  // bring up a frame.
  EXPECT_FALSE(b->ShowFrame());
  EXPECT_EQ(b->State(), bbsUp);
  b->SetEnabled(false);
  EXPECT_EQ(b->State(), bbsDisabled);
  EXPECT_EQ(At(Render(bench.Top), 70, 16), bench.CellPixel(2, 60, 16));
}

TEST(BitmapButton, GroupsReleaseEachOtherAndAllowAllUpLetsTheDownOneUp) {
  ButtonBench bench;
  TBitmapButton* a = bench.Add(0);
  TBitmapButton* b = bench.Add(150);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  QWidget* w = bench.Show();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_TRUE(a->Down());
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_TRUE(a->Down());  // AllowAllUp False: stays down
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(170, 10));
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  // b starts at 150, so x 170 is column 20 of its cell; cell 1 is the down picture.
  EXPECT_EQ(At(Render(bench.Top), 170, 16), bench.CellPixel(1, 20, 16));
  b->SetAllowAllUp(true);
  // Set on b but read from a: the setting is shared by the whole group, not kept for one button.
  EXPECT_TRUE(a->AllowAllUp());
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(170, 10));
  EXPECT_FALSE(b->Down());
}

TEST(BitmapButton, DialogKeysClickDefaultAndCancelAndRunTheMenuItem) {
  ButtonBench bench;
  TBitmapButton* ok = bench.Add(0);
  TBitmapButton* cancel = bench.Add(150);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  TMenuItem item;
  std::vector<std::string> order;
  ok->SetOnClick([&](TObject*) { order.push_back("click"); });
  item.SetOnClick([&](TObject*) { order.push_back("menu"); });
  ok->SetExecMenu(&item);
  int cancels = 0;
  cancel->SetOnClick([&](TObject*) { ++cancels; });
  bench.Show();
  // 0x0D is the Enter key. The result tells whether a button took the key, and the order list
  // shows that OnClick runs before the menu item.
  EXPECT_TRUE(BroadcastDialogKey(&bench.Top, 0x0D, {}));
  EXPECT_EQ(order, (std::vector<std::string>{"click", "menu"}));
  // With Ctrl held, Enter no longer counts as the default key, so no button takes it.
  EXPECT_FALSE(BroadcastDialogKey(&bench.Top, 0x0D, TShiftState{ssCtrl}));
  EXPECT_TRUE(BroadcastDialogKey(&bench.Top, VK_ESCAPE, {}));
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(BroadcastDialogKey(&bench.Top, 'A', {}));
}

TEST(BitmapButton, WithoutPictureAFrameAndAnEmbossedCaptionWhenDisabled) {
  vn::test::InitControls();
  TCustomControl top;
  top.SetBounds(0, 0, 80, 30);
  auto* b = new TBitmapButton(&top);
  b->SetParent(&top);
  b->SetBounds(0, 0, 80, 30);
  // With this grey the edge colours follow per channel: light is halfway to white, (0xC0 + 0xFF) /
  // 2 = 0xDF, and dark is half, 0xC0 / 2 = 0x60.
  b->Brush().SetColor(TColor(0xC0C0C0));
  QImage img = Render(top);
  EXPECT_EQ(At(img, 10, 0), clWhite);            // outer top edge up
  EXPECT_EQ(At(img, 10, 1), TColor(0xDFDFDF));   // light(c)
  EXPECT_EQ(At(img, 79, 10), clBlack);           // outer right edge
  EXPECT_EQ(At(img, 78, 10), TColor(0x606060));  // dark(c)
  b->Font()->SetName("ＭＳ Ｐゴシック"_sj);
  b->Font()->SetHeight(-20);
  // A solid square gives wide areas of plain colour, so the count below does not depend on thin,
  // smoothed strokes.
  b->SetCaption("■"_sj);
  b->SetEnabled(false);
  img = Render(top);
  // Inside the frame: the highlight below and right of the glyph, the shadow colour on it.
  const QColor shade = QColor(QRgb(ColorToRGB(clBtnShadow))), light = QColor(QRgb(ColorToRGB(clBtnHighlight)));
  // Red is compared with blue on purpose: ColorToRGB gives $00BBGGRR while QRgb reads 0xRRGGBB, so
  // the red of the expected colour sits in its blue channel. The tolerance of 12 allows for
  // smoothed edges.
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.blue()) < 12 && std::abs(a.green() - b.green()) < 12;
  };
  int highlight = 0, shadow = 0;
  // Starting at 2 and ending before 28 and 78 leaves out the two-pixel frame, whose white edge
  // would otherwise be counted as highlight.
  for (int y = 2; y < 28; ++y)
    for (int x = 2; x < 78; ++x) {
      highlight += near(img.pixelColor(x, y), light);
      shadow += near(img.pixelColor(x, y), shade);
    }
  EXPECT_GT(highlight, 0);
  EXPECT_GT(shadow, 0);
}

}  // namespace
