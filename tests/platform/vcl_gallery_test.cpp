// One form with one of each standard control, drawn into
// build/test-output/widgets.png; the same test runs again in a process of
// its own at QT_SCALE_FACTOR=2 for widgets@2x.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/views.h"
#include "platform/vcl/widget_link.h"
#include "support/widget_test.h"

namespace {

// Makes a control, names it and places it under parent. The form that holds parent becomes the
// owner and frees it; without such a form, parent itself does. The returned pointer is for use
// only, not for deleting.
template <class T>
T* Put(TWinControl* parent, const char* name, TRect bounds) {
  auto* c = new T(GetParentForm(parent) ? static_cast<TComponent*>(GetParentForm(parent)) : parent);
  c->SetName(name);
  c->SetParent(parent);
  // The bounds are relative to parent and are set after joining it. For aligned controls they are
  // mere placeholders.
  c->SetBoundsRect(bounds);
  return c;
}

// A strip of four 16 x 16 pictures on a magenta key colour.
std::unique_ptr<TBitmap> Strip() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(64, 16);
  TCanvas& c = b->Canvas();
  c.Brush().SetColor(clFuchsia);
  // Fills the strip first, so whatever the shapes leave bare keeps the key colour.
  c.FillRect(Rect(0, 0, 64, 16));
  const TColor colors[] = {clNavy, clGreen, clMaroon, clTeal};
  for (int i = 0; i < 4; ++i) {
    c.Brush().SetColor(colors[i]);
    // The pen matches the brush, or each shape would get an outline in another colour.
    c.Pen().SetColor(colors[i]);
    // Odd cells get an ellipse, even ones a rectangle. For i = 1 the ellipse runs from 18 to 30,
    // inside its cell of 16 to 31, so no picture spills into the next.
    if (i % 2)
      c.Ellipse(i * 16 + 2, 2, i * 16 + 14, 14);
    else
      c.Rectangle(i * 16 + 3, 3, i * 16 + 13, 13);
  }
  return b;
}

TEST(Gallery, EveryStandardControlOnOneForm) {
  vn::test::EnsureApp();
  // Lives on the stack and owns what is created with &form below, so the whole gallery goes when
  // the test returns.
  TForm form;
  form.SetName("frmGallery");
  form.SetCaption("部品の一覧"_sj);
  form.SetClientSize(640, 470);
  auto* images = new TImageList(&form);
  // The strip is a temporary that lives only to the end of this statement.
  images->AddStrip(Strip().get());

  auto* menu = new TMainMenu(&form);
  for (const AnsiString& caption : {"ファイル(&F)"_sj, "編集(&E)"_sj, "表示(&V)"_sj}) {
    auto* top = new TMenuItem(&form);
    top->SetCaption(caption);
    auto* sub = new TMenuItem(&form);
    sub->SetCaption("開く(&O)..."_sj);
    top->Add(sub);
    menu->Items()->Add(top);
  }
  form.SetMenu(menu);

  auto* tools = Put<TToolBar>(&form, "ToolBar1", Rect(0, 0, 640, 29));
  tools->SetImages(images);
  tools->SetFlat(true);
  for (int i = 0; i < 4; ++i) {
    auto* b = new TToolButton(&form);
    b->SetParent(tools);
    b->SetImageIndex(i);
    if (i == 2) b->SetStyle(tbsDropDown);
    // The comma keeps both calls under the one if.
    if (i == 3) b->SetDown(true), b->SetStyle(tbsCheck);
  }
  auto* status = Put<TStatusBar>(&form, "StatusBar", Rect(0, 0, 640, 19));
  status->AddPanel()->SetText("準備完了"_sj);
  // Panels(0) is the panel added just above.
  status->Panels(0)->SetWidth(200);
  status->AddPanel()->SetText("1/3 ページ"_sj);

  auto* base = Put<TPanel>(&form, "pnlBase", Rect(0, 0, 10, 10));
  // The 10 x 10 bounds give way to the space left between the tool bar and the status bar, which
  // the check near the end relies on.
  base->SetAlign(alClient);
  base->SetBevelOuter(bvNone);

  // Bounds takes left, top, width and height, while Rect takes the four edges: this label reaches
  // to 70 across and 28 down.
  auto* label = Put<TLabel>(base, "lblName", Bounds(10, 12, 60, 16));
  label->SetCaption("名前(&N):"_sj);
  auto* edit = Put<TEdit>(base, "edtName", Bounds(80, 8, 150, 24));
  edit->SetText("山田 太郎"_sj);
  // Comes after the edit because it needs the finished control. The label's &N then leads to that
  // edit.
  label->SetFocusControl(edit);
  auto* combo = Put<TComboBox>(base, "cmbKind", Bounds(80, 38, 150, 24));
  combo->Items()->Add("名刺"_sj);
  combo->Items()->Add("CDラベル"_sj);
  combo->SetItemIndex(0);
  auto* list = Put<TComboBox>(base, "cmbPaper", Bounds(80, 68, 150, 24));
  list->SetStyle(csDropDownList);
  list->Items()->Add("A4 10面"_sj);
  list->SetItemIndex(0);

  auto* check = Put<TCheckBox>(base, "chkFrame", Bounds(10, 100, 120, 20));
  check->SetCaption("枠を付ける"_sj);
  check->SetChecked(true);
  auto* radio = Put<TRadioButton>(base, "rbPortrait", Bounds(130, 100, 100, 20));
  radio->SetCaption("縦"_sj);
  radio->SetChecked(true);

  auto* group = Put<TRadioGroup>(base, "rgAlign", Bounds(10, 126, 220, 70));
  group->SetCaption("揃え"_sj);
  group->SetColumns(2);
  for (const AnsiString& s : {"左"_sj, "中央"_sj, "右"_sj, "均等"_sj}) group->Items()->Add(s);
  group->SetItemIndex(1);

  auto* box = Put<TGroupBox>(base, "gbSize", Bounds(10, 202, 220, 90));
  box->SetCaption("大きさ"_sj);
  // Placed in the group box's coordinates, not in those of the panel.
  auto* track = Put<TTrackBar>(box, "tbSize", Bounds(8, 22, 200, 30));
  track->SetMax(100);
  track->SetPosition(40);
  track->SetFrequency(10);
  auto* progress = Put<TProgressBar>(box, "pbWork", Bounds(10, 60, 198, 16));
  progress->SetPosition(60);

  auto* memo = Put<TMemo>(base, "memNote", Bounds(10, 300, 220, 60));
  memo->SetText("一行目\r\n二行目"_sj);
  memo->SetScrollBars(ssVertical);
  auto* scroll = Put<TScrollBar>(base, "sbTop", Bounds(10, 366, 220, 17));
  scroll->SetMax(10);
  scroll->SetPageSize(6);
  scroll->SetPosition(3);

  auto* ok = Put<TBitBtn>(base, "btnOk", Bounds(10, 390, 72, 26));
  ok->SetKind(bkOK);
  auto* cancel = Put<TButton>(base, "btnCancel", Bounds(86, 390, 72, 26));
  cancel->SetCaption("キャンセル"_sj);
  for (int i = 0; i < 3; ++i) {
    auto* sb = Put<TSpeedButton>(base, "sbAlign", Bounds(162 + i * 23, 392, 23, 22));
    // Put has given each button the same name. Renaming at once to sbAlign0, sbAlign1 and sbAlign2
    // leaves the plain name free for the next pass.
    sb->SetName(("sbAlign" + std::to_string(i)).c_str());
    // Buttons that share a non-zero group index on one parent act as a set, with one of them down
    // at a time.
    sb->SetGroupIndex(1);
    sb->SetCaption(std::to_string(i + 1));
    if (i == 0) sb->SetDown(true);
  }

  auto* pages = Put<TPageControl>(base, "pcPages", Bounds(240, 8, 390, 180));
  for (const AnsiString& s : {"一覧"_sj, "ツリー"_sj, "設定"_sj}) {
    auto* sheet = new TTabSheet(&form);
    // Joining the page control makes the sheet one of its pages. Pages(0) and Pages(1) below
    // depend on this loop having run.
    sheet->SetParent(pages);
    sheet->SetCaption(s);
  }
  auto* view = Put<TListView>(pages->Pages(0), "lvPapers", Rect(0, 0, 10, 10));
  view->SetAlign(alClient);
  // Columns and sub-items show only in report style.
  view->SetViewStyle(vsReport);
  view->SetSmallImages(images);
  view->AddColumn()->SetCaption("用紙"_sj);
  view->Columns(0)->SetWidth(150);
  view->AddColumn()->SetCaption("面数"_sj);
  for (int i = 0; i < 4; ++i) {
    TListItem* it = view->AddItem();
    it->SetCaption("用紙 "_sj + std::to_string(i + 1));
    // The number counts down as the caption counts up: the first row pairs 1 with 10, the last
    // pairs 4 with 7.
    it->SubItems()->Add(std::to_string(10 - i) + "面"_sj);
    it->SetImageIndex(i);
  }
  view->Items(1)->SetSelected(true);
  auto* tree = Put<TTreeView>(pages->Pages(1), "tvFolders", Rect(0, 0, 10, 10));
  tree->SetAlign(alClient);
  // A null parent makes a top-level node.
  TTreeNode* root = tree->AddChild(nullptr, "素材"_sj);
  tree->AddChild(root, "背景"_sj);
  tree->AddChild(root, "イラスト"_sj);
  // Done once the children are in, since an empty node has nothing to open. False opens this level
  // only.
  root->Expand(false);

  auto* tabs = Put<TTabControl>(base, "tcSides", Bounds(240, 196, 390, 110));
  tabs->Tabs()->Add("表面"_sj);
  tabs->Tabs()->Add("裏面"_sj);
  tabs->SetTabIndex(0);
  // A tab control has one area for all its tabs, so the lists are parented to the control itself
  // and not to a page.
  auto* lb = Put<TListBox>(tabs, "lbFields", Bounds(10, 34, 180, 66));
  for (const AnsiString& s : {"氏名"_sj, "会社名"_sj, "住所"_sj}) lb->Items()->Add(s);
  lb->SetItemIndex(1);
  auto* clb = Put<TCheckListBox>(tabs, "clbPrint", Bounds(200, 34, 180, 66));
  for (const AnsiString& s : {"表面"_sj, "裏面"_sj}) clb->Items()->Add(s);
  clb->SetChecked(0, true);

  auto* notebook = Put<TNotebook>(base, "nbSample", Bounds(240, 314, 150, 100));
  notebook->Pages()->Add("Second");
  // Page(0) is the page the notebook already had; "Second" was added after it.
  auto* shape = Put<TShape>(notebook->Page(0), "shpFocus", Bounds(10, 10, 60, 40));
  shape->SetShape(stRoundRect);
  shape->Brush()->SetColor(TColor(0xE6E6E6));
  auto* bevel = Put<TBevel>(notebook->Page(0), "bvLine", Bounds(80, 10, 60, 40));
  bevel->SetShape(bsFrame);
  auto* sbox = Put<TScrollBox>(base, "sbView", Bounds(400, 314, 230, 100));
  // At 400 x 180 in a box of 230 x 100 it overflows both ways, so both scroll bars have something
  // to do.
  auto* big = Put<TPanel>(sbox, "pnlBig", Bounds(0, 0, 400, 180));
  big->SetCaption("スクロール"_sj);
  big->SetColor(clWhite);
  sbox->UpdateScrollBars();

  form.Show();
  // Layout and painting have to be finished before the picture is taken.
  vn::test::Settle();
  const QImage shot = vn::test::Grab(form.Handle());
  const double ratio = shot.devicePixelRatio();
  // The ratio tells the two runs apart, so the scaled process writes its own picture and leaves
  // the first one alone.
  const std::string name = ratio > 1.5 ? "widgets@2x" : "widgets";
  vn::test::SavePicture(shot, name);
  // The layout is the same at every scale: logical pixels throughout.
  EXPECT_EQ(base->BoundsRect(), Rect(0, tools->Height(), 640, 470 - status->Height()));
  // The picture counts device pixels: 640 at ratio 1, 1280 at ratio 2. Adding 0.5 rounds to the
  // nearest whole.
  EXPECT_EQ(shot.width(), static_cast<int>(640 * ratio + 0.5));
  // The panel's face shows its colour between the controls.
  const QColor face = vn::vcl::ToQColor(clBtnFace);
  // This point lies in the bare gap between the left column, which ends at 230, and the right one,
  // which starts at 240. Moving controls into that gap would break the colour check.
  const TPoint at = base->ClientToScreen(Point(235, 300));
  // Goes by way of the screen to turn the panel's point into the window's, still in logical
  // pixels. The check below multiplies by the ratio to find the pixel in the picture.
  const QPoint probe = QPoint(at.X, at.Y) - form.Handle()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(shot.pixelColor(static_cast<int>(probe.x() * ratio), static_cast<int>(probe.y() * ratio)), face);
}

TEST(Gallery, TheSameFormAtTwiceTheSize) {
  // Re-runs the gallery in a process of its own with the screen scaled.
  if (std::getenv("QT_SCALE_FACTOR")) GTEST_SKIP() << "this process is the scaled one";
  // Resolved here and not in the command, where the link would name the shell or whichever process
  // reads it.
  const std::string self = "/proc/self/exe";
  char path[4096];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
  ASSERT_GT(n, 0);
  path[n] = 0;
  // The variables apply to the child alone, the quotes keep a path with spaces in one piece, and
  // the filter limits the run to the gallery test.
  const std::string cmd = std::string("QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '") + path +
                          "' --gtest_filter=Gallery.EveryStandardControlOnOneForm > /dev/null 2>&1";
  // A failed check in the child makes its exit status non-zero. Its output is discarded, so run
  // the command by hand to see which check failed.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
