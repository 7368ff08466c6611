/*
 * Checks the gradation panel, which edits a fill through its page of controls and tells its host
 * of each edit by OnChange. The fixture loads a three-colour counterclockwise cone, so a test
 * starts with a folded fill and with changes already at 1. One test follows the colour popup that
 * several users share, from the panel's claim to its release when the panel is freed.
 */
#include "dialogs/fill/gradation_selector.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_test_support.h"
#include "dialogs/fill/color_popup.h"
#include "support/widget_test.h"

namespace {

class GradationSelectorTest : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    selector = std::make_unique<TfrmGradationSelector>(nullptr);
    // Set before the fill is loaded, so that the notification of the load is counted too.
    selector->OnChange = [this](TObject*) { ++changes; };
    auto s = std::make_unique<TColorSpec>();
    s->SetKind(cskGradation);
    s->SetGradKind(rgkConeCounterClockwise);
    s->SetGradColNum(3);
    s->SetGradColor(0, 0x111111);
    s->SetGradColor(1, 0x222222);
    s->SetGradColor(2, 0x333333);
    // s is freed when SetUp returns, so the panel must not depend on it afterwards.
    selector->SetColorSpec(s.get());
  }
  std::unique_ptr<TfrmGradationSelector> selector;
  int changes = 0;
};

TEST_F(GradationSelectorTest, ACounterClockwiseConeShowsClockwiseWithReversedColours) {
  TColorSpec* got = selector->ColorSpec();
  EXPECT_EQ(got->GradKind(), rgkConeClockwise);
  // Reversing 0x111111, 0x222222, 0x333333 swaps the ends and leaves the middle colour.
  EXPECT_EQ(got->GetGradColor(0), 0x333333);
  EXPECT_EQ(got->GetGradColor(2), 0x111111);
  EXPECT_EQ(changes, 1) << "the host hears of the folded fill";
  EXPECT_EQ(selector->Gradation->spnColorCount->Value(), 3);
  EXPECT_EQ(selector->Gradation->spnColorCount->Hint(), "2～7の間で色数を指定して下さい"_sj);
}

TEST_F(GradationSelectorTest, EveryEditNotifiesOnce) {
  TGradationPage& g = *selector->Gradation;
  // The edits run in this order on one fill and build on each other; the values checked at the end
  // depend on it.
  struct Edit {
    const char* name;
    std::function<void()> run;
  } edits[] = {
      {"count", [&] { g.spnColorCount->SetValue(5); }},
      {"repeat", [&] { g.spnRepeatCount->SetValue(2); }},
      {"angle", [&] { g.TrackBar1->SetPosition(120); }},
      {"angle edit", [&] { g.ExSpinEdit1->SetValue(200); }},
      {"kind", [&] { g.SelectKind(3); }},
      {"colour", [&] { g.ChooseColor(1, 0x00AA00); }},
      {"reverse", [&] { g.ReverseColors(); }},
      {"pattern",
       [&] {
         g.ApplyPattern({0x0000FF, 0x00FFFF, 0xFF0000});
       }},
  };
  for (const Edit& e : edits) {
    changes = 0;
    e.run();
    // Linked controls are the risk here: the track bar and the angle edit set each other, which
    // must not notify a second time.
    EXPECT_EQ(changes, 1) << e.name;
  }
  TColorSpec* got = selector->ColorSpec();
  // The edit's 200 came after the track bar's 120; likewise the pattern's three colours replace
  // the count of 5.
  EXPECT_EQ(got->GradAngle(), 200);
  EXPECT_EQ(g.TrackBar1->Position(), 200);
  EXPECT_EQ(got->GradKind(), rgkCircleToRim);
  EXPECT_EQ(got->GetGradColNum(), 3);
  EXPECT_EQ(g.spnColorCount->Value(), 3);
  EXPECT_EQ(got->GetGradColor(2), 0xFF0000);
}

TEST_F(GradationSelectorTest, TheSharedPopupGetsItsHandlersBackWhenThePanelGoes) {
  TfrmColorGrid* popup = vn::dialogs::TColorPopupClaim::Popup();
  int layoutHeard = 0;
  // Plays the part of another user of the popup, whose handler must be put back once the panel is
  // done.
  popup->OnColorSelected = [&](TObject*) { ++layoutHeard; };
  selector->Gradation->DropColorPopup(0);
  EXPECT_TRUE(selector->Gradation->btnCol[0]->Down());
  // Raises the grid's event as a choice of colour would: it goes to button 0 of the page, the
  // button comes up again, and the other handler stays silent during the claim.
  popup->ColGrid->OnChangeColor(popup->ColGrid, 0x0000FF, false);
  EXPECT_EQ(selector->ColorSpec()->GetGradColor(0), 0x0000FF);
  EXPECT_FALSE(selector->Gradation->btnCol[0]->Down());
  EXPECT_EQ(layoutHeard, 0);
  // Claimed again and not finished, so that freeing the panel has to give the handlers back.
  selector->Gradation->DropColorPopup(1);
  selector.reset();
  popup->Hide();
  // Called directly: only the restored handler raises layoutHeard to 1.
  popup->OnColorSelected(popup);
  EXPECT_EQ(layoutHeard, 1) << "a freed panel left no handler behind";
  // The handler refers to a local variable, so it must leave the shared popup before the test
  // returns.
  popup->OnColorSelected = nullptr;
}

class GradationSelectorPictures : public GradationSelectorTest {};

TEST_F(GradationSelectorPictures, Panel) {
  selector->Gradation->ApplyPattern({0x7F3FBF, 0xFFBF7F, 0xBFFF7F, 0x7FBFFF});
  selector->Show();
  vn::test::SaveDialogPicture(selector->Handle(), "gradation_selector");
}

}  // namespace

namespace {

TEST_F(GradationSelectorPictures, AOneColourGradationShowsItsKindsPictures) {
  auto white = std::make_unique<TColorSpec>();
  white->SetKind(cskGradation);
  white->SetGradColor(0, clWhite);
  white->SetGradColor(1, clWhite);
  selector->SetColorSpec(white.get());
  selector->Show();
  const QImage shot = vn::test::Grab(selector->Handle());
  vn::test::SaveDialogPicture(shot, "gradation_selector_one_colour");
  // The box-to-rim sample shows the kind's blue rings, not white.
  TPaintBox* box = selector->Gradation->imgKind[1];
  // The picture is in device pixels and the control's bounds are not: at 200 % the point 3, 24
  // inside the box is 6, 48 in the picture.
  const double r = shot.devicePixelRatio();
  const QColor rim = shot.pixelColor(int((box->Left() + 3) * r), int((box->Top() + 24) * r));
  // White has a red part of 255, so a value below 200 cannot come from the fill's own colours.
  EXPECT_LT(rim.red(), 200) << "the kind picture is missing";
}

}  // namespace
