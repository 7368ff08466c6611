/*
 * Opens the shape property dialog on a rectangle and an ellipse and checks what it shows, what it
 * stores and what it leaves alone. A test hands its steps to Edit, which prepares the modal answer
 * and then calls the designer list as the program does. Inside the dialog the changes go to a
 * preview copy, and the real shape takes them on OK as one undo step. The page last used is
 * remembered beyond a single dialog, separately for the two kinds of shape, so tests that turn the
 * page turn it back.
 */
#include "dialogs/shapes/rect_property.h"

#include <gtest/gtest.h>

#include "base/app_frame.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "platform/vcl/containers.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

class RectProperty : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Written before a dialog is opened, so that the colour panels work without the history of
    // earlier choices.
    WriteSettingBool("UseColorSpecHistory", false);
    rect = &site.Add(std::make_unique<TLORect>());
    // The width shown by the position panel follows from these edges: 500 - 100 = 400.
    rect->SetObjectRect(TRect{100, 100, 500, 300});
    rect->SetFrameWidth(15);
    rect->SetFillInside(true);
    rect->FillColor().SetColor(0x00FFFF);
    rect->SetAngle(30);
  }
  // Returns true after OK and false after the other exits. Step receives a null pointer if the
  // dialog is of another type, which the first test asserts against before using it.
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmRectProperty*)> Step = {}) {
    AnswerModal(How, [Step](TCustomForm* f) {
      if (Step) Step(dynamic_cast<TfrmRectProperty*>(f));
    });
    return DODesignerList().EditObject(Obj);
  }
  ShapeSite site{2000, 2000};
  TLORect* rect = nullptr;
};

TEST_F(RectProperty, EveryControlShowsTheShapeAndChangesThePreviewCopy) {
  Edit(rect, TDialogExit::Cancel, [this](TfrmRectProperty* f) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "四角図形の設定"_sj);
    EXPECT_TRUE(f->chkRound->Visible());
    EXPECT_EQ(f->seFrameWidth->Value(), 15);
    EXPECT_TRUE(f->rbFillColor->Checked());
    EXPECT_TRUE(f->frmBrushColor->Enabled());
    EXPECT_EQ(f->frmBrushColor->CurrentColorSpec()->Color(), 0x00FFFF);
    EXPECT_EQ(f->frmPosition->esRotate->Value(), 30);
    EXPECT_EQ(f->frmPosition->esWidth->Value(), 400);
    // The copy is fetched once and watched from here on: a control's change has to arrive in this
    // same object at once, without OK.
    auto* copy = dynamic_cast<TLORect*>(f->Preview->Object());
    ASSERT_NE(copy, nullptr);
    f->seFrameWidth->SetValue(40);
    EXPECT_EQ(copy->FrameWidth(), 40);
    f->chkRound->SetChecked(true);
    EXPECT_TRUE(copy->RoundRect());
    f->frmPenColor->ChooseSolidColor(clRed);
    EXPECT_EQ(copy->FrameColor().Color(), clRed);
    f->frmBrushColor->ChooseSolidColor(clBlue);
    EXPECT_EQ(copy->FillColor().Color(), clBlue);
    // The width is entered while the shape is turned by 30 degrees; it must be the shape's own
    // width, not that of the rotated outline.
    f->frmPosition->esWidth->SetValue(250);
    EXPECT_EQ(copy->GetWidth(), 250);
    f->rbTransparent->SetChecked(true);
    EXPECT_FALSE(copy->FillInside());
    EXPECT_FALSE(f->frmBrushColor->Enabled());
  });
  // The copy's frame went to 40, but Cancel leaves the real shape at 15.
  EXPECT_EQ(rect->FrameWidth(), 15);
}

TEST_F(RectProperty, TransparentKeepsTheFillColourAndTheUndoRulesHold) {
  const AnsiString before = StreamBytes(rect);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(rect, how, [](TfrmRectProperty* f) { f->seFrameWidth->SetValue(3); }));
    EXPECT_EQ(StreamBytes(rect), before) << ExitName(how);
  }
  // OK without a change still answers true, but must neither touch the stored bytes nor leave an
  // empty undo step.
  EXPECT_TRUE(Edit(rect, TDialogExit::Ok));
  EXPECT_EQ(StreamBytes(rect), before);
  EXPECT_EQ(UndoList.Count(), 0);

  EXPECT_TRUE(Edit(rect, TDialogExit::Ok, [](TfrmRectProperty* f) { f->rbTransparent->SetChecked(true); }));
  EXPECT_FALSE(rect->FillInside());
  // Transparency clears the fill flag alone. The colour stays stored and is there again when the
  // fill is switched back on.
  EXPECT_EQ(rect->FillColor().Color(), 0x00FFFF);
  ASSERT_EQ(UndoList.Count(), 1);
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(rect), before);
}

TEST_F(RectProperty, AnEllipseHasNoRoundCornersAndItsOwnPage) {
  auto& circle = site.Add(std::make_unique<TLOCircle>());
  circle.SetObjectRect(TRect{0, 0, 300, 300});
  // Leaves the rectangle's dialog on page 2, even by Cancel. The ellipse must still open on page
  // 0, and the rectangle on 2 again afterwards.
  Edit(rect, TDialogExit::Cancel, [](TfrmRectProperty* f) { f->Notebook1->SetPageIndex(2); });
  Edit(&circle, TDialogExit::Cancel, [](TfrmRectProperty* f) {
    EXPECT_EQ(f->Caption(), "円図形の設定"_sj);
    EXPECT_FALSE(f->chkRound->Visible());
    EXPECT_EQ(f->Notebook1->PageIndex(), 0);
    EXPECT_TRUE(dynamic_cast<TLOCircle*>(f->Preview->Object()));
  });
  EXPECT_TRUE(
      Edit(&circle, TDialogExit::Ok, [](TfrmRectProperty* f) { f->frmPosition->esHeight->SetValue(150); }));
  EXPECT_EQ(circle.GetHeight(), 150);
  Edit(rect, TDialogExit::Cancel, [](TfrmRectProperty* f) {
    EXPECT_EQ(f->Notebook1->PageIndex(), 2);
    // Puts the remembered page back to the first, so that later tests find the dialog as it
    // started.
    f->Notebook1->SetPageIndex(0);
  });
}

class RectPropertyPictures : public RectProperty {};

TEST_F(RectPropertyPictures, EveryPage) {
  const char* names[] = {"rect_property_frame", "rect_property_fill", "rect_property_position"};
  for (int page = 0; page < 3; ++page)
    Edit(rect, TDialogExit::Cancel, [&](TfrmRectProperty* f) {
      f->Notebook1->SetPageIndex(page);
      f->TabbedPanel1->SetTabIndex(page);
      SaveDialogPicture(f->Handle(), names[page]);
      // Reset after the picture and before Cancel, because closing would otherwise make this page
      // the one remembered.
      f->Notebook1->SetPageIndex(0);
    });
}

}  // namespace
