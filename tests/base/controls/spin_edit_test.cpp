/*
 * Exercises a numeric edit field whose integer value is shown divided by a ratio, first as a bare
 * object and then inside a shown form with real key, mouse and clipboard input. Text, value, range
 * and ratio are set through the control, and the tests read back the text, the value and a beep
 * counter fed by OnBeep. Text typed or set may lie outside the range for a while; stepping and
 * leaving the field bring the limits in. The form tests need an active window and a known starting
 * focus, which their fixture arranges before the test body runs.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>
#include <QApplication>
#include <QClipboard>
#include <QToolButton>

#include "base/controls/spin_edit.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/widget_link.h"
#include "controls_fixture.h"
#include "support/widget_test.h"

namespace {

// Runs the control setup from a constructor, so that a fixture holding this as its first member
// has it done before its later members, the controls, are constructed.
struct QtReady {
  QtReady() { vn::test::InitControls(); }
};

// Fixture for the field without a form. Ready must stay above Edit, because members are
// initialised in the order of declaration.
struct Spin : ::testing::Test {
  QtReady Ready;
  TExSpinEdit Edit;
  int Beeps = 0, Changes = 0;
  void SetUp() override {
    Edit.OnBeep = [this] { ++Beeps; };
    Edit.SetOnChange([this](TObject*) { ++Changes; });
  }
  // KeyPress takes the character by reference and sets it to 0 when it refuses it, so a character
  // that is still nonzero afterwards was accepted.
  bool Typed(char c) {
    Edit.KeyPress(c);
    return c != 0;
  }
};

TEST_F(Spin, TenthsShowAsMillimetresAndRoundHalvesToEven) {
  Edit.SetValueRatio(10);
  Edit.SetValue(155);
  EXPECT_EQ(Edit.Text(), "15.5");
  Edit.SetValue(150);
  EXPECT_EQ(Edit.Text(), "15");
  // With ratio 10, "0.25" gives 2.5 and goes to the even 2, while "0.75" gives 7.5 and goes to the
  // even 8. Text that is no number, or too large for an integer such as "1e20", reads as 0.
  for (auto [text, value] : {std::pair{"0.25", 2}, {"0.75", 8}, {"1e20", 0}, {"", 0}, {"abc", 0}, {"INF", 0}}) {
    Edit.SetText(text);
    EXPECT_EQ(Edit.Value(), value) << text;
  }
  EXPECT_TRUE(IsSpinEditValueInvalid(&Edit));  // "INF"
  Edit.SetValueRatio(0);                       // nothing to divide by: shown as ratio 1
  Edit.SetValue(7);
  EXPECT_EQ(Edit.Text(), "7");
  Edit.SetValueRatio(1);
  // Eight digits must come out in full; a general format with six significant digits would switch
  // to an exponent here.
  Edit.SetValue(99999900);
  EXPECT_EQ(Edit.Text(), "99999900");
}

TEST_F(Spin, CharactersAllowedByTheRangeAndRatio) {
  struct Case {
    int Min, Max, Ratio;
    char Ch;
    bool Ok;
  };
  // A range of 0..0 means no limits, so both signs pass. Otherwise '-' needs room below zero, and
  // '+' is refused for -5..0, where nothing lies above it. The point is accepted at ratio 10 and
  // refused at ratio 1, where the value has no fraction to type.
  for (const Case& c : {Case{0, 0, 1, '-', true},
                        {0, 0, 1, '+', true},
                        {1, 100, 1, '-', false},
                        {1, 100, 1, '+', true},
                        {-5, 0, 1, '+', false},
                        {0, 0, 1, '.', false},
                        {0, 0, 10, '.', true},
                        {0, 0, 1, 'a', false},
                        {0, 0, 1, '\r', false},
                        {0, 0, 1, '\b', true},
                        {0, 0, 1, '7', true}}) {
    Edit.SetMinValue(c.Min);
    Edit.SetMaxValue(c.Max);
    Edit.SetValueRatio(c.Ratio);
    EXPECT_EQ(Edit.IsValidChar(c.Ch), c.Ok) << c.Min << ".." << c.Max << " '" << c.Ch << "'";
  }
  // The beeps are compared with the count at this point, so whatever the loop above did to the
  // counter does not matter.
  const int before = Beeps;
  char refused = 'x';
  Edit.KeyPress(refused);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(Beeps, before + 1);
}

TEST_F(Spin, RangeClampsSteppingAndLeaving) {
  Edit.SetMinValue(1);
  Edit.SetMaxValue(100);
  Edit.SetValue(100);
  Edit.UpClick();
  EXPECT_EQ(Edit.Value(), 100);
  // Setting the text bypasses the limits: 150 stays in the field and is reported as invalid until
  // DoExit pulls it back to the maximum, 100.
  Edit.SetText("150");
  EXPECT_TRUE(IsSpinEditValueInvalid(&Edit));
  Edit.DoExit();
  EXPECT_EQ(Edit.Text(), "100");
  Edit.SetText("50");
  Edit.DoExit();
  EXPECT_EQ(Edit.Text(), "50");  // inside the range: left as typed
  // Setting both bounds to 0 switches the range off, which leaves the integer limit as the one
  // thing that can stop the step.
  Edit.SetMinValue(0);
  Edit.SetMaxValue(0);
  Edit.SetValue(2147483647);
  Edit.UpClick();  // no wrap past the integer range
  EXPECT_EQ(Edit.Value(), 2147483647);
}

TEST_F(Spin, ReadOnlyOnlyBeepsAndADisabledEditorStillSteps) {
  Edit.SetReadOnly(true);
  Edit.UpClick();
  EXPECT_EQ(Edit.Value(), 0);
  EXPECT_EQ(Beeps, 1);
  Edit.SetReadOnly(false);
  // Disabling the editor blocks typing, Backspace included, as well as cut and paste, but not the
  // step: the value goes from 0 to -1. Read-only, above, blocks the step too and beeps.
  Edit.SetEditorEnabled(false);
  EXPECT_FALSE(Typed('5'));
  EXPECT_FALSE(Typed('\b'));
  EXPECT_FALSE(Edit.CanCutOrPaste());
  Edit.DownClick();
  EXPECT_EQ(Edit.Value(), -1);
}

// Form data set properties in their published order, so that order is part of the control's
// contract. Moving a property in the list can change what a stored form shows.
TEST_F(Spin, FormDataApplyTheValueBeforeItsRatioAndFormat) {
  const std::vector<TPropInfo>& props = TExSpinEdit::StaticClass().Properties();
  // Finds a property's position by name. A missing name records a failure and yields -1.
  auto at = [&](const char* name) {
    for (size_t i = 0; i < props.size(); ++i)
      if (props[i].Name == name) return int(i);
    ADD_FAILURE() << name << " is not published";
    return -1;
  };
  for (const char* before : {"Height", "MinValue", "MaxValue"}) EXPECT_LT(at(before), at("Value")) << before;
  EXPECT_LT(at("Value"), at("ValueRatio"));
  EXPECT_LT(at("ValueRatio"), at("DisplayFormat"));
  EXPECT_FALSE(props[at("Text")].IsStored(Edit)) << "the value is what form data keep";
  // Stored state applied in the published order: the value meets ratio 1 and the bounds.
  const std::pair<const char*, int64_t> stored[] = {{"MinValue", 1},
                                                    {"MaxValue", 50},
                                                    {"Value", 155},
                                                    {"ValueRatio", 10}};
  // The property list is the outer loop, so the published order decides when a value is applied,
  // not the order of the stored table. 155 meets the maximum first and becomes 50 at ratio 1; the
  // ratio of 10 that follows leaves the text at "50" instead of turning it into "5".
  for (const TPropInfo& p : props)
    for (auto [name, v] : stored)
      if (p.Name == name) p.SetOrd(Edit, v);
  // The format is a string property, so it goes through SetStr apart from the ordinals, and last,
  // as in the published order.
  props[at("DisplayFormat")].SetStr(Edit, "%g");
  EXPECT_EQ(Edit.Text(), "50");
}

TEST_F(Spin, TheFieldOnScreenFiltersKeysAndSteps) {
  Edit.SetName("speWidth");
  Edit.SetMinValue(1);
  Edit.SetMaxValue(100);
  Edit.SetBounds(0, 0, 80, 22);
  QWidget* w = Edit.Handle();
  EXPECT_EQ(w->objectName(), "speWidth");
  w->show();
  EXPECT_EQ(w->size(), QSize(80, 22));  // a dialog's field height holds both arrows
  QLineEdit* box = Edit.EditWidget();
  const QFont formFace = vn::vcl::ToQFont(TFont());
  EXPECT_EQ(box->font().family(), formFace.family());
  EXPECT_EQ(box->font().pixelSize(), formFace.pixelSize());
  box->setFocus();
  box->selectAll();
  // The selection is replaced by what is typed. '-' is refused because the minimum is 1, and 'x'
  // because it is no digit, which leaves "42" and two beeps.
  QTest::keyClicks(box, "4-2x");
  EXPECT_EQ(Edit.Text(), "42");
  EXPECT_EQ(Beeps, 2);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->text(), "43");
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->text(), "42") << "one step a key";
  // Typing is not held to the maximum of 100: two zeros after "42" make "4200", and the field
  // keeps it.
  QTest::keyClicks(box, "00");
  EXPECT_EQ(Edit.Text(), "4200");
  // Home puts the caret before the 4, so Delete removes that digit and "200" remains.
  QTest::keyClick(box, Qt::Key_Home);
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(Edit.Text(), "200") << "Delete deletes without a beep";
  EXPECT_EQ(Beeps, 2);
}

// A window of fields: a plain edit, the spin edit on a panel, another edit.
struct SpinOnForm : ::testing::Test {
  QtReady Ready;
  // Declared ahead of the controls, because their initialisers pass its address.
  TForm Form;
  TPanel* Panel = new TPanel(&Form);
  TEdit* Before = new TEdit(&Form);
  TExSpinEdit* Field = new TExSpinEdit(&Form);
  TEdit* After = new TEdit(&Form);
  int Beeps = 0;
  void SetUp() override {
    Form.SetClientSize(300, 120);
    Panel->SetParent(&Form);
    Panel->SetBounds(0, 0, 300, 120);
    Before->SetParent(Panel);
    Before->SetBounds(8, 8, 80, 24);
    Field->SetName("speCount");
    Field->SetParent(Panel);
    Field->SetBounds(100, 8, 80, 24);
    // The bounds do not rewrite the text already there: the field still holds "0" when a test
    // first enters it, although the minimum is 1.
    Field->SetMinValue(1);
    Field->SetMaxValue(100);
    Field->OnBeep = [this] { ++Beeps; };
    After->SetParent(Panel);
    After->SetBounds(200, 8, 80, 24);
    Form.Show();
    QWidget* window = Form.Handle()->window();
    window->activateWindow();
    // Qt gives keyboard focus to a widget only in an active window, so without this wait the focus
    // checks in the tests could not hold. The assertion ends the setup if the window never becomes
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Before->SetFocus();
    vn::test::Settle();
  }
  // Looks an arrow up by its object name inside the button's widget. The result is null if no
  // child has that name, so a test checks it before the first click.
  QToolButton* Arrow(const char* name) const { return Field->Button()->Handle()->findChild<QToolButton*>(name); }
};

TEST_F(SpinOnForm, TabReachesTheFieldAndLeavingClampsIt) {
  ASSERT_EQ(QApplication::focusWidget(), Before->EditWidget());
  QTest::keyClick(Before->EditWidget(), Qt::Key_Tab);
  vn::test::Settle();
  EXPECT_TRUE(Field->Focused());
  EXPECT_EQ(QApplication::focusWidget(), Field->EditWidget());
  EXPECT_EQ(Field->SelText(), "0") << "entered by the keyboard: all selected";
  // The selected "0" is replaced by "150", which is above the maximum and stays while the field
  // has the focus. The Tab that follows leaves the field, and that is when it becomes "100".
  QTest::keyClicks(Field->EditWidget(), "150");
  EXPECT_EQ(Field->Text(), "150") << "inside the field the text stays as typed";
  QTest::keyClick(Field->EditWidget(), Qt::Key_Tab);
  vn::test::Settle();
  EXPECT_TRUE(After->Focused()) << "the button is no Tab stop";
  EXPECT_EQ(Field->Text(), "100");
}

TEST_F(SpinOnForm, TheButtonStepsAndHandsTheFocusToTheField) {
  Field->SetValue(5);
  QToolButton* up = Arrow("Up");
  ASSERT_NE(up, nullptr);
  // The pair sits at the right edge over the whole height; the text stops before it.
  EXPECT_EQ(Field->Button()->BoundsRect(), Rect(80 - 15, 0, 80, 24));
  // The field is 80 wide and the pair 15, so the arrow starts at x = 65. The text margin has the
  // same 15, which keeps long text from running under the arrows.
  EXPECT_EQ(up->mapTo(Field->EditWidget(), QPoint(0, 0)), QPoint(65, 0));
  EXPECT_EQ(Field->EditWidget()->textMargins().right(), 15);
  // From 5 the click steps to 6, two clicks on the other arrow give 4, and the Up key brings back
  // 5. The focus must be in the edit widget after a click, or the keys that follow would go
  // elsewhere.
  QTest::mouseClick(up, Qt::LeftButton);
  vn::test::Settle();
  EXPECT_EQ(Field->Value(), 6);
  EXPECT_TRUE(Field->Focused());
  EXPECT_EQ(QApplication::focusWidget(), Field->EditWidget());
  QTest::mouseClick(Arrow("Down"), Qt::LeftButton);
  QTest::mouseClick(Arrow("Down"), Qt::LeftButton);
  EXPECT_EQ(Field->Value(), 4);
  EXPECT_EQ(QApplication::focusWidget(), Field->EditWidget());
  QTest::keyClick(Field->EditWidget(), Qt::Key_Up);
  EXPECT_EQ(Field->Value(), 5) << "one step a key, on a form too";
  // The value stays at 5 and the refused step gives the first beep of this test, so the count is
  // exactly 1.
  Field->SetReadOnly(true);
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(Field->Value(), 5);
  EXPECT_EQ(Beeps, 1);
}

TEST_F(SpinOnForm, EnabledFontAndVisibilityComeThroughTheWindow) {
  Field->SetEnabled(false);
  EXPECT_FALSE(Field->EditWidget()->isEnabled());
  EXPECT_FALSE(Field->Button()->Enabled());
  EXPECT_FALSE(Arrow("Up")->isEnabled());
  Field->SetEnabled(true);
  EXPECT_TRUE(Arrow("Up")->isEnabled());

  // A negative height gives the character size, so -20 becomes 20 pixels in the Qt font. The field
  // takes it from the panel through ParentFont and needs at least 20 + 20 / 4 = 25, one more than
  // the 24 it was given.
  Panel->Font()->SetHeight(-20);
  EXPECT_TRUE(Field->ParentFont());
  EXPECT_EQ(Field->Font()->Height(), -20);
  EXPECT_EQ(Field->EditWidget()->font().pixelSize(), 20);
  EXPECT_GE(Field->Height(), 20 + 20 / 4) << "grown to show the larger text";
  EXPECT_EQ(Field->Height(), Field->MinHeight());
  EXPECT_EQ(Field->Button()->Height(), Field->Height());

  // Hiding the panel hides its descendants too, so the field can no longer take the focus although
  // its own visibility was not touched.
  Panel->SetVisible(false);
  EXPECT_FALSE(Field->EditWidget()->isVisible());
  EXPECT_FALSE(Arrow("Up")->isVisible());
  EXPECT_FALSE(Field->CanFocus());
}

TEST_F(SpinOnForm, ADisabledEditorKeepsTheClipboardOut) {
  QApplication::clipboard()->setText("77");
  Field->SetFocus();
  vn::test::Settle();
  QLineEdit* box = Field->EditWidget();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  // Shows that the shortcut and the clipboard work while editing is allowed; otherwise the
  // unchanged text further down would prove nothing.
  ASSERT_EQ(Field->Text(), "77") << "an editor that may edit pastes";
  Field->SetValue(12);
  Field->SetEditorEnabled(false);
  box->selectAll();
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClick(box, Qt::Key_Backspace);
  // The call goes through the base class type, so the block has to hold for code that knows the
  // field only as a plain edit.
  static_cast<TCustomEdit*>(Field)->PasteFromClipboard();
  EXPECT_EQ(Field->Text(), "12");
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(Field->Text(), "13") << "the arrows still step";
  // The paste still yields "77", so the earlier Ctrl+X did not replace the clipboard with the
  // selected "12" either.
  Field->SetEditorEnabled(true);
  box->selectAll();
  static_cast<TCustomEdit*>(Field)->PasteFromClipboard();
  EXPECT_EQ(Field->Text(), "77");
}

}  // namespace
