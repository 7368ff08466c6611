/*
 * Drives the fill panel on its own, without a dialog around it: a fill goes in by SetColorSpec,
 * the controls are moved by code, and the result is read back in one of two ways. CurrentColorSpec
 * gives the fill as edited so far and leaves the history alone. GetColorSpec confirms it, which
 * drops a picture the fill does not use and, with the history on, records the fill. The fixture
 * counts the change notifications.
 */
#include "dialogs/fill/color_spec_panel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/app_frame.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/fill/color_spec_history.h"

namespace {

class ColorSpecPanelTest : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    panel = std::make_unique<TfrmColorSpec>(nullptr);
    panel->History().SetFilename((root / "ColorSpec.hst").string());
    panel->OnChange = [this](TColorSpec*) { ++changes; };
  }
  std::unique_ptr<TfrmColorSpec> panel;
  int changes = 0;
};

// Builds a gradation whose colour count is the length of the list, colour i being the one at
// position i.
std::unique_ptr<TColorSpec> Gradation(rgGradationKind Kind, std::initializer_list<TColor> Colors) {
  auto s = std::make_unique<TColorSpec>();
  s->SetKind(cskGradation);
  s->SetGradKind(Kind);
  s->SetGradColNum(int(Colors.size()));
  int i = 0;
  for (TColor c : Colors) s->SetGradColor(i++, c);
  return s;
}

TEST_F(ColorSpecPanelTest, InwardKindsLoadAsOutwardWithReversedColours) {
  struct Case {
    rgGradationKind in, out;
  } cases[] = {{rgkBoxToCenter, rgkBoxToRim},
               {rgkCircleToCenter, rgkCircleToRim},
               {rgkConeCounterClockwise, rgkConeClockwise},
               {rgkCircleToRim, rgkCircleToRim}};
  for (const Case& c : cases) {
    // False only for the outward circle, which must keep its colours in order; the others come
    // back as 0x445566, 0x112233.
    const bool folds = c.in != c.out;
    auto s = Gradation(c.in, {0x112233, 0x445566});
    // Set to zero for each load, so that a fold that notified a second time would show.
    changes = 0;
    panel->SetColorSpec(s.get());
    TColorSpec* got = panel->CurrentColorSpec();
    EXPECT_EQ(got->GradKind(), c.out);
    EXPECT_EQ(got->GetGradColor(0), folds ? 0x445566 : 0x112233);
    EXPECT_EQ(got->GetGradColor(1), folds ? 0x112233 : 0x445566);
    EXPECT_EQ(changes, 1) << "one notification per load";
    EXPECT_EQ(panel->Gradation->CurrentKind(), c.out);
    EXPECT_TRUE(panel->rbGradation->Checked());
    EXPECT_EQ(panel->Notebook1->PageIndex(), 2);
  }
}

TEST_F(ColorSpecPanelTest, RaisingTheCountTakesTheWorkColoursAndLoweringKeepsThem) {
  auto s = Gradation(rgkSimple, {0x010203, 0x040506});
  panel->SetColorSpec(s.get());
  // The fill has only two colours, so entries 2 and 3 come from the panel's work colours.
  panel->Gradation->spnColorCount->SetValue(4);
  TColorSpec* got = panel->CurrentColorSpec();
  ASSERT_EQ(got->GetGradColNum(), 4);
  EXPECT_EQ(got->GetGradColor(2), 0x0000FF);
  EXPECT_EQ(got->GetGradColor(3), 0x00FFFF);
  // The chosen colour must survive going down to 2 and back to 4, so lowering the count may hide
  // an entry but not erase it.
  panel->Gradation->ChooseColor(3, 0x123456);
  panel->Gradation->SetColorCount(2);
  panel->Gradation->SetColorCount(4);
  EXPECT_EQ(panel->CurrentColorSpec()->GetGradColor(3), 0x123456);
  EXPECT_TRUE(panel->Gradation->btnCol[3]->Visible());
  // Buttons count from 0: four colours show btnCol[0] to btnCol[3].
  EXPECT_FALSE(panel->Gradation->btnCol[4]->Visible());
}

TEST_F(ColorSpecPanelTest, ReadingTheResultDropsAPictureUnlessAnEnabledPictureFill) {
  TColorSpec s;
  s.SetKind(cskBitmap);
  TBitmap b;
  b.SetSize(4, 4);
  s.SetBitmap(&b);
  // With the history off, the confirming reads below record nothing.
  WriteSettingBool("UseColorSpecHistory", false);
  // Mode 0 is an enabled picture fill, 1 switches to a gradation, 2 disables the panel; only mode
  // 0 may keep the picture. Each round loads s again, since mode 1 leaves the panel on another
  // kind.
  for (int mode = 0; mode < 3; ++mode) {
    panel->SetEnabled(true);
    panel->SetColorSpec(&s);
    if (mode == 1) panel->rbGradation->SetChecked(true);
    if (mode == 2) panel->SetEnabled(false);
    TColorSpec* got = panel->GetColorSpec();
    EXPECT_EQ(got->ImageData().IsEmpty(), mode != 0) << mode;
    EXPECT_EQ(panel->pnlDisabled->Visible(), mode == 2);
  }
}

TEST_F(ColorSpecPanelTest, AngleAndRepeatFollowTheControls) {
  auto s = Gradation(rgkSimple, {clRed, clBlue});
  panel->SetColorSpec(s.get());
  panel->Gradation->TrackBar1->SetPosition(90);
  EXPECT_EQ(panel->CurrentColorSpec()->GradAngle(), 90);
  // The track bar and the edit show one angle, so moving the first must also set the second.
  EXPECT_EQ(panel->Gradation->ExSpinEdit1->Value(), 90);
  panel->Gradation->spnRepeatCount->SetValue(3);
  EXPECT_EQ(panel->CurrentColorSpec()->GradColors().RepeatCount(), 3);
  panel->Gradation->ReverseColors();
  EXPECT_EQ(panel->CurrentColorSpec()->GetGradColor(0), clBlue);
  // The argument is a position among the panel's kinds; 5 gives the clockwise cone.
  panel->Gradation->SelectKind(5);
  EXPECT_EQ(panel->CurrentColorSpec()->GradKind(), rgkConeClockwise);
  EXPECT_TRUE(panel->Gradation->shpFocus->Visible());
}

}  // namespace

namespace {

TEST_F(ColorSpecPanelTest, OnlyTheConfirmedFillEntersTheHistoryAndItsMenu) {
  auto s = Gradation(rgkSimple, {clRed, clBlue});
  panel->SetColorSpec(s.get());
  panel->Gradation->SetAngle(10);
  panel->Gradation->SetAngle(20);
  panel->CurrentColorSpec();
  // Neither the edits nor CurrentColorSpec add an entry. The one that GetColorSpec adds below has
  // the last angle, 20, and not 10.
  EXPECT_EQ(panel->History().GetCount(), 0);
  panel->GetColorSpec();
  ASSERT_EQ(panel->History().GetCount(), 1);
  panel->BuildHistoryMenu();
  // Fetched once and used again after the second build, so BuildHistoryMenu must refill this root
  // item and not replace it.
  TMenuItem* items = panel->PopupMenu1->Items();
  ASSERT_EQ(items->Count(), 3);  // the entry, a line, the settings
  EXPECT_EQ(items->Items(2)->Caption(), "設定"_sj);
  EXPECT_TRUE(items->Items(2)->Items(1)->Enabled()) << "history off";

  // An edit that was not confirmed; loading the entry replaces it with the stored 20.
  panel->Gradation->SetAngle(200);
  panel->LoadHistoryEntry(0);
  EXPECT_EQ(panel->CurrentColorSpec()->GradAngle(), 20);

  items->Items(2)->Items(1)->Click();  // history off
  panel->BuildHistoryMenu();
  // With the history off there is one item less, and the settings move from index 2 to 1.
  EXPECT_EQ(items->Count(), 2);
  EXPECT_TRUE(items->Items(1)->Items(0)->Enabled()) << "history on";
  panel->Gradation->SetAngle(45);
  panel->GetColorSpec();
  // Still the entry from before: confirming with the history off adds nothing.
  EXPECT_EQ(panel->History().GetCount(), 1);
  items->Items(1)->Items(3)->Click();  // clear
  EXPECT_FALSE(panel->History().FileExists());
}

TEST_F(ColorSpecPanelTest, AHistoryThatCannotBeWrittenDoesNotStopTheResult) {
  // A plain file of this name keeps the folder from being made, so writing the history has to
  // fail.
  std::ofstream(root / "blocked") << "a file where the folder should be";
  panel->History().SetFilename((root / "blocked" / "ColorSpec.hst").string());
  auto s = Gradation(rgkSimple, {clRed, clBlue});
  panel->SetColorSpec(s.get());
  TColorSpec* got = nullptr;
  // The write error must end inside GetColorSpec, which still returns the fill.
  EXPECT_NO_THROW(got = panel->GetColorSpec());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetGradColor(1), clBlue);
}

}  // namespace

namespace {

class ColorSpecPanelPictures : public ColorSpecPanelTest {};

TEST_F(ColorSpecPanelPictures, EveryPage) {
  auto s = Gradation(rgkCircleToRim, {0x3b6ea8, 0xdce6f2, 0xe8892b});
  s->SetColor(0x3f9a4a);
  panel->SetColorSpec(s.get());
  panel->Show();
  // One index serves as radio button, picture name and kind, so TColorSpecKind(page) needs the
  // enum numbered in the order of radios.
  for (int page = 0; page < 3; ++page) {
    TRadioButton* radios[] = {panel->rbColor, panel->rbBitmap, panel->rbGradation};
    radios[page]->SetChecked(true);
    EXPECT_EQ(panel->CurrentColorSpec()->GetKind(), page == 1 ? cskSolid : TColorSpecKind(page))
        << "a picture fill without a picture reads as solid";
    const char* names[] = {"color_spec_panel_color", "color_spec_panel_bitmap", "color_spec_panel_gradation"};
    vn::test::SaveDialogPicture(panel->Handle(), names[page]);
  }
  panel->SetEnabled(false);
  vn::test::SaveDialogPicture(panel->Handle(), "color_spec_panel_disabled");
}

}  // namespace
