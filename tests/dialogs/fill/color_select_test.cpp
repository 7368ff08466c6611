/*
 * Runs the colour dialog modally on a fill it edits in place and checks what each way out leaves
 * in that fill. SetUp gives the dialog a gradation and keeps its serialized bytes; Run queues two
 * angle edits and a finishing action for the modal loop, and the tests then compare the fill with
 * those bytes. The history is checked as well, since a fill enters it only by OK.
 */
#include "dialogs/fill/color_select.h"

#include <QTest>
#include <gtest/gtest.h>

#include "dialogs/dialog_test_support.h"
#include "dialogs/fill/color_spec_history.h"
#include "support/widget_test.h"

namespace {

// Serializes the fill as a history entry, so that one string comparison covers all that an entry
// stores.
std::string Bytes(const TColorSpec& Spec) {
  TMemoryStream m;
  WriteColorSpecEntry(m, Spec);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

class ColorSelectTest : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = std::make_unique<TfrmColorSelect>(nullptr);
    dialog->Panel->History().SetFilename((root / "ColorSpec.hst").string());
    target = std::make_unique<TColorSpec>();
    target->SetKind(cskGradation);
    target->SetGradKind(rgkCircleToCenter);  // the panel shows it folded
    target->SetGradColor(0, 0x102030);
    // Taken before SetColorSpec, so that a fold written into the target on opening would show as a
    // difference.
    before = Bytes(*target);
    dialog->SetColorSpec(target.get());
  }
  // Edits while the dialog runs, then ends it with Finish.
  TModalResult Run(std::function<void()> Finish) {
    // Queued before ShowModal, which blocks until the dialog ends; the edits run inside its loop.
    vn::test::WhenModal([this, Finish] {
      dialog->Panel->Gradation->SetAngle(15);
      // Read between the two edits: the target must hold 15 before 30 is set, so edits arrive at
      // once and not at the close.
      followed = target->GradAngle() == 15;
      dialog->Panel->Gradation->SetAngle(30);
      Finish();
    });
    return dialog->ShowModal();
  }
  std::unique_ptr<TfrmColorSelect> dialog;
  std::unique_ptr<TColorSpec> target;
  std::string before;
  bool followed = false;
};

TEST_F(ColorSelectTest, EveryWayButOKPutsTheTargetBackByteForByte) {
  struct Way {
    const char* name;
    std::function<void(TfrmColorSelect&)> finish;
  } ways[] = {
      {"cancel", [](TfrmColorSelect& d) { QTest::mouseClick(d.btnCancel->Handle(), Qt::LeftButton); }},
      {"escape", [](TfrmColorSelect& d) { QTest::keyClick(d.Handle(), Qt::Key_Escape); }},
      {"close box", [](TfrmColorSelect& d) { d.Close(); }},
  };
  EXPECT_EQ(Bytes(*target), before) << "opening changes nothing";
  for (const Way& w : ways) {
    dialog->SetColorSpec(target.get());
    Run([this, &w] { w.finish(*dialog); });
    EXPECT_TRUE(followed) << w.name;
    EXPECT_EQ(Bytes(*target), before) << w.name;
  }
  EXPECT_EQ(dialog->Panel->History().GetCount(), 0);
}

TEST_F(ColorSelectTest, OKKeepsTheEditAndAddsOnlyTheConfirmedFill) {
  EXPECT_EQ(Run([this] { QTest::mouseClick(dialog->btnOK->Handle(), Qt::LeftButton); }), TModalResult(1));
  EXPECT_EQ(target->GradAngle(), 30);
  // SetUp gave the inward kind; OK keeps the folded, outward one.
  EXPECT_EQ(target->GradKind(), rgkCircleToRim);
  EXPECT_EQ(dialog->Panel->History().GetCount(), 1);
}

class ColorSelectPictures : public ColorSelectTest {};

TEST_F(ColorSelectPictures, Dialog) {
  dialog->SetCaption("色の選択"_sj);
  target->SetGradColNum(3);
  target->SetGradColor(0, 0xA86E3B);
  target->SetGradColor(1, 0xF2E6DC);
  target->SetGradColor(2, 0x2B89E8);
  // Loaded again, because SetUp handed the target over before these colours were set.
  dialog->SetColorSpec(target.get());
  dialog->Show();
  vn::test::SaveDialogPicture(dialog->Handle(), "color_select");
}

}  // namespace
