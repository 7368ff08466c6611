/*
 * Checks the dialog shared by straight lines and arcs, from its controls through the preview's
 * copy to the stored object and its undo step. The fixture's line lies partly outside the ranges
 * an edit might accept, so opening and confirming the dialog must not trim it. Edit prepares the
 * answer, opens the dialog through the designer list and returns whether it ended with OK. The
 * page last shown is remembered between dialogs, so tests that change it set it back.
 */
#include "dialogs/shapes/line_property.h"

#include <gtest/gtest.h>

#include "base/app_frame.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/frame/object_preview.h"
#include "layout/objects/line_objects.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "platform/vcl/containers.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

class LineProperty : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Turns the colour history off so that the colour controls do not depend on colours used
    // earlier.
    WriteSettingBool("UseColorSpecHistory", false);
    line = &site.Add(std::make_unique<TLOLine>());
    line->SetStartPoint({-40, 100});  // dragged past the left edge
    line->SetEndPoint({600, 300});
    line->SetLineWidth(300);  // wider than the edit's 20.0 mm
    line->LineColor().SetColor(clRed);
  }
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmLineProperty*)> Step = {}) {
    AnswerModal(How, [Step](TCustomForm* f) {
      // The cast gives null if another form opens; the first test asserts on that before it uses
      // the dialog.
      if (Step) Step(dynamic_cast<TfrmLineProperty*>(f));
    });
    return DODesignerList().EditObject(Obj);
  }
  ShapeSite site{2000, 2000};
  TLOLine* line = nullptr;
};

TEST_F(LineProperty, EveryControlShowsTheLineAndChangesThePreviewCopy) {
  Edit(line, TDialogExit::Cancel, [this](TfrmLineProperty* f) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "直線の設定"_sj);
    EXPECT_EQ(f->frmPenColor->CurrentColorSpec()->Color(), clRed);
    // The stored 300 is shown as 200, the most the edit holds. The line itself keeps 300 as long
    // as the field is not changed.
    EXPECT_EQ(f->seLineWidth->Value(), 200);
    EXPECT_EQ(f->Position.esStartX->Value(), -40);
    EXPECT_EQ(f->Position.esEndY->Value(), 300);
    auto* copy = dynamic_cast<TLOLine*>(f->Preview->Object());
    ASSERT_NE(copy, nullptr);
    // Without this check, changes made to the site's own line would pass for changes to the
    // preview.
    ASSERT_NE(copy, line);
    f->frmPenColor->ChooseSolidColor(clBlue);
    EXPECT_EQ(copy->LineColor().Color(), clBlue);
    f->seLineWidth->SetValue(25);
    EXPECT_EQ(copy->LineWidth(), 25);
    // The preview moves its copy to the origin: the ends show in their distances.
    f->Position.esEndX->SetValue(700);
    // The distance is taken from the real start: 700 - (-40) = 740. With the start at 120 further
    // down, the height becomes 300 - 120 = 180.
    EXPECT_EQ(copy->EndX() - copy->StartX(), 740);
    f->Position.cbLock->SetChecked(true);
    f->Position.esStartY->SetValue(120);
    EXPECT_FALSE(copy->Movable());
    EXPECT_EQ(copy->EndY() - copy->StartY(), 180);
  });
  EXPECT_EQ(line->LineColor().Color(), clRed) << "the preview works on a copy";
}

TEST_F(LineProperty, TheUndoRulesHold) {
  const AnsiString before = StreamBytes(line);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(line, how, [](TfrmLineProperty* f) { f->frmPenColor->ChooseSolidColor(clLime); }));
    EXPECT_EQ(StreamBytes(line), before) << ExitName(how);
  }
  // The width field shows 200 here, so OK may write back only what was changed; otherwise the line
  // would shrink from 300.
  EXPECT_TRUE(Edit(line, TDialogExit::Ok));
  EXPECT_EQ(StreamBytes(line), before) << "a start left of the label and a 30 mm width survive OK";
  EXPECT_EQ(UndoList.Count(), 0);

  EXPECT_TRUE(Edit(line, TDialogExit::Ok, [](TfrmLineProperty* f) { f->frmPenColor->ChooseSolidColor(clLime); }));
  EXPECT_EQ(line->LineColor().Color(), clLime);
  EXPECT_EQ(line->StartX(), -40);
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "設定変更"_sj);
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(line), before);
}

TEST_F(LineProperty, AWidthTypedBelowTheRangeIsStoredAsTheThinnest) {
  // The text is set, not the value, to act like typing; 0 lies below the range and is raised to 1
  // when stored.
  EXPECT_TRUE(Edit(line, TDialogExit::Ok, [](TfrmLineProperty* f) { f->seLineWidth->SetText("0"); }));
  EXPECT_EQ(line->LineWidth(), 1);
}

TEST_F(LineProperty, AnArcHasItsOwnCaptionAndRememberedPage) {
  auto& arc = site.Add(std::make_unique<TLOCurve>());
  // The page is remembered even after Cancel, and separately for lines and arcs, so the arc still
  // opens on page 0.
  Edit(line, TDialogExit::Cancel, [](TfrmLineProperty* f) { f->Notebook1->SetPageIndex(1); });
  Edit(&arc, TDialogExit::Cancel, [](TfrmLineProperty* f) {
    EXPECT_EQ(f->Caption(), "円弧の設定"_sj);
    EXPECT_EQ(f->Notebook1->PageIndex(), 0) << "the line's page is not the arc's";
    EXPECT_TRUE(dynamic_cast<TLOCurve*>(f->Preview->Object()));
  });
  Edit(line, TDialogExit::Cancel, [](TfrmLineProperty* f) {
    EXPECT_EQ(f->Notebook1->PageIndex(), 1);
    EXPECT_EQ(f->TabbedPanel1->TabIndex(), 1);
    // Puts the remembered page back, since it outlives this dialog and would change where the next
    // line dialog opens.
    f->Notebook1->SetPageIndex(0);
  });
}

class LinePropertyPictures : public LineProperty {};

TEST_F(LinePropertyPictures, BothPages) {
  line->LineColor().SetColor(0xA86E3B);
  for (int page = 0; page < 2; ++page)
    Edit(line, TDialogExit::Cancel, [page](TfrmLineProperty* f) {
      f->Notebook1->SetPageIndex(page);
      f->TabbedPanel1->SetTabIndex(page);
      SaveDialogPicture(f->Handle(), page == 0 ? "line_property_color" : "line_property_position");
      // Leaves the first page as the remembered one after both pictures.
      f->Notebook1->SetPageIndex(0);
    });
}

}  // namespace
