#include <gtest/gtest.h>

#include <QLineEdit>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>

#include "base/controls/spin_edit.h"
#include "platform/vcl/widget_link.h"
#include "controls_fixture.h"

namespace {

struct Spin : ::testing::Test {
  TExSpinEdit Edit;
  int Beeps = 0, Changes = 0;
  void SetUp() override {
    Edit.OnBeep = [this] { ++Beeps; };
    Edit.OnChange = [this](TObject*) { ++Changes; };
  }
  bool Typed(char c) { return Edit.KeyPress(c); }
};

TEST_F(Spin, TenthsShowAsMillimetresAndRoundHalvesToEven) {
  Edit.SetValueRatio(10);
  Edit.SetValue(155);
  EXPECT_EQ(Edit.Text(), "15.5");
  Edit.SetValue(150);
  EXPECT_EQ(Edit.Text(), "15");
  for (auto [text, value] : {std::pair{"0.25", 2}, {"0.75", 8}, {"1e20", 0}, {"", 0}, {"abc", 0}, {"INF", 0}}) {
    Edit.SetText(text);
    EXPECT_EQ(Edit.Value(), value) << text;
  }
  EXPECT_TRUE(IsSpinEditValueInvalid(&Edit));  // "INF"
  Edit.SetValueRatio(0);                       // nothing to divide by: shown as ratio 1
  Edit.SetValue(7);
  EXPECT_EQ(Edit.Text(), "7");
  Edit.SetValueRatio(1);
  Edit.SetValue(99999900);
  EXPECT_EQ(Edit.Text(), "99999900");
}

TEST_F(Spin, CharactersAllowedByTheRangeAndRatio) {
  struct Case {
    int Min, Max, Ratio;
    char Ch;
    bool Ok;
  };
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
  const int before = Beeps;
  char refused = 'x';
  EXPECT_FALSE(Edit.KeyPress(refused));
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(Beeps, before + 1);
}

TEST_F(Spin, RangeClampsSteppingAndLeaving) {
  Edit.SetMinValue(1);
  Edit.SetMaxValue(100);
  Edit.SetValue(100);
  Edit.UpClick();
  EXPECT_EQ(Edit.Value(), 100);
  Edit.SetText("150");
  EXPECT_TRUE(IsSpinEditValueInvalid(&Edit));
  Edit.DoExit();
  EXPECT_EQ(Edit.Text(), "100");
  Edit.SetText("50");
  Edit.DoExit();
  EXPECT_EQ(Edit.Text(), "50");  // inside the range: left as typed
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
  Edit.SetEditorEnabled(false);
  EXPECT_FALSE(Typed('5'));
  EXPECT_FALSE(Typed('\b'));
  EXPECT_FALSE(Edit.CanCutOrPaste());
  Edit.DownClick();
  EXPECT_EQ(Edit.Value(), -1);
}

TEST_F(Spin, TheFieldOnScreenFiltersKeysAndSteps) {
  vn::test::InitControls();
  Edit.SetName("speWidth");
  Edit.SetMinValue(1);
  Edit.SetMaxValue(100);
  QWidget* w = Edit.Widget();
  EXPECT_EQ(w->objectName(), "speWidth");
  w->resize(80, 22);
  w->show();
  EXPECT_EQ(w->size(), QSize(80, 22));  // a dialog's field height holds both arrows
  QLineEdit* box = Edit.EditBox();
  const QFont formFace = vn::vcl::ToQFont(TFont());
  EXPECT_EQ(box->font().family(), formFace.family());
  EXPECT_EQ(box->font().pixelSize(), formFace.pixelSize());
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "4-2x");
  EXPECT_EQ(Edit.Text(), "42");
  EXPECT_EQ(Beeps, 2);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->text(), "43");
  QTest::keyClicks(box, "00");
  EXPECT_EQ(Edit.Text(), "4300");
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // leaving rewrites the value clamped
  QCoreApplication::sendEvent(box, &leave);
  EXPECT_EQ(box->text(), "100");
}

}  // namespace
