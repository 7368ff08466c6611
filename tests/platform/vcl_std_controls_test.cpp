// The standard controls driven as a user drives them: the VCL's rules for
// which changes fire events, Shift-JIS byte counts, owner drawing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/control_state.h"
#include "platform/vcl/widget_link.h"
#include "support/widget_test.h"

namespace {

// Gives each test its own form, already shown, so that controls have live Qt widgets to click,
// type into and grab.
class StdControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::test::EnsureApp();
    form = std::make_unique<TForm>();
    form->SetClientSize(400, 300);
    form->Show();
  }
  // Makes a control owned by the form and parented to it, so tests hold plain pointers and delete
  // nothing. Call sites pass Bounds(left, top, width, height), not the corners that Rect takes.
  template <class T>
  T* Make(TRect bounds) {
    auto* c = new T(form.get());
    c->SetParent(form.get());
    c->SetBoundsRect(bounds);
    return c;
  }
  std::unique_ptr<TForm> form;
};

TEST_F(StdControlsTest, CheckedFiresOnClickOnlyOnAChange) {
  auto* check = Make<TCheckBox>(Bounds(10, 10, 100, 20));
  int clicks = 0;
  check->SetOnClick([&](TObject*) { ++clicks; });
  check->SetChecked(true);
  check->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  // The click lands on the box itself and turns it off again, which is a change and so the second
  // OnClick.
  QTest::mouseClick(check->Handle(), Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(clicks, 2);
  // Grayed comes between when allowed.
  check->SetAllowGrayed(true);
  // The box is unchecked here, so one Toggle stops at cbGrayed, and the Qt box has to show the
  // same third state.
  check->Toggle();
  EXPECT_EQ(check->State(), cbGrayed);
  EXPECT_EQ(qobject_cast<QCheckBox*>(check->Handle())->checkState(), Qt::PartiallyChecked);

  auto* a = Make<TRadioButton>(Bounds(10, 40, 100, 20));
  auto* b = Make<TRadioButton>(Bounds(10, 60, 100, 20));
  std::string log;
  a->SetOnClick([&](TObject*) { log += "a"; });
  b->SetOnClick([&](TObject*) { log += "b"; });
  a->SetChecked(true);
  b->SetChecked(true);  // a goes off without a click
  // a already went off when b came on, so this changes nothing and the log stays "ab".
  a->SetChecked(false);
  EXPECT_EQ(log, "ab");
  EXPECT_FALSE(a->Checked());
  QTest::mouseClick(a->Handle(), Qt::LeftButton, {}, QPoint(8, 10));
  QTest::mouseClick(a->Handle(), Qt::LeftButton, {}, QPoint(8, 10));  // already on: nothing
  EXPECT_EQ(log, "aba");
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
  // The Qt button must follow as well: b was switched off by its neighbour, not by a click of its
  // own.
  EXPECT_FALSE(qobject_cast<QRadioButton*>(b->Handle())->isChecked());
}

TEST_F(StdControlsTest, RadioGroupPlacesItsButtonsInColumns) {
  auto* group = Make<TRadioGroup>(Bounds(10, 10, 210, 90));
  group->SetColumns(2);
  for (const char* s : {"a", "b", "c"}) group->Items()->Add(s);
  ASSERT_EQ(group->ButtonCount(), 3);
  // Two per column: the third opens the second column.
  EXPECT_EQ(group->Buttons(2)->Left(), group->Buttons(0)->Left() + (210 - 10) / 2);
  // The second column starts (210 - 10) / 2 = 100 pixels to the right of the first, at the same
  // top.
  EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
  EXPECT_GT(group->Buttons(1)->Top(), group->Buttons(0)->Top());
  int clicks = 0;
  group->SetOnClick([&](TObject*) { ++clicks; });
  // Choosing a line in code fires OnClick here, unlike the list box further down, where
  // SetItemIndex is silent.
  group->SetItemIndex(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  QTest::mouseClick(group->Buttons(2)->Handle(), Qt::LeftButton, {}, QPoint(8, group->Buttons(2)->Height() / 2));
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  group->Items()->Delete(2);
  EXPECT_EQ(group->ButtonCount(), 2);
  EXPECT_EQ(group->ItemIndex(), -1);
}

TEST_F(StdControlsTest, EditCountsBytesAndKeepsItsModes) {
  auto* edit = Make<TEdit>(Bounds(10, 10, 150, 24));
  int changes = 0;
  edit->SetOnChange([&](TObject*) { ++changes; });
  edit->SetText("あいう"_sj);
  EXPECT_EQ(changes, 1);  // the program's change counts too
  QLineEdit* line = edit->EditWidget();
  // Qt counts characters while the control counts Shift-JIS bytes. Each of these kana takes two
  // bytes, so one character selected at position 1 reads as start 2, length 2.
  line->setSelection(1, 1);
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 2);
  EXPECT_EQ(edit->SelText(), "い"_sj);
  // The same conversion the other way: byte 4 is the end of the second kana, so Qt's cursor stands
  // at character 2.
  edit->SetSelStart(4);
  EXPECT_EQ(line->cursorPosition(), 2);
  edit->SetReadOnly(true);
  edit->SetFocus();
  // Typed through the widget, as a user would, since read-only has to stop the keyboard; SetText
  // is the program's own way in.
  vn::test::TypeText(line, "x");
  EXPECT_EQ(edit->Text(), "あいう"_sj);
  edit->SetPasswordChar('*');
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  edit->SetImeMode(imClose);
  EXPECT_FALSE(line->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(StdControlsTest, ComboBoxReportsOnlyTheUsersChanges) {
  auto* combo = Make<TComboBox>(Bounds(10, 10, 150, 24));
  for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
  std::string log;
  combo->SetOnChange([&](TObject*) { log += "c"; });
  combo->SetOnSelect([&](TObject*) { log += "s"; });
  // Choosing a line in code fills in the text but fires neither event.
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "two");
  EXPECT_EQ(log, "");
  combo->SetFocus();
  vn::test::TypeText(combo->ComboWidget()->lineEdit(), "x");
  EXPECT_EQ(log, "c");
  EXPECT_EQ(combo->ItemIndex(), -1);  // the text names no line now
  // Qt emits activated when the user picks a line, so emitting it plays that pick. It adds "cs" to
  // the "c" from typing: OnChange comes before OnSelect.
  emit combo->ComboWidget()->activated(2);
  EXPECT_EQ(log, "ccs");
  combo->SetDropDownCount(3);
  EXPECT_EQ(combo->ComboWidget()->maxVisibleItems(), 3);
  // A drop-down list shows only its lines.
  combo->SetStyle(csDropDownList);
  // In this style the text can't be free, so SetText looks for a line that reads the same and
  // chooses it; with no match the choice is cleared to -1.
  combo->SetText("one");
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->SetText("none of them");
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(StdControlsTest, OwnerDrawnComboAndListPaintThroughTheirEvents) {
  auto* combo = Make<TComboBox>(Bounds(10, 10, 150, 24));
  combo->SetStyle(csOwnerDrawFixed);
  combo->Items()->Add("red");
  combo->Items()->Add("blue");
  // Keeps the line index of each draw call and whether it was for the closed face, which
  // odComboBoxEdit marks, as opposed to a line of the open list.
  std::vector<std::pair<int, bool>> drawn;
  combo->SetOnDrawItem([&](TWinControl* c, int index, const TRect& r, TOwnerDrawState state) {
    drawn.emplace_back(index, state.Contains(odComboBoxEdit));
    TCanvas* canvas = static_cast<TControl*>(c)->Canvas();
    canvas->Brush().SetColor(index == 0 ? clRed : clBlue);
    canvas->FillRect(r);
  });
  combo->SetItemIndex(0);
  const QImage face = vn::test::Grab(combo->Handle());
  // back() on an empty vector is undefined, so the test stops here if the handler was never
  // called.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back(), std::make_pair(0, true));
  // The closed face shows the chosen line as the handler drew it.
  EXPECT_EQ(face.pixelColor(20, 12), QColor(255, 0, 0));

  auto* list = Make<TListBox>(Bounds(10, 40, 150, 80));
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(20);
  list->Items()->Add("a");
  list->Items()->Add("b");
  int measured = 0;
  list->SetOnDrawItem([&](TWinControl*, int index, const TRect& r, TOwnerDrawState state) {
    measured = r.Height();
    list->Canvas()->Brush().SetColor(state.Contains(odSelected) ? clLime : (index ? clBlue : clRed));
    list->Canvas()->FillRect(r);
  });
  list->SetItemIndex(1);
  const QImage shot = vn::test::Grab(list->Handle());
  EXPECT_EQ(measured, 20);
  // ItemRect is used as coordinates in the grabbed image of the list's own widget; five pixels in
  // from the corner keeps the sample clear of the row's edges.
  const TRect second = list->ItemRect(1);
  EXPECT_EQ(shot.pixelColor(second.Left + 5, second.Top + 5), QColor(0, 255, 0));
  const TRect first = list->ItemRect(0);
  EXPECT_EQ(shot.pixelColor(first.Left + 5, first.Top + 5), QColor(255, 0, 0));
}

TEST_F(StdControlsTest, ListBoxClicksComeFromTheUserOnly) {
  auto* list = Make<TListBox>(Bounds(10, 10, 150, 100));
  for (const char* s : {"c", "a", "b"}) list->Items()->Add(s);
  int clicks = 0, doubles = 0;
  list->SetOnClick([&](TObject*) { ++clicks; });
  list->SetOnDblClick([&](TObject*) { ++doubles; });
  // Set in code, the choice moves without an OnClick; the first click counted has to be the
  // mouse's.
  list->SetItemIndex(2);
  EXPECT_EQ(clicks, 0);
  QWidget* vp = list->ListWidget()->viewport();
  const TRect r = list->ItemRect(0);
  // Qt's list takes the mouse on its viewport, while ItemRect is relative to the control's outer
  // widget, so the point is mapped before clicking.
  const QPoint at = vp->mapFrom(list->Handle(), QPoint(r.Left + 5, r.Top + 3));
  QTest::mouseClick(vp, Qt::LeftButton, {}, at);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(clicks, 1);
  QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
  EXPECT_EQ(doubles, 1);
  // Sorted keeps the chosen line chosen.
  list->SetSorted(true);
  EXPECT_EQ(list->Items()->Strings(0), "a");
  EXPECT_EQ(list->Items()->Strings(list->ItemIndex()), "c");

  auto* checks = Make<TCheckListBox>(Bounds(170, 10, 150, 100));
  checks->Items()->Add("x");
  checks->Items()->Add("y");
  int userChecks = 0;
  checks->SetOnClickCheck([&](TObject*) { ++userChecks; });
  // SetChecked changes the box without OnClickCheck. A change made on the Qt item, as below, does
  // fire it, so the control has to tell its own writes from the user's.
  checks->SetChecked(1, true);
  EXPECT_TRUE(checks->Checked(1));
  EXPECT_EQ(userChecks, 0);
  checks->ListWidget()->item(0)->setCheckState(Qt::Checked);  // as a click on the box does
  EXPECT_EQ(userChecks, 1);
  EXPECT_TRUE(checks->Checked(0));
}

TEST_F(StdControlsTest, MemoLinesFollowTheText) {
  auto* memo = Make<TMemo>(Bounds(10, 10, 200, 100));
  memo->Lines()->Add("first");
  memo->Lines()->Add("二行目"_sj);
  // Text has line breaks between the lines but none after the last, while Lines()->Text() ends
  // each line with one, as the check after SetStrings shows.
  EXPECT_EQ(memo->Text(), "first\r\n"_sj + "二行目"_sj);
  EXPECT_EQ(memo->Lines()->Count(), 2);
  memo->Lines()->SetStrings(0, "1st");
  EXPECT_EQ(memo->Lines()->Text(), "1st\r\n"_sj + "二行目\r\n"_sj);
  // Return stays in the memo instead of pressing a default button.
  auto* ok = Make<TButton>(Bounds(220, 10, 70, 25));
  ok->SetDefault(true);
  int pressed = 0;
  ok->SetOnClick([&](TObject*) { ++pressed; });
  // Return must reach the memo first: it adds a line, taking the count from 2 to 3, and the
  // default button stays unpressed.
  memo->SetFocus();
  QTest::keyClick(memo->Handle(), Qt::Key_Return);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(memo->Lines()->Count(), 3);
  // Without WantReturns the same key passes on to the form, which presses its default button.
  memo->SetWantReturns(false);
  QTest::keyClick(memo->Handle(), Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
}

TEST_F(StdControlsTest, SpeedButtonGroupsAndAllowAllUp) {
  std::vector<TSpeedButton*> group;
  for (int i = 0; i < 3; ++i) {
    auto* b = Make<TSpeedButton>(Bounds(10 + i * 25, 10, 23, 22));
    b->SetGroupIndex(1);
    group.push_back(b);
  }
  auto* lone = Make<TSpeedButton>(Bounds(100, 10, 23, 22));
  // Speed buttons have no widget of their own; the form's client widget gets the mouse, so clicks
  // are sent there at the button's place on the form.
  QWidget* host = form->ClientWidget();
  auto click = [&](TSpeedButton* b) {
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(b->Left() + 5, b->Top() + 5));
  };
  int clicks = 0;
  // The handler sits on group[1] alone, so clicks on its neighbours or being released by them must
  // not raise the count.
  group[1]->SetOnClick([&](TObject*) { ++clicks; });
  click(group[1]);
  EXPECT_TRUE(group[1]->Down());
  click(group[1]);
  EXPECT_TRUE(group[1]->Down());  // without AllowAllUp it stays down
  // The second click changed nothing, as the button was already down, yet it still fires OnClick.
  EXPECT_EQ(clicks, 2);
  click(group[2]);
  EXPECT_TRUE(group[2]->Down());
  EXPECT_FALSE(group[1]->Down());
  group[0]->SetAllowAllUp(true);  // the whole group takes it
  EXPECT_TRUE(group[2]->AllowAllUp());
  // With AllowAllUp, clicking the button that is down releases it and leaves the whole group up.
  click(group[2]);
  EXPECT_FALSE(group[2]->Down());
  // Without a group a button never stays down; set in code nothing is clicked.
  click(lone);
  lone->SetDown(true);
  EXPECT_FALSE(lone->Down());
  group[0]->SetDown(true);
  EXPECT_EQ(clicks, 2);
}

TEST_F(StdControlsTest, BitBtnKindsGiveTheirCaptionResultAndGlyph) {
  // Supplies a picture for bkOK alone: 36 by 18 pixels holding two glyphs side by side, so each is
  // 18 by 18, the icon size expected below. Returning false leaves the other kinds without one.
  vn::vcl::SetBitBtnGlyphProvider([](TBitBtnKind kind, TBitmap& glyph, int& n) {
    if (kind != bkOK) return false;
    glyph.SetSize(36, 18);
    n = 2;
    return true;
  });
  auto* ok = Make<TBitBtn>(Bounds(10, 10, 90, 26));
  ok->SetKind(bkOK);
  auto* cancel = Make<TBitBtn>(Bounds(110, 10, 90, 26));
  cancel->SetKind(bkCancel);
  // The provider is global, so it is taken out before any check can fail. The glyph is still there
  // afterwards, because the button took it when its kind was set.
  vn::vcl::SetBitBtnGlyphProvider(nullptr);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(ok->NumGlyphs(), 2);
  EXPECT_EQ(ok->PushButton()->iconSize(), QSize(18, 18));
  EXPECT_EQ(cancel->Caption(), "ｷｬﾝｾﾙ"_sj);
  EXPECT_TRUE(cancel->Cancel());
  EXPECT_TRUE(cancel->PushButton()->icon().isNull());
  // bkClose closes its form.
  auto* close = Make<TBitBtn>(Bounds(210, 10, 90, 26));
  close->SetKind(bkClose);
  // Click in code goes the same way as a user's click, so the form is closed by it.
  close->Click();
  EXPECT_FALSE(form->Visible());
}

TEST_F(StdControlsTest, RangesReachEveryPositionAndReportChanges) {
  auto* bar = Make<TScrollBar>(Bounds(10, 10, 150, 17));
  bar->SetMin(0);
  bar->SetMax(10);
  // A native Windows scroll bar with this page would stop at 10 - 6 + 1 = 5, which is why the test
  // goes on to ask for 10.
  bar->SetPageSize(6);
  int changes = 0;
  bar->SetOnChange([&](TObject*) { ++changes; });
  bar->SetPosition(10);  // the last row is reachable, page size or not
  EXPECT_EQ(bar->Position(), 10);
  EXPECT_EQ(changes, 1);
  std::vector<TScrollCode> codes;
  bar->SetOnScroll([&](TObject*, TScrollCode code, int& pos) {
    codes.push_back(code);
    pos = 4;  // the handler decides where it goes
  });
  // Triggers the action behind a click on the bar's track. It must arrive as a single scPageUp,
  // and the position the handler writes into pos is the one that counts.
  bar->ScrollWidget()->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(codes, std::vector<TScrollCode>{scPageUp});
  EXPECT_EQ(bar->Position(), 4);

  auto* track = Make<TTrackBar>(Bounds(10, 40, 150, 30));
  int trackChanges = 0;
  track->SetOnChange([&](TObject*) { ++trackChanges; });
  track->SetMax(20);
  track->SetPosition(15);
  // The handler was set before SetMax, so the count of 1 shows that neither the new range nor the
  // repeated position fires OnChange.
  track->SetPosition(15);
  EXPECT_EQ(trackChanges, 1);
  track->SetFocus();
  QTest::keyClick(track->Handle(), Qt::Key_Right);
  EXPECT_EQ(track->Position(), 16);

  auto* progress = Make<TProgressBar>(Bounds(10, 80, 150, 16));
  progress->SetMax(30);
  progress->SetStep(10);
  progress->StepIt();
  progress->StepIt();
  // Two steps of 10 and a jump of 50 would make 70; the position stops at the maximum of 30.
  progress->StepBy(50);
  EXPECT_EQ(progress->Position(), 30);
}

TEST_F(StdControlsTest, ScrollBoxShowsItsBarsAndScrollsWithTheWheel) {
  auto* box = Make<TScrollBox>(Bounds(10, 10, 150, 100));
  // The form owns the panel, but its parent is the box, so the box scrolls it. At 300 by 400 in a
  // box of 150 by 100 it needs both bars.
  auto* big = new TPanel(form.get());
  big->SetParent(box);
  big->SetBounds(0, 0, 300, 400);
  big->SetColor(clWhite);
  box->UpdateScrollBars();
  auto* vbar = box->Handle()->findChild<QScrollBar*>(QStringLiteral("vnVertScrollBar"));
  ASSERT_NE(vbar, nullptr);
  EXPECT_TRUE(vbar->isVisibleTo(box->Handle()));
  // The client area leaves room for both bars.
  EXPECT_EQ(box->ClientWidth(), 150 - vn::vcl::ScrollBarExtent());
  // At this maximum the panel's lower edge meets the lower edge of the client area, so nothing
  // past it can be scrolled into view.
  EXPECT_EQ(vbar->maximum(), 400 - box->ClientHeight());
  // Where the bars meet, the box's face, not the child scrolled under it.
  vn::test::Settle();
  const QImage shot = vn::test::Grab(box->Handle());
  // The grab is in device pixels while the control's sizes are logical, so at a ratio of 2 the
  // point is doubled.
  const int r = shot.devicePixelRatio() > 1.5 ? 2 : 1;
  EXPECT_EQ(shot.pixelColor((box->ClientWidth() + 3) * r, (box->ClientHeight() + 3) * r),
            vn::vcl::ToQColor(clBtnFace));
  // An angle of -120 is one notch towards the user. It scrolls down by three increments, and the
  // child's Top becomes minus the position.
  QWheelEvent wheel(QPointF(20, 20), box->Handle()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(box->Handle(), &wheel);
  EXPECT_EQ(box->VertScrollBar()->Position(), 3 * box->VertScrollBar()->Increment());
  EXPECT_EQ(big->Top(), -box->VertScrollBar()->Position());
  EXPECT_EQ(vbar->value(), box->VertScrollBar()->Position());
  vbar->setValue(0);  // the bar moves the children back
  EXPECT_EQ(big->Top(), 0);
}

}  // namespace
