// Every control of the program's own set in one picture, for a person to
// look at: build/test-output/controls.png at 100 %, and controls-200.png
// when the test runs with QT_SCALE_FACTOR=2 (the canvas is scaled, the skin
// pictures come at twice their size).
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "base/controls/animate_progress.h"
#include "base/controls/bitmap_button.h"
#include "base/controls/bitmap_scroll_bar.h"
#include "base/controls/color_grid.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/label_ex.h"
#include "base/controls/notifiers.h"
#include "base/controls/panels.h"
#include "base/controls/ruler.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "controls_fixture.h"
#include "platform/vcl/std_controls.h"

namespace {

using vn::test::At;

// The nine pictures of a scroll bar, drawn here: arrows up and pressed,
// the track tile, the thumb.
std::unique_ptr<TMatrixImagePack> ScrollBarPack() {
  auto pack = std::make_unique<TMatrixImagePack>();
  // One row of nine 16-pixel cells, so cell n starts at x = n * 16. Cells 7 and 8 are not drawn on
  // and keep this fill colour.
  auto sheet = vn::test::FilledBitmap(16 * 9, 16, TColor(0xF3EEE9));
  TCanvas& c = sheet->Canvas();
  // Draws a bordered face and then a triangle on it, its tip at y 5 for up and y 11 for down.
  // Brush and pen are left changed, so each later step sets its own colours.
  auto arrow = [&](int cell, bool up, TColor face) {
    const int x = cell * 16;
    c.Brush().SetColor(face);
    c.Pen().SetColor(TColor(0xAD987F));
    c.Rectangle(x, 0, x + 16, 16);
    c.Brush().SetColor(TColor(0x403530));
    c.Pen().SetColor(TColor(0x403530));
    if (up)
      c.Polygon({{x + 4, 10}, {x + 8, 5}, {x + 12, 10}});
    else
      c.Polygon({{x + 4, 6}, {x + 8, 11}, {x + 12, 6}});
  };
  // Cells 0 and 3 are the two arrows at rest; 4 and 5 repeat them on a darker face for the pressed
  // look.
  arrow(0, true, TColor(0xF7F2EE));
  arrow(3, false, TColor(0xF7F2EE));
  arrow(4, true, TColor(0xE0C8AE));
  arrow(5, false, TColor(0xE0C8AE));
  c.Pen().SetColor(TColor(0xE3DBD2));
  // LineTo leaves out its end point, so ending at y 16 fills rows 0 to 15 completely, and the two
  // lines run on without a gap when the tile is repeated down the track.
  c.MoveTo(16 + 3, 0);
  c.LineTo(16 + 3, 16);
  c.MoveTo(16 + 12, 0);
  c.LineTo(16 + 12, 16);
  // The same thumb goes into both cells, so it looks alike in either one.
  for (int cell : {2, 6}) {
    c.Brush().SetColor(TColor(0xA86E3B));
    c.Pen().SetColor(TColor(0x7A4F2A));
    c.RoundRect(cell * 16 + 2, 1, cell * 16 + 14, 15, 4, 4);
  }
  pack->Image().SetGraphic(sheet.get());
  // 144 pixels in nine columns give the 16-pixel cells drawn above.
  pack->SetCountCol(9);
  return pack;
}

// Owner and parent are separate here: the owner decides how long the control lives, the parent
// where it is shown, and x and y count from the parent's corner. T needs a constructor that takes
// its owner.
template <class T>
T* Place(TWinControl* parent, TComponent* owner, int x, int y, int w, int h) {
  auto* c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TEST(ControlsGallery, EveryControlInOnePicture) {
  vn::test::InitControls();
  // Only two sizes exist: every screen ratio below DoubleSizeRatio gives 1, everything from it
  // upwards gives 2. The same value scales the drawing, the pasted field and the file name.
  const int ratio =
      QGuiApplication::primaryScreen()->devicePixelRatio() >= vn::graphics::skin::DoubleSizeRatio ? 2 : 1;
  TComponent owner;
  auto pattern = vn::test::SkinPack(vn::graphics::skin::names::DialogPattern, &owner);
  auto command = vn::test::SkinPack(vn::graphics::skin::names::BtnProfileEdit, &owner);
  auto progress = vn::test::SkinPack(vn::graphics::skin::names::ProgressAnime, &owner);
  auto shadowDirections = vn::test::SkinPack(vn::graphics::skin::names::Shadow, &owner);
  auto ver1 = vn::test::SkinPack(vn::graphics::skin::names::Ver1Mark, &owner);
  auto bar = ScrollBarPack();

  // A plain control stands in for a form, since Render needs only something that can paint itself
  // with its children.
  TCustomControl form;
  form.SetBounds(0, 0, 640, 500);
  // Placed first and as large as the form, so it lies beneath all the controls added after it.
  auto* back = Place<TFillImage>(&form, &owner, 0, 0, 640, 500);
  back->SetImagePack(pattern.get());
  // This setting outlives the test while the pack is a local, so it is taken back near the end.
  SetDialogBackgroundPack(pattern.get());

  auto* tabs = Place<TTabbedPanel>(&form, &owner, 12, 10, 360, 24);
  for (const AnsiString& t : {"文字"_sj, "文字色"_sj, "変形"_sj, "影"_sj, "縁取り"_sj, "位置"_sj})
    tabs->Tabs().Add(t);
  tabs->SetTabIndex(1);
  tabs->SetUnSelectedColor(TColor(0xEEE8E2));
  tabs->SetEndMargin(6);

  auto* group = Place<TShadowPanel>(&form, &owner, 12, 44, 360, 150);
  group->Brush().SetColor(clWhite);
  group->SetShadowColor(TColor(0xB4B4B4));
  group->SetShadowWidth(3);
  for (int i = 0; i < 8; ++i) {
    // Two rows of four buttons, 30 pixels apart: i = 5 lands in column 1 of row 1, at x 16 + 30 =
    // 46 and y 40 + 30 = 70.
    auto* b = Place<TBitmapButton>(group, &owner, 16 + (i % 4) * 30, 40 + (i / 4) * 30, 24, 24);
    b->SetImagePack(shadowDirections.get());
    // The pack holds eight directions for each of four states, so a picture is state * 8 +
    // direction. For i = 3 the up, down, disabled and pushed pictures are 3, 11, 19 and 27.
    b->ImageIndex().SetUp(i);
    b->ImageIndex().SetDown(8 + i);
    b->ImageIndex().SetDisable(16 + i);
    b->ImageIndex().SetPush(24 + i);
    // One shared group lets a single direction be down at a time; the last button is put down so
    // that the picture shows the chosen state too.
    b->SetGroupIndex(1);
    if (i == 7) b->SetDown(true);
  }
  auto* grid = Place<TColGrid>(group, &owner, 160, 30, 157, 105);
  grid->SetRowCount(5);
  grid->SetUseOtherColor(true);
  for (const char* c :
       {"$003f3f3f", "$007f7fff", "$007fffff", "$007fff7f", "$00ffff7f", "$00ff7f7f", "$00ff7fff", "$00bf3f7f",
        "$00bf7f3f", "$007f7fbf", "$007fbfbf", "$007fbf7f", "$00bfbf7f", "$00bf7f7f", "$00bf7fbf", "$003f7fbf",
        "$007fbf3f", "$007fbfff", "$007fffbf", "$00bfff7f", "$00ffbf7f", "$00ff7fbf", "$00bf7fff", "$007f3fbf"})
    grid->ColorList().Add(c);
  // Red is not among the strings just added: it is one of the colours the grid already offers, so
  // this marks a listed cell and not the one for other colours.
  grid->SetDefaultColor(clRed);

  const AnsiString captions[] = {"プロフィール編集"_sj, "プロフィール選択"_sj, "用紙の選択"_sj};
  for (int i = 0; i < 3; ++i) {
    // 128 x 32 is the cell size of this strip, so the pictures are drawn unscaled; a step of 40
    // leaves gaps of 8.
    auto* b = Place<TBitmapButton>(&form, &owner, 392, 10 + i * 40, 128, 32);
    b->SetImagePack(command.get());
    b->SetCaption(captions[i]);
    b->SetTextOffset(true);
    if (i == 1) b->SetDown(true);
    if (i == 2) b->SetEnabled(false);
  }
  // This button gets no pack, so it shows the drawn frame and the brush colour beside the picture
  // buttons.
  auto* plain = Place<TBitmapButton>(&form, &owner, 530, 10, 96, 32);
  plain->Brush().SetColor(clBtnFace);
  plain->SetCaption("印  刷"_sj);

  auto* bevel = Place<TPanelEx>(&form, &owner, 392, 140, 234, 54);
  bevel->SetCaption("ラベルごとにデザインする"_sj);
  bevel->SetBevelInner(bvLowered);
  bevel->SetBorderWidth(2);

  auto* image = Place<TImagePanel>(&form, &owner, 12, 210, 110, 110);
  // The same mark is shown in two ways: here it is fetched into a picture and assigned to a panel,
  // while the control after it draws straight from the pack.
  TPicture mark;
  ver1->GetImage(&mark, 0);
  image->Brush().SetColor(clWhite);
  image->Picture().Assign(&mark);
  auto* imageEx = Place<TImageEx>(&form, &owner, 132, 210, 60, 110);
  imageEx->SetImagePack(ver1.get());
  imageEx->Brush().SetColor(TColor(0xF0F0F0));

  auto* scroll = Place<TExScrollBox>(&form, &owner, 210, 228, 250, 150);
  scroll->SetColor(TColor(0xB4B4B4));
  auto* site = Place<TPaintPanel>(scroll, &owner, 0, 0, 160, 100);
  site->Brush().SetColor(clWhite);
  // The base control is centred in the box: (250 - 160) / 2 = 45 from the left and (150 - 100) / 2
  // = 25 from the top. The ruler offsets below must match these numbers, or their zero points miss
  // the corner of the sheet.
  scroll->SetBaseControl(site);
  auto* shade = new TShadow(&owner);
  shade->SetShadowWidth(4);
  shade->SetParentControl(site);
  // Done after SetParentControl, which gives the shadow its parent; sent to the back, it lies
  // under the sheet and shows only where it sticks out.
  shade->SendToBack();
  auto* hruler = Place<TRuler>(&form, &owner, 210, 210, 250, 18);
  hruler->SetRulerLength(60);
  hruler->SetRulerOffset(45);
  hruler->Font()->SetHeight(-9);
  auto* vruler = Place<TRuler>(&form, &owner, 192, 228, 18, 150);
  vruler->SetKind(rkVertical);
  vruler->SetRulerLength(30);
  vruler->SetRulerOffset(25);
  vruler->Font()->SetHeight(-9);

  auto* scrollBar = Place<TBitmapScrollBar>(&form, &owner, 610, 210, 16, 170);
  scrollBar->SetImagePack(bar.get());
  scrollBar->SetPosition(40);

  // The reference has no parent and so does not appear itself; the list shows copies of it.
  auto* reference = new TPanelEx(&owner);
  reference->SetBounds(0, 0, 130, 30);
  reference->SetCaption("ー・ー・ー"_sj);
  auto* list = Place<TPanelList>(&form, &owner, 470, 210, 136, 170);
  list->Brush().SetColor(clWhite);
  list->SetPanelWidth(130);
  list->SetPanelHeight(32);
  list->SetScrollBar(scrollBar);
  list->SetReferencePanel(reference);
  // Nine panels of height 32 need 288 pixels and the list has 170, so there is something left to
  // scroll. At 136 wide only one panel of 130 fits on a line.
  list->SetCount(9);

  auto* walker = Place<TAnimateProgressBar>(&form, &owner, 12, 400, 448, 24);
  walker->SetImagePack(progress.get());
  walker->SetBasePicIdx(1);
  walker->SetAnimePic0Idx(2);
  walker->SetAnimePic1Idx(3);
  walker->SetTransparent(true);
  walker->SetStartOuter(true);
  walker->SetPosition(45);

  auto* status = Place<TShadowPanel>(&form, &owner, 470, 392, 156, 40);
  status->SetAlignment(taeLeftRight);
  status->SetCaption("用紙\n10面"_sj);
  status->Brush().SetColor(clWhite);

  auto* notice = Place<TLabelEx>(&form, &owner, 110, 440, 170, 40);
  notice->Lines().Add("少しお待ちください..."_sj);
  notice->Lines().Add("背景集が見つかりません。"_sj);
  notice->SetTransparent(true);
  auto* host = Place<TFormPanel>(&form, &owner, 300, 440, 200, 50);
  auto* hosted = new TForm(&owner);
  auto* hostedLabel = new TLabel(hosted);
  hostedLabel->SetParent(hosted);
  hostedLabel->SetBounds(8, 8, 180, 17);
  hostedLabel->SetCaption("ホストされたフォーム"_sj);
  // The hosted form is complete, label included, before the panel takes it in.
  host->SetForm(hosted);

  QImage img = vn::test::Render(form, ratio);
  // The controls made of Qt widgets, drawn by Qt at the screen's ratio.
  TExSpinEdit spin;
  spin.SetValueRatio(10);
  spin.SetValue(155);
  spin.SetBounds(0, 0, 80, 22);
  QWidget* field = spin.Handle();
  field->show();
  const QPixmap shot = field->grab();
  // The target rectangle is scaled by hand because the image counts real pixels. The painter is a
  // temporary that ends with this statement, so the image is free again before it is saved.
  QPainter(&img).drawPixmap(QRect(12 * ratio, 436 * ratio, 80 * ratio, 22 * ratio), shot);
  // Taken back before the assertion below, which leaves the test at once when it fails and would
  // skip any clean-up after it.
  SetDialogBackgroundPack(nullptr);
  // Saving does not create folders, so the output folder has to exist first.
  QDir().mkpath(VN_TEST_OUTPUT);
  ASSERT_TRUE(img.save(QString(VN_TEST_OUTPUT) + (ratio == 2 ? "controls-200.png" : "controls.png")));
  // Where the pictures are drawn, they are the pack's, at the ratio's size.
  EXPECT_NE(At(img, 5 * ratio, 460 * ratio), TColor(0xFF00FF));  // the pattern covers the form
  EXPECT_EQ(img.width(), 640 * ratio);
}

}  // namespace
