/*
 * Tests the colour grid and its popup, the ruler, the control shadow, the centring scroll box, the
 * bitmap scroll bar and the panel list by comparing positions, events and painted pixels with
 * worked-out numbers. GridBench sends mouse events through a Qt host, while the scroll bar tests
 * dispatch them straight to a parent control and call Tick themselves, so no test waits for a
 * timer. BarBench also serves ListBench, where the list sets the range of the bar. Controls that
 * are plain members of a bench are taken off a shorter-lived parent before that parent ends.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "base/app_frame.h"
#include "base/app_frame_fixture.h"
#include "base/controls/bitmap_scroll_bar.h"
#include "base/controls/color_grid.h"
#include "base/controls/panels.h"
#include "base/controls/ruler.h"
#include "controls_fixture.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/control_host.h"

namespace {

using vn::test::At;
using vn::test::Render;

// Colour strings in the order $00BBGGRR. They are added to those the grid already holds: cell 1 is
// red, which is not listed here.
const char* const kFormColors[] = {"$003f3f3f", "$007f7fff", "$007fffff", "$007fff7f", "$00ffff7f", "$00ff7f7f",
                                   "$00ff7fff", "$00bf3f7f", "$00bf7f3f", "$007f7fbf", "$007fbfbf", "$007fbf7f",
                                   "$00bfbf7f", "$00bf7f7f", "$00bf7fbf", "$003f7fbf", "$007fbf3f", "$007fbfff",
                                   "$007fffbf", "$00bfff7f", "$00ffbf7f", "$00ff7fbf", "$00bf7fff", "$007f3fbf"};

// The change handler captures the bench's address, so a bench must stay where it was built and not
// be copied or moved.
struct GridBench {
  TCustomControl Top;
  TColGrid* Grid;
  std::unique_ptr<QWidget> Host;
  std::vector<std::pair<TColor, bool>> Changes;
  GridBench() {
    vn::test::InitControls();
    Top.SetBounds(0, 0, 170, 120);
    Grid = new TColGrid(&Top);
    Grid->SetParent(&Top);
    for (const char* c : kFormColors) Grid->ColorList().Add(c);
    Grid->SetRowCount(5);
    Grid->SetUseOtherColor(true);
    Grid->SetBounds(6, 8, 157, 105);
    Grid->OnChangeColor = [this](TObject*, TColor c, bool t) { Changes.push_back({c, t}); };
    Host.reset(vn::vcl::CreateControlHost(&Top));
    Host->show();
  }
  // Cell rectangles count from the grid's corner and mouse points from Top's, hence the added 6
  // and 8. Cell 0, 19 x 17 in size, gives (6 + 9, 8 + 8) = (15, 16).
  QPoint Centre(int cell) {
    const TRect r = Grid->Cells()[std::size_t(cell)];
    return QPoint(6 + (r.Left + r.Right) / 2, 8 + (r.Top + r.Bottom) / 2);
  }
};

TEST(ColGrid, CellLayoutSpreadsTheRemainder) {
  GridBench b;
  const auto& cells = b.Grid->Cells();
  // Eight columns by five rows, plus one wide cell below for the other colour.
  ASSERT_EQ(cells.size(), 41u);
  std::vector<int> heights, widths;
  for (int r = 0; r < 5; ++r) heights.push_back(cells[std::size_t(r * 8)].Height());
  for (int c = 0; c < 8; ++c) widths.push_back(cells[std::size_t(c)].Width());
  // The cell for the other colour takes a sixth row: 105 / 6 is 17 with 3 left over, so the last
  // three rows get 18, two of them here and the third checked below as 87 to 105. Across, 157 / 8
  // is 19 with 5 left over, so the last five columns get 20.
  EXPECT_EQ(heights, (std::vector<int>{17, 17, 17, 18, 18}));
  EXPECT_EQ(widths, (std::vector<int>{19, 19, 19, 20, 20, 20, 20, 20}));
  EXPECT_EQ(cells[40], (TRect{0, 87, 157, 105}));
  b.Grid->SetColCount(0);  // nothing to divide by: no cells
  EXPECT_TRUE(b.Grid->Cells().empty());
}

TEST(ColGrid, ClickingChoosesAndReleasingElsewhereDoesNot) {
  GridBench b;
  QTest::mouseClick(b.Host.get(), Qt::LeftButton, {}, b.Centre(1));
  ASSERT_EQ(b.Changes.size(), 1u);
  EXPECT_EQ(b.Changes[0].first, clRed);
  EXPECT_EQ(b.Grid->DefaultColor(), clRed);
  EXPECT_TRUE(b.Grid->IsSelected(1));
  // The chosen swatch's cell is drawn sunken, on the lighter face.
  const TRect r = b.Grid->Cells()[1];
  // One pixel inside the cell's corner is still face and not yet swatch, so it shows the
  // background of the chosen cell.
  EXPECT_EQ(At(Render(b.Top), 6 + r.Left + 1, 8 + r.Top + 1), TColor(0xE0E0E0));
  QTest::mousePress(b.Host.get(), Qt::LeftButton, {}, b.Centre(2));
  EXPECT_EQ(b.Grid->PressedIndex(), 2);
  // During the drag the hot cell follows the pointer while the pressed one stays 2. A choice needs
  // press and release on the same cell, so letting go over cell 10 adds no change.
  QTest::mouseMove(b.Host.get(), b.Centre(10));
  EXPECT_EQ(b.Grid->HotIndex(), 10);
  QTest::mouseRelease(b.Host.get(), Qt::LeftButton, {}, b.Centre(10));
  EXPECT_EQ(b.Changes.size(), 1u);
  EXPECT_EQ(b.Grid->PressedIndex(), -1);
}

// Choosing another colour reads and writes the program's settings, so these tests need the
// application frame of the base fixture.
class ColGridSettings : public AppFrameTest {};

TEST_F(ColGridSettings, OtherColourAndTransparentChoices) {
  GridBench b;
  b.Grid->SetDefaultColor(TColor(0x123456));  // not in the list
  EXPECT_TRUE(b.Grid->IsSelected(b.Grid->OtherIndex()));
  // The swatch of the other colour shows the colour itself.
  const TRect other = b.Grid->Cells()[std::size_t(b.Grid->OtherIndex())];
  // Eight right and nine down from the corner lies within the swatch, away from the cell's border.
  EXPECT_EQ(At(Render(b.Top), 6 + other.Left + 8, 8 + other.Top + 9), TColor(0x123456));
  // Cancelling the dialog changes nothing.
  WriteSettingString("CustomColors", "$00000001");
  // Replaces the real dialog, which would wait for a person. False means cancelled.
  b.Grid->ColorDialog = [](TColor&, AnsiString&) { return false; };
  QTest::mouseClick(b.Host.get(), Qt::LeftButton, {}, b.Centre(b.Grid->OtherIndex()));
  EXPECT_TRUE(b.Changes.empty());
  EXPECT_EQ(ReadSettingString("CustomColors", ""), "$00000001");
  // Both arguments work in both directions: the stored custom colours come in, and the chosen
  // colour and the new custom colours go back to the grid, which saves the latter.
  b.Grid->ColorDialog = [](TColor& c, AnsiString& custom) {
    EXPECT_EQ(custom, "$00000001");
    c = TColor(0x00FF80);
    custom = "$00000002";
    return true;
  };
  QTest::mouseClick(b.Host.get(), Qt::LeftButton, {}, b.Centre(b.Grid->OtherIndex()));
  ASSERT_EQ(b.Changes.size(), 1u);
  EXPECT_EQ(b.Grid->DefaultColor(), TColor(0x00FF80));
  EXPECT_EQ(ReadSettingString("CustomColors", ""), "$00000002");
  b.Grid->SetUseTransparent(true);
  QTest::mouseClick(b.Host.get(), Qt::LeftButton, {}, b.Centre(b.Grid->TransparentIndex()));
  EXPECT_TRUE(b.Grid->Transparent());
  // Transparent is reported as clNone together with true, so a handler can tell it by the flag
  // alone.
  EXPECT_EQ(b.Changes.back(), (std::pair<TColor, bool>{clNone, true}));
  // While transparent is chosen, none of the 40 colour cells may look selected as well.
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(b.Grid->IsSelected(i));
  b.Grid->ColorList().Add("notacolour");  // an unreadable entry is an empty cell
  // Removing the first entry moves every later one down by one index; cell 39 is the last of the 8
  // x 5 block.
  b.Grid->ColorList().Delete(0);
  EXPECT_FALSE(b.Grid->CellColor(39).has_value());
  // No pixel is compared: the call shows that painting gets through a cell without a colour.
  Render(b.Top);
}

TEST(Ruler, TicksNumbersAndSteps) {
  vn::test::InitControls();
  TRuler ruler;
  ruler.SetBounds(0, 0, 300, 24);
  ruler.SetRulerLength(60);
  // Both areas are white, so every tick can be checked against a single background.
  ruler.SetEndColor(clWhite);
  ruler.SetRulerColor(clWhite);
  ruler.Font()->SetName("ＭＳ Ｐゴシック"_sj);
  ruler.Font()->SetHeight(-10);
  QImage img = Render(ruler);
  // The height of the numbers depends on the fonts installed, so it is measured with the ruler's
  // own font instead of being written down. The one-pixel bitmap only supplies a canvas.
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas().Font().Assign(ruler.Font());
  const int number = measure.Canvas().TextHeight("0123456789");
  // Ticks stand on the bottom edge and take a share of the space below the numbers: 75 percent for
  // 1 mm, all of it for 5 mm. With numbers 10 high, 14 pixels remain; MulDiv rounds 10.5 to 11, so
  // the short tick starts at 24 - 11 = 13 and the long one at 10.
  const int start1 = 24 - MulDiv(24 - number, 75, 100), start5 = 24 - MulDiv(24 - number, 100, 100);
  // 1 mm = 4 pixels at 96 dpi and 100 %.
  EXPECT_EQ(At(img, 4, start1), clBlack);
  // White one row higher proves that the tick begins exactly there and is not merely crossed.
  EXPECT_EQ(At(img, 4, start1 - 1), clWhite);
  EXPECT_EQ(At(img, 19, start5), clBlack);  // 5 mm: MulDiv(50, 96, 254) = 19
  EXPECT_EQ(At(img, 19, start5 - 1), clWhite);
  EXPECT_EQ(At(img, 38, number), clBlack);  // 10 mm, a three-pixel pen from the numbers down
  // At 50 % a millimetre is 2 pixels: only every second one is drawn.
  ruler.SetScale(50);
  img = Render(ruler);
  // 1 mm is now 1.89, rounded to x 2, and 2 mm is 3.78, rounded to x 4. Row 23 is the bottom row,
  // which every drawn tick reaches.
  EXPECT_EQ(At(img, 2, 23), clWhite);
  EXPECT_EQ(At(img, 4, 23), clBlack);
}

TEST(Shadow, FollowsItsControl) {
  vn::test::InitControls();
  TCustomControl top;
  top.SetBounds(0, 0, 200, 120);
  auto* panel = new TPanelEx(&top);
  panel->SetParent(&top);
  panel->SetBounds(20, 30, 100, 50);
  auto* shadow = new TShadow(&top);
  shadow->SetShadowWidth(2);
  shadow->SetParentControl(panel);
  EXPECT_EQ(shadow->Parent(), &top);
  // The panel spans 20 to 120 and 30 to 80; the shadow keeps its corner and reaches 2 further
  // right and down.
  EXPECT_EQ(shadow->BoundsRect(), (TRect{20, 30, 122, 82}));
  shadow->SendToBack();
  const QImage img = Render(top);
  EXPECT_EQ(At(img, 121, 81), clGray);
  // The visible shadow is shifted by its width and begins 2 rows below the panel's top, at y 32.
  // At y 31 the colour Render fills with is still there.
  EXPECT_EQ(At(img, 121, 31), TColor(0xFF00FF));
}

TEST(ExScrollBox, CentresOrKeepsTheEdge) {
  TExScrollBox box;
  box.SetBounds(0, 0, 300, 300);
  auto* site = new TCustomControl(&box);
  site->SetParent(&box);
  site->SetBounds(0, 0, 200, 100);
  int adjusted = 0;
  box.OnAdjustBaseControl = [&](TObject*) { ++adjusted; };
  box.SetBaseControl(site);
  // (300 - 200) / 2 = 50 across and (300 - 100) / 2 = 100 down. The spacer then starts at the
  // right edge of the control, 50 + 200 = 250.
  EXPECT_EQ(site->Left(), 50);
  EXPECT_EQ(site->Top(), 100);
  EXPECT_EQ(box.Spacer()->Left(), 250);
  box.SetBounds(0, 0, 210, 300);
  // Centring alone would give (210 - 200) / 2 = 5, which is less than the smallest margin of 10,
  // so the margin wins.
  EXPECT_EQ(site->Left(), 10);
  EXPECT_GE(adjusted, 2);
}

struct BarBench {
  // Declared before the bar, so it is destroyed after it; the bar holds only a raw pointer to the
  // pack.
  std::unique_ptr<TMatrixImagePack> Pack = std::make_unique<TMatrixImagePack>();
  TBitmapScrollBar Bar;
  int Changes = 0;
  BarBench() {
    vn::test::InitControls();
    // Nine 16 x 16 pictures: arrows, track tile, thumb ...
    auto sheet = vn::test::FilledBitmap(16 * 9, 16, clSilver);
    Pack->Image().SetGraphic(sheet.get());
    Pack->SetCountCol(9);
    Bar.SetImagePack(Pack.get());
    Bar.OnChange = [this](TObject*) { ++Changes; };
  }
};

TEST(BitmapScrollBar, ArrowsRepeatAfterTheDelayAndStayClamped) {
  BarBench b;
  TCustomControl top;
  top.SetBounds(0, 0, 16, 121);
  b.Bar.SetParent(&top);
  b.Bar.SetBounds(0, 0, 16, 121);
  top.DispatchMouseDown(mbLeft, TShiftState{ssLeft}, 8, 115, false);  // bottom arrow
  // The press itself makes the first step at once; only the repeats wait for the delay.
  EXPECT_EQ(b.Bar.Position(), 1);
  EXPECT_EQ(b.Bar.HotPart(), TBitmapScrollBar::bpBottomRight);
  for (int i = 0; i < 6; ++i) b.Bar.Tick();  // 300 ms of delay
  EXPECT_EQ(b.Bar.Position(), 1);
  // The seventh tick is the first one after the delay and brings the first repeat.
  b.Bar.Tick();
  EXPECT_EQ(b.Bar.Position(), 2);
  top.DispatchMouseUp(mbLeft, TShiftState{}, 8, 115);
  EXPECT_FALSE(b.Bar.Repeating());
  b.Bar.SetPosition(99);
  // Cleared because SetPosition above may count as a change as well.
  b.Changes = 0;
  top.DispatchMouseDown(mbLeft, TShiftState{ssLeft}, 8, 115, false);
  for (int i = 0; i < 20; ++i) b.Bar.Tick();
  EXPECT_EQ(b.Bar.Position(), 100);
  // The press goes from 99 to 100, and the 20 ticks then ask for more without moving. A step that
  // is held at the limit must not raise OnChange.
  EXPECT_EQ(b.Changes, 1);
  top.DispatchMouseUp(mbLeft, TShiftState{}, 8, 115);
  // The bar belongs to the bench, but top was declared later and is destroyed first, so the bar
  // has to leave it before that.
  b.Bar.SetParent(nullptr);
}

TEST(BitmapScrollBar, NoThumbWithoutRangeAndNoJumpWhenTheThumbFillsTheTrack) {
  BarBench b;
  b.Bar.SetMax(0);
  // With Max 0 there is no position to show, so the thumb has an empty rectangle.
  EXPECT_TRUE(IsRectEmpty(b.Bar.GetPartRect(TBitmapScrollBar::bpThumb)));
  b.Bar.SetMax(100);
  b.Bar.SetBounds(0, 0, 16, 48);  // arrows 16 + thumb 16 = the whole track
  TCustomControl top;
  top.SetBounds(0, 0, 16, 48);
  b.Bar.SetParent(&top);
  top.DispatchMouseDown(mbLeft, TShiftState{ssLeft}, 8, 20, false);  // on the thumb
  // The thumb has no room to travel here, so the drag of 10 pixels has zero pixels to be measured
  // against. The position must stay put rather than come from a division by zero.
  top.DispatchMouseMove(TShiftState{ssLeft}, 8, 30);
  EXPECT_EQ(b.Bar.Position(), 0);
  top.DispatchMouseUp(mbLeft, TShiftState{}, 8, 30);
  b.Bar.SetParent(nullptr);
}

// The reference panel of the list: a panel with a caption child.
struct ListBench {
  TCustomControl Form;
  TPanelEx* Reference;
  TPanelList* List;
  BarBench Bar;
  // w and h are the size of the list, pw and ph that of one panel; their ratios decide how many
  // panels fit on a line and how many lines are visible.
  ListBench(int w, int h, int pw, int ph, int count) {
    vn::test::InitControls();
    Reference = new TPanelEx(&Form);
    Reference->SetBounds(0, 0, pw, ph);
    Reference->Brush().SetColor(clYellow);
    auto* inner = new TPanelEx(&Form);
    inner->SetBounds(4, 4, 20, 10);
    inner->SetCaption("x");
    // The child belongs to Form but sits on the reference, so a clone has to reproduce it to look
    // the same.
    inner->SetParent(Reference);
    List = new TPanelList(&Form);
    List->SetParent(&Form);
    List->SetBounds(0, 0, w, h);
    List->SetPanelWidth(pw);
    List->SetPanelHeight(ph);
    List->SetScrollBar(&Bar.Bar);
    List->SetReferencePanel(Reference);
    List->SetCount(count);
  }
};

TEST(PanelList, LayoutScrollRangeAndClones) {
  ListBench b(320, 250, 320, 50, 12);
  EXPECT_EQ(b.List->PerLine(), 1);
  EXPECT_EQ(b.List->VisibleLines(), 5);
  EXPECT_EQ(b.List->Lines(), 12);
  // The range counts lines above the view: 12 lines less 5 visible gives 7. A page is one line
  // less than the view, 5 - 1 = 4, so one line stays in sight.
  EXPECT_EQ(b.Bar.Bar.Max(), 7);
  EXPECT_EQ(b.Bar.Bar.LargeChange(), 4);
  // Only as many clones exist as can be seen, not one for each of the 12 entries.
  ASSERT_EQ(b.List->CloneCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.List->Clones(i)->Top(), 50 * i);
  auto* clone = dynamic_cast<TPanelEx*>(b.List->Clones(0));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Brush().Color(), clYellow);
  ASSERT_EQ(clone->ControlCount(), 1);
  EXPECT_EQ(static_cast<TPanelEx*>(clone->Controls(0))->Caption(), "x");
  // The size constraints travel with the other published properties.
  b.Reference->Constraints()->SetMinHeight(40);
  // A change to the reference alone is not followed at once here; the new count makes the list set
  // its clones up again.
  b.List->SetCount(13);
  EXPECT_EQ(b.List->Clones(0)->Constraints()->MinHeight(), 40);
  // A control that is not a suitable scroll bar is refused with an exception. The form owns the
  // rejected control and frees it.
  EXPECT_THROW(b.List->SetScrollBar(new TCustomControl(&b.Form)), Exception);
}

TEST(PanelList, SpareSpaceIsSpreadAsGaps) {
  ListBench b(330, 50, 100, 50, 3);
  ASSERT_EQ(b.List->CloneCount(), 3);
  // 330 - 3 * 100 leaves 30 pixels for four gaps of 7.5. The left edges are 7.5, 115 and 222.5,
  // rounded to 8, 115 and 223, so rounding happens per panel and does not add up.
  EXPECT_EQ(b.List->Clones(0)->Left(), 8);
  EXPECT_EQ(b.List->Clones(1)->Left(), 115);
  EXPECT_EQ(b.List->Clones(2)->Left(), 223);
}

TEST(PanelList, SetupMustIgnoreTheReferenceToKeepItsChangesAndSelectionIsChecked) {
  ListBench b(320, 250, 320, 50, 12);
  bool ignore = false;
  // The handler colours the panel and then says whether the reference is to be ignored. If not,
  // the reference's properties are copied over the panel and the colour is lost.
  b.List->OnSetupPanel = [&](TObject*, TControl* target, int index, bool selected, bool& ignoreReference) {
    static_cast<TPanelEx*>(target)->Brush().SetColor(selected ? clRed : clAqua);
    (void)index;
    ignoreReference = ignore;
  };
  int selections = 0;
  b.List->OnSelectChanged = [&](TObject*) { ++selections; };
  b.List->SetSelectedIndex(1);
  EXPECT_EQ(static_cast<TPanelEx*>(b.List->Clones(1))->Brush().Color(), clYellow);  // replaced by the reference
  ignore = true;
  b.List->SetSelectedIndex(2);
  EXPECT_EQ(static_cast<TPanelEx*>(b.List->Clones(2))->Brush().Color(), clRed);
  // Twelve entries have the indices 0 to 11, so 12 is out of range and becomes -1, no selection.
  b.List->SetSelectedIndex(12);
  EXPECT_EQ(b.List->SelectedIndex(), -1);
  b.List->SetSelectedIndex(40);
  // The three changes are to 1, 2 and -1. Index 40 also becomes -1, which is already the
  // selection, so it raises no event.
  EXPECT_EQ(selections, 3);
  b.List->SetSelectedIndex(9);  // scrolled into view
  // Five lines are visible, so entry 9 comes in as the lowest one: 9 - 5 + 1 = 5.
  EXPECT_EQ(b.List->TopIndex(), 5);
  // KeyDown takes the key by reference, so it needs a variable and not the constant.
  uint16_t down = VK_DOWN;
  b.List->KeyDown(down, {});
  EXPECT_EQ(b.List->SelectedIndex(), 10);
}

}  // namespace

namespace {

TEST(ColorGridPopup, ChoosingAndClosingTellTheOwnerAndHide) {
  vn::test::InitControls();
  TfrmColorGrid popup;
  EXPECT_EQ(popup.ColGrid->Cells().size(), 41u);
  EXPECT_EQ(popup.ColGrid->BoundsRect(), (TRect{6, 8, 163, 113}));
  popup.SetUseTransparent(1);
  // The argument is a number and not a flag: it is kept in Mode, and 1 also switches the
  // transparent cell on.
  EXPECT_EQ(popup.Mode, 1);
  EXPECT_TRUE(popup.ColGrid->UseTransparent());
  popup.SelectColor(clRed, false);
  EXPECT_EQ(popup.GetColor(), clRed);
  popup.SelectColor(clRed, true);
  EXPECT_TRUE(popup.GetTransparent());
  int selected = 0, closed = 0;
  popup.OnColorSelected = [&](TObject* s) { selected += s == &popup; };
  popup.OnPopupClosed = [&](TObject* s) { closed += s == &popup; };
  popup.Show();
  // Calls the grid's event as a click would. The popup takes over the colour, tells its owner and
  // hides; OnPopupClosed is not raised, as the later count of 1 shows.
  popup.ColGrid->OnChangeColor(popup.ColGrid, clBlue, false);
  EXPECT_EQ(popup.GetColor(), clBlue);
  EXPECT_EQ(selected, 1);
  EXPECT_FALSE(popup.Visible());
  popup.Show();
  char escape = 27;
  // 27 is Escape. The handler is fetched and called directly, so no keyboard focus is needed.
  popup.OnKeyPress()(&popup, escape);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(popup.Visible());
  // Losing activation reports a close too, even though the popup is already hidden, so an owner
  // must be able to take the event more than once.
  popup.Deactivate();
  EXPECT_EQ(closed, 2);
}

}  // namespace
