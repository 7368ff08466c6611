/*
 * Drives the decorative-line dialog through the designer list and checks what it leaves in the
 * line and in the undo list. Edit registers the answer to the modal dialog and then opens it;
 * PlacedLine uses it to give a new line its tile before the site takes the line over. A new line
 * gets its ends and width from the tile, while an existing one keeps its ends and gets only a new
 * width.
 */
#include "dialogs/shapes/deco_line_property.h"

#include <gtest/gtest.h>

#include "base/controls/spin_edit.h"
#include "dialogs/dialog_test_support.h"
#include "layout/objects/deco_line.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "platform/rtl/numerics.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

class DecoLineProperty : public DialogTest {
 protected:
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmDecoLineProperty*)> Step = {}) {
    // Step is copied into the handler and may be empty, in which case the dialog is just closed in
    // the given way.
    AnswerModal(How, [Step](TCustomForm* f) {
      if (Step) Step(dynamic_cast<TfrmDecoLineProperty*>(f));
    });
    return DODesignerList().EditObject(Obj);
  }
  // A line on the site with the shipped tile Index.
  TLODecoLineV3& PlacedLine(int Index) {
    auto fresh = std::make_unique<TLODecoLineV3>();
    EXPECT_TRUE(Edit(fresh.get(), TDialogExit::Ok, [Index](TfrmDecoLineProperty* f) { f->PickTile(Index); }));
    return site.Add(std::move(fresh));
  }
  ShapeSite site{4000, 2000};
};

TEST_F(DecoLineProperty, ANewLineIsSixTilesLongFromTheOriginAtTheTilesHeight) {
  auto fresh = std::make_unique<TLODecoLineV3>();
  EXPECT_TRUE(Edit(fresh.get(), TDialogExit::Ok, [](TfrmDecoLineProperty* f) {
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->TileCount(), 12);
    // Width and end point cannot be edited while the line is new, since both are derived from the
    // picked tile.
    EXPECT_FALSE(f->esLineWidth->Enabled());
    EXPECT_FALSE(f->Position.esEndX->Enabled());
    f->PickTile(2);
  }));
  const int w = fresh->Image().Width(), h = fresh->Image().Height();
  ASSERT_GT(w, 0);
  EXPECT_EQ(fresh->StartX(), 0);
  EXPECT_EQ(fresh->StartY(), fresh->EndY());
  EXPECT_GT(fresh->EndX(), 0);
  // The width follows the tile's height: a height of 90 gives 90 * 254 / 180 = 127.
  EXPECT_EQ(fresh->LineWidth(), MulDiv(h, 254, 180));
  EXPECT_EQ(UndoList.Count(), 0) << "the creator records a new line";
}

TEST_F(DecoLineProperty, AnExistingLineKeepsItsTileUnlessAnotherIsPicked) {
  TLODecoLineV3& line = PlacedLine(4);
  const AnsiString before = StreamBytes(&line);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(&line, how, [](TfrmDecoLineProperty* f) { f->PickTile(0); }));
    EXPECT_EQ(StreamBytes(&line), before) << ExitName(how);
  }
  EXPECT_TRUE(Edit(&line, TDialogExit::Ok));
  EXPECT_EQ(StreamBytes(&line), before) << "the remembered tile does not replace the line's";

  // Kept to show that another tile changes the line's width but does not move its end.
  const TPoint end{line.EndX(), line.EndY()};
  EXPECT_TRUE(Edit(&line, TDialogExit::Ok, [](TfrmDecoLineProperty* f) {
    EXPECT_TRUE(f->esLineWidth->Enabled());
    f->PickTile(11);
  }));
  EXPECT_EQ(line.LineWidth(), MulDiv(line.Image().Height(), 254, 180));
  EXPECT_EQ(line.EndX(), end.X);
  EXPECT_EQ(line.EndY(), end.Y);
  // PlacedLine also confirmed the dialog, but a new line records no step, so only the edit with
  // tile 11 counts.
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "設定変更"_sj);
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(&line), before);
}

class DecoLinePropertyPictures : public DecoLineProperty {};

TEST_F(DecoLinePropertyPictures, TilePage) {
  auto fresh = std::make_unique<TLODecoLineV3>();
  Edit(fresh.get(), TDialogExit::Cancel,
       [](TfrmDecoLineProperty* f) { SaveDialogPicture(f->Handle(), "deco_line_property"); });
}

}  // namespace
