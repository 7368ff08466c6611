/*
 * Exercises the image pack controls by setting up a pack, attaching it to a control, rendering
 * that control into an image and checking single pixels. The pictures are made of plain colour
 * blocks, so one pixel tells which cell or tile was drawn there. Margin lists and the panel that
 * uses them are checked through rectangles instead. A pack tells its attached controls when it
 * changes and when it is freed, and several tests depend on that link.
 */
#include <gtest/gtest.h>

#include "base/controls/image_pack_controls.h"
#include "controls_fixture.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "support/widget_test.h"

namespace {

using vn::test::At;
using vn::test::FilledBitmap;
using vn::test::Render;

TEST(IntegerList, IndexChecksAndAssignment) {
  TAlignOffset a, b;
  try {
    a.GetValue(4);
    FAIL();
  } catch (const EIntegerList& e) {
    EXPECT_EQ(e.Message(), "リストのインデックスが範囲を超えています (4)"_sj);
  }
  EXPECT_THROW(a.SetValue(-1, 0), EIntegerList);
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.Assign(&a);  // all equal: nothing
  EXPECT_EQ(changes, 0);
  a.SetTop(32);
  a.SetLeft(8);
  // Two values differ by now, yet the handler is expected to run once for the whole Assign, not
  // once per value.
  b.Assign(&a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.Top(), 32);
  EXPECT_EQ(b.Left(), 8);
  TIntegerList six(6);
  try {
    six.Assign(&a);
    FAIL();
  } catch (const EIntegerList& e) {
    EXPECT_EQ(e.Message(), "Count of Values is mismatch.");
  }
  // The refused Assign must not have started copying: the first value still reads 0.
  EXPECT_EQ(six.GetValue(0), 0);
}

TEST(PaintPanel, BaseControlUnderEverythingAndClientChildInsideTheMargins) {
  TPaintPanel panel;
  panel.SetBounds(0, 0, 200, 150);
  auto* base = new TFillImage(&panel);
  base->SetParent(&panel);
  auto* child = new TFillImage(&panel);
  child->SetParent(&panel);
  child->SetAlign(alClient);
  panel.SetBaseControl(base);
  TAlignOffset margins;
  margins.SetLeft(8);
  margins.SetTop(32);
  margins.SetRight(8);
  margins.SetBottom(8);
  panel.SetAlignOffset(margins);
  // The base control ignores the margins and fills the panel, while the alClient child is inset:
  // right edge 200 - 8 = 192, bottom edge 150 - 8 = 142.
  EXPECT_EQ(base->BoundsRect(), (TRect{0, 0, 200, 150}));
  EXPECT_EQ(child->BoundsRect(), (TRect{8, 32, 192, 142}));
  panel.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(child->BoundsRect(), (TRect{8, 32, 92, 92}));
  // The free function must give the same rectangle as the one the aligned child received, so code
  // that paints by hand agrees with the layout.
  TRect r;
  GetAlignOffsetClientRect(&panel, r);
  EXPECT_EQ(r, (TRect{8, 32, 92, 92}));
  delete base;  // the panel forgets a freed base control
  EXPECT_EQ(panel.BaseControl(), nullptr);
}

// A pack cut from a picture of our own: a red, a green and a blue column.
std::unique_ptr<TMatrixImagePack> ThreeColumns(int w = 100, int h = 30) {
  auto pack = std::make_unique<TMatrixImagePack>();
  auto b = FilledBitmap(w, h, clRed);
  b->Canvas().Brush().SetColor(clLime);
  // Integer division puts the colour edges at 33 and 66 for a width of 100. The pack rounds its
  // second edge to 67, so pixel column 66 is blue although it belongs to cell 1. Tests should
  // sample near the middle of a cell.
  b->Canvas().FillRect({w / 3, 0, 2 * w / 3, h});
  b->Canvas().Brush().SetColor(clBlue);
  b->Canvas().FillRect({2 * w / 3, 0, w, h});
  // The bitmap is freed when this function returns, while the pack is still drawn from afterwards,
  // so the picture must not depend on the caller's bitmap staying alive.
  pack->Image().SetGraphic(b.get());
  pack->SetCountCol(3);
  return pack;
}

TEST(MatrixImagePack, CellsRoundByMulDivAndEmptyPicturesHaveNone) {
  auto pack = ThreeColumns();
  TRect r;
  pack->GetImageRect(0, r);
  // Edges are rounded, not cut off: 100 / 3 gives 33 and 200 / 3 gives 67, so the middle cell is
  // 34 wide and its neighbours 33. Each cell starts where the previous one ends, which leaves no
  // gap.
  EXPECT_EQ(r, (TRect{0, 0, 33, 30}));
  pack->GetImageRect(1, r);
  EXPECT_EQ(r, (TRect{33, 0, 67, 30}));
  pack->GetImageRect(2, r);
  EXPECT_EQ(r, (TRect{67, 0, 100, 30}));
  EXPECT_TRUE(pack->IsInvalidIndex(3));
  TPicture cell;
  pack->GetImage(&cell, 2);
  EXPECT_EQ(cell.Width(), 33);
  TMatrixImagePack empty;
  EXPECT_TRUE(empty.IsInvalidIndex(0));
}

TEST(MatrixImagePack, DrawsTheDoubleSizePictureOnADoubledCanvas) {
  vn::test::InitControls();
  auto pack = vn::test::SkinPack(vn::graphics::skin::names::Shadow);
  // These two checks must stop the test on failure, because the code below reads the double-size
  // graphic through a pointer.
  ASSERT_FALSE(pack->IsInvalidIndex(0));
  ASSERT_EQ(pack->DoubleImage().Width(), 384);
  TFillImage fill;
  fill.SetImagePack(pack.get());
  fill.SetBounds(0, 0, 24, 24);
  // At 200 % the cell comes from the double-size picture pixel for pixel.
  const QImage twice = Render(fill, 2);
  const QImage source = vn::DibToImage(*static_cast<TBitmap*>(pack->DoubleImage().Graphic())->Handle());
  // Matches are counted and compared once, so a mismatch gives one failure with a number instead
  // of up to 2304 separate ones.
  int same = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) same += twice.pixel(x, y) == source.pixel(x, y);
  EXPECT_EQ(same, 48 * 48);
}

TEST(FillImage, TilesAndFitsOneRow) {
  vn::test::InitControls();
  TMatrixImagePack pack;
  auto b = FilledBitmap(60, 80, clSilver);
  b->Canvas().Brush().SetColor(clRed);
  b->Canvas().FillRect({0, 0, 6, 80});  // a marker on the tile's left edge
  pack.Image().SetGraphic(b.get());
  TFillImage fill;
  fill.SetImagePack(&pack);
  fill.Brush().SetColor(clBlue);
  fill.SetBounds(0, 0, 130, 40);
  fill.SetFitHorizontal(true);
  // 60 x 80 into 40 high: tiles of 30 x 40.
  QImage img = Render(fill);
  // The scale is 40 / 80 = 0.5, so the 6 pixel marker shrinks to 3 pixels. Sampling at x + 1 hits
  // its middle in each of the five tiles; the last tile starts at 120 and is cut off at 130.
  for (int x : {0, 30, 60, 90, 120}) EXPECT_EQ(At(img, x + 1, 20), clRed) << x;
  EXPECT_EQ(At(img, 20, 20), clSilver);
  // The control is now taller than the picture. The tile keeps its height of 80 and is centred,
  // (100 - 80) / 2 = 10, so rows 10 to 89 show it and the brush colour fills the rest.
  fill.SetBounds(0, 0, 130, 100);
  img = Render(fill);
  EXPECT_EQ(At(img, 1, 5), clBlue);  // one row, 10 pixels down
  EXPECT_EQ(At(img, 1, 15), clRed);
  EXPECT_EQ(At(img, 1, 95), clBlue);
  // A narrow, tall picture scales to no width: the fill ends instead of hanging.
  auto thin = FilledBitmap(1, 80, clRed);
  // At half scale the width is 0.5 pixels, which comes out as no width; a loop stepping by that
  // width would never advance.
  pack.Image().SetGraphic(thin.get());
  fill.SetBounds(0, 0, 130, 40);
  img = Render(fill);
  EXPECT_EQ(At(img, 5, 5), clBlue);
}

TEST(FillImage, ATransparentToolBarShowsTheFillBehindIt) {
  vn::test::InitControls();
  TMatrixImagePack pack;
  auto b = FilledBitmap(10, 10, clSilver);
  b->Canvas().Brush().SetColor(clRed);
  b->Canvas().FillRect({0, 0, 3, 10});  // red at x = 0, 10, 20 ... of the fill
  pack.Image().SetGraphic(b.get());
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  form.SetClientSize(100, 60);
  auto* fill = new TFillImage(&form);
  fill->SetParent(&form);
  fill->SetAlign(alClient);
  fill->SetImagePack(&pack);
  auto* bar = new TToolBar(&form);
  bar->SetParent(fill);  // alTop, 29 high
  bar->SetFlat(true);
  // The counter-case: this panel paints its own colour over the fill, so a transparent bar on it
  // has to show the panel's yellow and not the picture further behind.
  auto* plain = new TPanel(&form);
  plain->SetParent(&form);
  plain->SetBounds(0, 40, 30, 20);
  plain->SetColor(clYellow);
  auto* plainBar = new TToolBar(&form);
  plainBar->SetParent(plain);
  struct Case {
    bool Transparent;
    TColor OnMarker, BesideMarker, OnPlainPanel;
  };
  for (const Case& c : {Case{false, clBtnFace, clBtnFace, clBtnFace}, {true, clRed, clSilver, clYellow}}) {
    SCOPED_TRACE(c.Transparent ? "transparent" : "opaque");
    bar->SetTransparent(c.Transparent);
    plainBar->SetTransparent(c.Transparent);
    // Painted into a bitmap, and on screen where the bar has a widget of its own.
    form.Hide();
    // A braced list is evaluated from left to right, so the form is rendered while hidden and only
    // then shown and grabbed.
    for (const QImage& img : {Render(form), (form.Show(), vn::test::Grab(form.Handle()))}) {
      // With tiles 10 wide, x = 21 falls on the marker at 20 to 22 and x = 25 on the silver beside
      // it. Row 10 is inside the bar, row 35 below it.
      EXPECT_EQ(At(img, 21, 10), ColorToRGB(c.OnMarker));
      EXPECT_EQ(At(img, 25, 10), ColorToRGB(c.BesideMarker));
      EXPECT_EQ(At(img, 21, 35), clRed);  // below the bar: the fill either way
      EXPECT_EQ(At(img, 25, 35), clSilver);
      EXPECT_EQ(At(img, 10, 45), ColorToRGB(c.OnPlainPanel));
    }
  }
}

TEST(BitmapControl, ForgetsAPackThatGoesAndIgnoresOthers) {
  vn::test::InitControls();
  auto pack = ThreeColumns();
  auto other = ThreeColumns();
  TImageEx image;
  image.SetBounds(0, 0, 40, 40);
  image.Brush().SetColor(clYellow);
  image.SetImagePack(pack.get());
  image.SetImageIndex(1);
  EXPECT_EQ(At(Render(image), 20, 20), clLime);
  int changes = 0;
  struct Probe : TImageEx {
    int* Count;
    void ImageChanged() override { ++*Count; }
  };
  Probe probe;
  // Count has no initial value and must be set before a pack is attached, because ImageChanged
  // writes through it.
  probe.Count = &changes;
  probe.SetImagePack(pack.get());
  // Attaching the pack may already have counted, so start again from zero to measure Changed
  // alone.
  changes = 0;
  other->Changed();
  EXPECT_EQ(changes, 0);
  pack->Changed();
  EXPECT_EQ(changes, 1);
  // Frees the pack while two controls still use it. Each has to drop its pointer, after which the
  // image paints just its brush.
  pack.reset();
  EXPECT_EQ(image.ImagePack(), nullptr);
  EXPECT_EQ(At(Render(image), 20, 20), clYellow);
}

TEST(ImageEx, KeepsTheRatioAndTakesTheImageSize) {
  vn::test::InitControls();
  auto pack = ThreeColumns(300, 50);  // cells of 100 x 50
  TImageEx image;
  image.Brush().SetColor(clWhite);
  image.SetImagePack(pack.get());
  image.SetBounds(0, 0, 100, 100);
  const QImage img = Render(image);
  // A 100 x 50 cell already fits the width, so it is not enlarged and covers rows 25 to 74.
  EXPECT_EQ(At(img, 50, 10), clWhite);  // above the 100 x 50 picture centred in 100 x 100
  EXPECT_EQ(At(img, 50, 50), clRed);
  image.SetAutoSize(true);
  EXPECT_EQ(image.Width(), 100);
  EXPECT_EQ(image.Height(), 50);
}

}  // namespace
