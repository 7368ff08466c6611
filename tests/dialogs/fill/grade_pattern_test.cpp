/*
 * Checks the table of sample colour sequences, the parser that turns a line of it into colours,
 * and the dialog in which one is chosen. The chosen line's colours and their number end up in the
 * fill of the gradation page. ChooseSamplePattern blocks while the dialog runs, so the tests act
 * on the dialog from a callback queued beforehand.
 */
#include "dialogs/fill/grade_pattern.h"

#include <QTest>
#include <gtest/gtest.h>

#include <set>

#include "dialogs/dialog_test_support.h"
#include "dialogs/fill/gradation_selector.h"
#include "support/widget_test.h"

namespace {

class GradePatternTest : public vn::test::DialogTest {};

// The pattern dialog the page opened (it owns it while it runs).
TfrmGradePattern2001* OpenDialog(TComponent* Owner) {
  for (int i = 0; i < Owner->ComponentCount(); ++i)
    if (auto* d = dynamic_cast<TfrmGradePattern2001*>(Owner->Components(i))) return d;
  return nullptr;
}

TEST_F(GradePatternTest, TheTableHoldsEightyFourDistinctSequencesOfTwoToSeven) {
  const TStrings& table = GradePatternTable();
  ASSERT_EQ(table.Count(), 84);
  EXPECT_EQ(table[0], "$000000FF,$0000FFFF,$005DD82C");
  EXPECT_EQ(table[4], "$00008080,$0000FFFF,$00FFFFFF,$0000FFFF,$0000C0C0");
  std::set<TColorArray> seen;
  for (int i = 0; i < table.Count(); ++i) {
    TColorArray c;
    ASSERT_TRUE(ParseGradePattern(table[i], c)) << i;
    EXPECT_GE(c.size(), 2u);
    EXPECT_LE(c.size(), 7u);
    // The set refuses a sequence it already holds, and second is then false.
    EXPECT_TRUE(seen.insert(c).second) << "line " << i << " repeats another";
  }
}

TEST_F(GradePatternTest, LinesOutsideTwoToSevenReadableColoursAreRefused) {
  // One colour is a length no accepted line can give, so a size of 1 afterwards shows that a
  // refused line left c alone.
  TColorArray c{clRed};
  // In turn: no colour, one colour, an unreadable second, eight colours, and a trailing comma with
  // nothing after it.
  for (const char* bad : {"", "$000000FF", "$000000FF,nonsense", "1,2,3,4,5,6,7,8", "$00FF0000,"}) {
    EXPECT_FALSE(ParseGradePattern(bad, c)) << bad;
    EXPECT_EQ(c.size(), 1u) << "left as it was";
  }
  // A blank after the comma is accepted.
  ASSERT_TRUE(ParseGradePattern("$00FF0000, $0000FF00", c));
  EXPECT_EQ(c, (TColorArray{0xFF0000, 0x00FF00}));
}

TEST_F(GradePatternTest, TheChosenPatternSetsTheColoursAndTheCount) {
  TfrmGradationSelector selector(nullptr);
  vn::test::WhenModal([&] {
    TfrmGradePattern2001* d = OpenDialog(selector.Gradation);
    if (!d) return ADD_FAILURE() << "no pattern dialog";
    EXPECT_FALSE(d->btnOK->Enabled());
    d->SetSelected(4);
    QTest::mouseClick(d->btnOK->Handle(), Qt::LeftButton);
  });
  EXPECT_TRUE(selector.Gradation->ChooseSamplePattern());
  TColorSpec* got = selector.ColorSpec();
  ASSERT_EQ(got->GetGradColNum(), 5);
  EXPECT_EQ(got->GetGradColor(0), 0x008080);
  EXPECT_EQ(got->GetGradColor(4), 0x00C0C0);
  EXPECT_EQ(selector.Gradation->spnColorCount->Value(), 5);

  // A cancelled run returns false and leaves the five colours of the first run.
  vn::test::WhenModal([&] { OpenDialog(selector.Gradation)->SetModalResult(mrCancel); });
  EXPECT_FALSE(selector.Gradation->ChooseSamplePattern());
  EXPECT_EQ(got->GetGradColNum(), 5);
}

class GradePatternPictures : public GradePatternTest {};

TEST_F(GradePatternPictures, Dialog) {
  TfrmGradePattern2001 d(nullptr);
  auto spec = std::make_unique<TColorSpec>();
  spec->SetGradAngle(0);
  d.SetColorSpec(spec.get());
  d.SetSelected(2);
  d.Show();
  vn::test::SaveDialogPicture(d.Handle(), "grade_pattern");
}

}  // namespace
