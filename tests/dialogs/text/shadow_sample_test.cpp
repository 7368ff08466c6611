// The shadow direction panel and the shadow and outline dialogs.
#include "dialogs/text/shadow_sample.h"

#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/text/text_dialog_test.h"

#include <QTest>
#include "dialogs/text/text_shadow_outline.h"

namespace {

using namespace vn::test;

class ShadowSampleTest : public TextDialogTest {
 protected:
  void SetUp() override {
    TextDialogTest::SetUp();
    panel = std::make_unique<TfrmShadowSample>(nullptr);
    // Collects what the panel reports. It is set after the panel is built, so nothing sent during
    // construction is counted.
    panel->OnChange = [this](int d, int x, int y) { reports.push_back({d, x, y}); };
  }
  struct Report {
    int Direction, X, Y;
    bool operator==(const Report&) const = default;
  };
  std::unique_ptr<TfrmShadowSample> panel;
  std::vector<Report> reports;
};

TEST_F(ShadowSampleTest, SetShadowChoosesTheButtonAndDistanceAndReportsOnce) {
  // Directions 1 to 8 run row by row around an empty centre: 1 left-top, 2 top, 3 right-top, 4
  // left, 5 right, 6 left-bottom, 7 bottom, 8 right-bottom. Direction 9 is a free shadow whose
  // button and distance come from the offsets. (5, 12) presses button 8 at distance 5, while (-6,
  // 9) presses 6 at distance 9.
  struct Case {
    int before;             // direction shown first (distance 7)
    int direction, x, y;    // SetShadow's arguments
    int pressed, distance;  // what the panel then shows
    Report report;
  } cases[] = {
      {8, 9, 5, 12, 8, 5, {8, 5, 5}},      // right-bottom takes X
      {8, 9, -3, 0, 4, 3, {4, -3, 0}},     // left
      {8, 9, -6, 9, 6, 9, {6, -9, 9}},     // left-bottom takes Y
      {8, 9, -4, -2, 1, 4, {1, -4, -4}},   // left-top takes -X
      {8, 9, 0, -11, 2, 11, {2, 0, -11}},  // top
      {2, 9, 0, 0, 2, 7, {2, 0, -7}},      // both 0: nothing changes
      {5, 0, 0, 0, 5, 7, {5, 7, 0}},       // none pressed: the button stays, distance 7
      {8, 3, 0, 0, 3, 7, {3, 7, -7}},      // a preset direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.x << " " << c.y);
    // Brings the panel to a known button at distance 7. The reports of this call are thrown away,
    // so the one expected below belongs to the second call.
    panel->SetShadow(c.before, 0, 0);
    reports.clear();
    panel->SetShadow(c.direction, c.x, c.y);
    EXPECT_TRUE(panel->Button(c.pressed)->Down());
    EXPECT_EQ(panel->Distance(), c.distance);
    EXPECT_EQ(panel->spnDistance->Value(), c.distance);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], c.report);
  }
}

TEST_F(ShadowSampleTest, DistanceAndButtonsReportAndTheSampleShowsAQuarter) {
  Press(panel->Button(1));
  // The sample is drawn at a quarter of the real offset: -40 becomes -10.
  panel->tbDistance->SetPosition(40);
  EXPECT_EQ(reports.back(), (Report{1, -40, -40}));
  EXPECT_EQ(panel->SampleText()->ShadowOffsetX(), -10);
  EXPECT_EQ(panel->SampleText()->ShadowOffsetY(), -10);
  // The spin edit moves the bar once its text is a number in range.
  reports.clear();
  // Neither text may move the bar: the first is no number, the second lies one above the highest
  // distance. The bar keeps its old value and nothing is reported.
  panel->spnDistance->SetText("4x");
  panel->spnDistance->SetText("41");
  EXPECT_TRUE(reports.empty());
  panel->spnDistance->SetText("13");
  EXPECT_EQ(panel->Distance(), 13);
  EXPECT_EQ(reports.back(), (Report{1, -13, -13}));
  // Integer division cuts towards zero, so the sample is offset by -3, not -4.
  EXPECT_EQ(panel->SampleText()->ShadowOffsetX(), -13 / 4);
}

class TextShadowOutlineTest : public TextDialogTest {};

TEST_F(TextShadowOutlineTest, ShadowDialogKeepsTheDistanceAndSwitchesTheShadow) {
  auto text = SampleText();  // offsets (20, -12): a free shadow
  TfrmTextShadow dialog(nullptr);
  // Loading alone already changes the text. The panel knows eight directions, so (20, -12) becomes
  // right-top at distance 20, which is (20, -20).
  dialog.LoadFrom(text.get());
  EXPECT_TRUE(dialog.rbShadowOn->Checked());
  EXPECT_TRUE(dialog.fpnlDirection->Visible());
  EXPECT_TRUE(dialog.frmShadow->Button(3)->Down());  // right-top, distance 20
  EXPECT_EQ(text->ShadowOffsetX(), 20);
  EXPECT_EQ(text->ShadowOffsetY(), -20);
  dialog.rbShadowOff->SetChecked(true);
  EXPECT_EQ(text->Shadow(), 0);
  EXPECT_EQ(text->ShadowOffsetX(), 0);
  EXPECT_FALSE(dialog.fpnlDirection->Visible());
  EXPECT_FALSE(dialog.frmColor->Enabled());
  // On again: the distance the panel shows, not the 7 of a preset.
  dialog.rbShadowOn->SetChecked(true);
  EXPECT_EQ(text->ShadowOffsetX(), 20);
  EXPECT_EQ(text->ShadowOffsetY(), -20);
  // Another direction keeps the distance: bottom at 20 is (0, 20).
  Press(dialog.frmShadow->Button(7));
  EXPECT_EQ(text->ShadowOffsetX(), 0);
  EXPECT_EQ(text->ShadowOffsetY(), 20);
  TColorSpec red;
  red.SetColor(clRed);
  dialog.frmColor->SetColorSpec(&red);
  EXPECT_EQ(text->ShadowColor().Color(), clRed);
}

TEST_F(TextShadowOutlineTest, OkOnALogoTextsShadowKeepsADistanceOfTwenty) {
  auto text = std::make_unique<TLOText>();
  text->SetShadowOffsetX(20);
  text->SetShadowOffsetY(20);
  TfrmTextShadow dialog(nullptr);
  dialog.LoadFrom(text.get());
  // The click is arranged before ShowModal, which does not return until the dialog is closed.
  WhenModal([&] { QTest::mouseClick(dialog.btnOK->Handle(), Qt::LeftButton); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(text->ShadowOffsetX(), 20);
  EXPECT_EQ(text->ShadowOffsetY(), 20);
}

TEST_F(TextShadowOutlineTest, OutlineDialogSetsTheOutlineAndItsWidth) {
  auto text = SampleText();
  TfrmTextOutline dialog(nullptr);
  dialog.LoadFrom(text.get());
  EXPECT_TRUE(dialog.rbOutlineOn->Checked());
  EXPECT_EQ(dialog.spnWidth->Text(), "1.5");
  // An unfinished number counts as soon as it can be read: "2." is 2.0 mm, stored as 20 tenths.
  dialog.spnWidth->SetText("2.");
  EXPECT_EQ(text->OutLineWidth(), 20);
  dialog.spnWidth->SetText("100");  // beyond 99.9 mm: ignored
  EXPECT_EQ(text->OutLineWidth(), 20);
  dialog.rbOutlineOff->SetChecked(true);
  EXPECT_FALSE(text->Outline());
  for (TControl* c :
       std::initializer_list<TControl*>{dialog.lblWidth, dialog.spnWidth, dialog.lblMM, dialog.fpnlColor})
    EXPECT_FALSE(c->Visible()) << c->Name();
}

TEST_F(TextShadowOutlineTest, LeavingWithoutOkRestoresTheTextByteForByte) {
  for (TDialogExit way : kLeaveWays) {
    SCOPED_TRACE(ExitName(way));
    auto text = SampleText();
    // Taken before LoadFrom, because loading already snaps the shadow to one of the panel's
    // directions. Leaving has to undo that as well as the user's own changes.
    const AnsiString before = StreamBytes(text.get());
    {
      // The block destroys the dialog before the bytes are compared, so the check also covers what
      // its destruction does to the text.
      TfrmTextShadow dialog(nullptr);
      dialog.LoadFrom(text.get());
      WhenModal([&] {
        Press(dialog.frmShadow->Button(1));
        dialog.rbShadowOff->SetChecked(true);
        LeaveModal(&dialog, way);
      });
      EXPECT_NE(dialog.ShowModal(), mrOk);
    }
    EXPECT_EQ(StreamBytes(text.get()), before);
    {
      TfrmTextOutline dialog(nullptr);
      dialog.LoadFrom(text.get());
      WhenModal([&] {
        // The width is changed before the outline is switched off, so two properties have to be
        // restored.
        dialog.spnWidth->SetText("7");
        dialog.rbOutlineOff->SetChecked(true);
        LeaveModal(&dialog, way);
      });
      EXPECT_NE(dialog.ShowModal(), mrOk);
    }
    EXPECT_EQ(StreamBytes(text.get()), before);
  }
}

class TextShadowOutlinePictures : public TextDialogTest {};

TEST_F(TextShadowOutlinePictures, BothDialogsAsTheUserSeesThem) {
  auto text = SampleText();
  {
    TfrmTextShadow dialog(nullptr);
    dialog.LoadFrom(text.get());
    // Shown without a modal loop, since a picture needs no answer.
    dialog.Show();
    SaveDialogPicture(dialog.Handle(), "frmTextShadow");
  }
  {
    TfrmTextOutline dialog(nullptr);
    dialog.LoadFrom(text.get());
    dialog.Show();
    SaveDialogPicture(dialog.Handle(), "frmTextOutline");
  }
}

}  // namespace
