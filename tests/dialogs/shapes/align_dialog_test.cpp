// "位置揃え" and "位置合わせ" through the layout window's commands.
#include "dialogs/shapes/align_dialog.h"
#include "dialogs/shapes/layout_dialog_fixture.h"
#include "dialogs/shapes/location_dialog.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/std_controls.h"

namespace vn::test {
namespace {

TRect BoundsOf(TDrawObject* Obj) {
  TRect r;
  Obj->GetBoundsRect(r);
  return r;
}

class ChoiceDialogs : public LayoutDialogTest {
 protected:
  // Clicks the radio button of the choice, as the user does.
  static void Choose(TCustomForm* f, int Choice) {
    auto* d = dynamic_cast<TfrmChoice*>(f);
    ASSERT_TRUE(d);
    d->Radios[Choice]->SetChecked(true);
  }
  // Returns the Tag of the checked button, or -1 if none is checked, and verifies on the way that
  // the sample page follows the choice. Tags and indexes in Radios have to agree, as Choose goes
  // by index.
  static int Shown(TCustomForm* f) {
    auto* d = dynamic_cast<TfrmChoice*>(f);
    int checked = -1;
    for (TRadioButton* rb : d->Radios)
      if (rb->Checked()) checked = rb->Tag();
    EXPECT_EQ(d->nbSample->PageIndex(), checked);
    return checked;
  }
};

TEST_F(ChoiceDialogs, AlignmentLinesUpTheSelection) {
  TDrawObject* a = AddRect(Rect(20, 100, 120, 150));
  TDrawObject* b = AddRect(Rect(500, 300, 600, 350));
  Select({a, b});
  const TRect bBefore = BoundsOf(b);
  // Choice 1 lines up the right edges: b lies further right, so a moves and b keeps its place.
  Run("actOrder", TDialogExit::Ok, [](TCustomForm* f) {
    EXPECT_TRUE(dynamic_cast<TfrmAlign*>(f));
    EXPECT_EQ(Shown(f), 0);
    Choose(f, 1);
  });
  EXPECT_EQ(BoundsOf(a).Right, BoundsOf(b).Right);
  EXPECT_EQ(BoundsOf(b), bBefore) << "the rightmost stays";

  // Cancelled: nothing moves, but the clicked choice is shown next time.
  const TRect before = BoundsOf(a);
  Run("actOrder", TDialogExit::Cancel, [](TCustomForm* f) {
    EXPECT_EQ(Shown(f), 1);
    Choose(f, 3);
  });
  EXPECT_EQ(BoundsOf(a), before);
  // Accepting without a click applies the choice kept from the cancelled run, 3, which lines up
  // the bottom edges.
  Run("actOrder", TDialogExit::Ok, [](TCustomForm* f) { EXPECT_EQ(Shown(f), 3); });
  EXPECT_EQ(BoundsOf(a).Bottom, BoundsOf(b).Bottom);
}

TEST_F(ChoiceDialogs, LocationMovesTheSelectionOnTheLabel) {
  TDrawObject* a = AddRect(Rect(20, 100, 120, 150));
  Select({a});
  const TRect before = BoundsOf(a);
  // The command names mislead: actAlign opens the location window, while actOrder opens the
  // alignment one.
  Run("actAlign", TDialogExit::Ok, [](TCustomForm* f) {
    EXPECT_TRUE(dynamic_cast<TfrmLocation*>(f));
    Choose(f, 5);
  });
  const TRect r = BoundsOf(a);
  // Choice 5 centres across the label and leaves the top alone; choice 4 further down centres
  // vertically. Halving whole numbers can lose a unit, hence the tolerance of 1.
  EXPECT_NEAR(r.Left + r.Width() / 2, site->LogWidth() / 2, 1);
  EXPECT_EQ(r.Top, before.Top);

  Run("actAlign", TDialogExit::Cancel, [](TCustomForm* f) {
    EXPECT_EQ(Shown(f), 5);
    Choose(f, 4);
  });
  EXPECT_EQ(BoundsOf(a), r);
  Run("actAlign", TDialogExit::Ok, [](TCustomForm* f) { EXPECT_EQ(Shown(f), 4); });
  EXPECT_NEAR(BoundsOf(a).Top + BoundsOf(a).Height() / 2, site->LogHeight() / 2, 1);
}

class ChoicePictures : public LayoutDialogTest {};

TEST_F(ChoicePictures, EverySampleOfBothChoosers) {
  TDrawObject* a = AddRect(Rect(20, 100, 120, 150));
  TDrawObject* b = AddRect(Rect(500, 300, 600, 350));
  for (const char* command : {"actOrder", "actAlign"}) {
    Select({a, b});
    // Each run is cancelled, so neither rectangle moves and the eight samples of both commands are
    // taken from the same layout.
    for (int i = 0; i < 8; ++i)
      Run(command, TDialogExit::Cancel, [command, i](TCustomForm* f) {
        dynamic_cast<TfrmChoice*>(f)->Radios[i]->SetChecked(true);
        SaveDialogPicture(f->Handle()->window(),
                          std::string(command == std::string("actOrder") ? "align_" : "location_") +
                              std::to_string(i));
      });
  }
}

}  // namespace
}  // namespace vn::test
