#include "dialogs/backgrounds/back_adjust.h"

#include "base/controls/panels.h"
#include "base/picture_utils.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/backgrounds/back_preview.h"
#include "dialogs/backgrounds/background_dialog.h"
#include "dialogs/backgrounds/background_fixture.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "dialogs/content/shade.h"
#include "dialogs/pictures/clip_editor.h"
#include "graphics/fill_style.h"
#include "graphics/image_data.h"
#include "graphics/image_packs.h"
#include "layout/site/ghosts.h"
#include "layout/site/rect_ghosts.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using vn::test::AnswerModal;
using vn::test::StreamBytes;
using vn::test::TDialogExit;

class BackAdjust : public BackgroundTest {
 protected:
  void SetUp() override {
    BackgroundTest::SetUp();
    MakePictureBackground("Yoko/Sora/BS01.bmp");  // 60 x 30
  }
  std::unique_ptr<TfrmBackImageEditor> Open(bool EditFill = true) {
    auto d = std::make_unique<TfrmBackImageEditor>(nullptr);
    d->EditFill = EditFill;
    d->LoadFrom(back);
    return d;
  }
  static std::vector<bool> Tabs(TfrmBackImageEditor& d) {
    std::vector<bool> v;
    for (int t = 0; t < 4; ++t) v.push_back(d.TabbedPanel1->GetTabVisible(t));
    return v;
  }
};

TEST_F(BackAdjust, WhichTabsAPictureOrAColourOffers) {
  {
    auto d = Open();
    EXPECT_EQ(Tabs(*d), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(d->NothingToAdjust());
    // Its solid frame band has nothing to adjust.
    auto f = Open(false);
    EXPECT_TRUE(f->NothingToAdjust());
  }
  back->FillColor().SetKind(cskSolid);
  back->FillColor().ImageData().Clear();
  auto d = Open();
  EXPECT_EQ(Tabs(*d), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(d->Notebook1->PageIndex(), int(apFrame));
  // A frame band without a picture has nothing to adjust: one line, "<< 再選択" and Cancel.
  auto f = Open(false);
  EXPECT_TRUE(f->NothingToAdjust());
  EXPECT_TRUE(f->lblNothing->Visible());
  EXPECT_EQ(f->lblNothing->Caption(), "この背景の枠線には調整できる項目がありません"_sj);
  EXPECT_FALSE(f->btnOK->Visible());
  EXPECT_FALSE(f->Notebook1->Visible());
  EXPECT_TRUE(f->btnSelect->Visible());
  EXPECT_TRUE(f->btnCancel->Visible());
  f->FrameEditor->ClickAction();  // never bound: does nothing
  f->FrameEditor->btnChangeColorClick();
}

TEST_F(BackAdjust, TheCropMovesInStepsToTheEdgesAndStaysInside) {
  auto d = Open();
  TfrmBackClipEditor* c = d->ClipEditor;
  // Reset: the face's proportions (91:55) centred in 60 x 30.
  c->Reset();
  EXPECT_EQ(c->ClipRect(), (TRect{5, 0, 55, 30}));
  EXPECT_EQ(c->lblPosition->Caption(), "左:5 上:0 / 幅:50 高:30(ピクセル)"_sj);
  c->EdgeClick(1);  // "下端"
  EXPECT_EQ(c->ClipRect().Bottom, 30);
  c->EdgeClick(3);  // "右端"
  EXPECT_EQ(c->ClipRect(), (TRect{10, 0, 60, 30}));
  c->esMoveUnit->SetValue(10);
  c->MoveClick(2);  // left by 1.0 (10 pixels)
  EXPECT_EQ(c->ClipRect(), (TRect{0, 0, 50, 30}));
  // Far to the right: the centre stops 10 units inside the picture grown
  // by the editor's margin (6 x 3 pixels here).
  c->esMoveUnit->SetValue(1000);
  c->MoveClick(3);
  EXPECT_EQ(c->ClipEditor1->MarginX(), 6);
  EXPECT_EQ(c->ClipRect().Left + c->ClipRect().Width() / 2, 56);
  c->MoveClick(1);
  EXPECT_EQ(c->ClipRect().Top + c->ClipRect().Height() / 2, 23);
  // An invalid step is set to its bound instead of moving.
  const TRect before = c->ClipRect();
  c->esMoveUnit->SetText("5000");
  c->MoveClick(0);
  EXPECT_EQ(c->ClipRect(), before);
  EXPECT_EQ(c->esMoveUnit->Value(), 1000);
  c->EdgeClick(0);
  c->EdgeClick(2);
  EXPECT_EQ(c->ClipRect(), (TRect{0, 0, 50, 30}));
  // The adjusted crop is in the working data and in the result, not in the object.
  EXPECT_EQ(d->GetResult()->FillColor().ImageData().ClipFilter().ClipRect(), c->ClipRect());
  EXPECT_EQ(back->FillColor().ImageData().ClipFilter().ClipRect(), (TRect{0, 0, 60, 30}));
}

// Presses grip Grip of the crop (-1: the middle of its body), drags it by
// Delta picture pixels and releases.
void DragCrop(TfrmBackClipEditor* Page, int Grip, TPoint Delta, TShiftState Shift = {}) {
  TClipEditor* site = Page->ClipEditor1;
  site->Scaler()->SetScale(1000);  // whole pixels for whole units at 254 dpi
  site->UpdateLayout();
  const TRect r = site->ClipObject()->ObjectRect();
  TPoint g[8];
  GetRectGripPoints(r, 0, g);
  const TPoint from = Grip < 0 ? TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2} : g[Grip];
  TPoint a, b;
  site->LogicalToDevice(from, a);
  site->LogicalToDevice({from.X + Delta.X, from.Y + Delta.Y}, b);
  site->ObjectMouseDown(mbLeft, Shift, a.X, a.Y, Grip, site->ClipObject());
  ASSERT_EQ(GhostList()->Count(), 1);
  site->MouseMove(Shift | TShiftState{ssLeft}, (a.X + b.X) / 2, (a.Y + b.Y) / 2);
  site->MouseMove(Shift | TShiftState{ssLeft}, b.X, b.Y);
  site->MouseUp(mbLeft, Shift, b.X, b.Y);
}

TEST_F(BackAdjust, TheCropIsMovedAndResizedWithTheMouseInTheFacesProportions) {
  auto d = Open();
  TfrmBackClipEditor* c = d->ClipEditor;
  c->Reset();
  ASSERT_EQ(c->ClipRect(), (TRect{5, 0, 55, 30}));
  DragCrop(c, -1, {-4, 2});
  EXPECT_EQ(c->ClipRect(), (TRect{1, 2, 51, 32}));
  EXPECT_EQ(c->lblPosition->Caption(), "左:1 上:2 / 幅:50 高:30(ピクセル)"_sj);
  EXPECT_TRUE(c->ClipEditor1->ClipObject()->Selected());
  // The bottom-right grip, Shift held: the face's proportions hold anyway.
  DragCrop(c, 7, {-25, 0}, {ssShift});
  const TRect r = c->ClipRect();
  EXPECT_EQ(r.Left, 1);
  EXPECT_EQ(r.Top, 2);
  EXPECT_LT(r.Width(), 50);
  EXPECT_NEAR(double(r.Width()) / r.Height(), 50.0 / 30.0, 0.1);
  EXPECT_EQ(d->GetResult()->FillColor().ImageData().ClipFilter().ClipRect(), r);
  EXPECT_EQ(UndoCount(), 0) << "no step may outlive the dialog";
}

TEST_F(BackAdjust, TheOverlayFrameDefaultsLoadsItsVariantAndIsChosenByClick) {
  {
    auto d = Open();
    TfrmBackFrameEditor* f = d->FrameEditor;
    // Without an overlay frame: black and 50 % on the copy at once.
    TLOBackImage* r = d->GetResult();
    EXPECT_EQ(r->BlendColor().Color(), clBlack);
    EXPECT_EQ(r->BackBlendRatio(), 50);
    EXPECT_EQ(f->seBlendRatio->Value(), 50);
    EXPECT_EQ(back->BackBlendRatio(), 100);
    ASSERT_EQ(f->cmbGenre->Items()->Count(), 2);
    EXPECT_FALSE(f->pnlWarning->Visible());
    f->FirstShow();
    EXPECT_FALSE(f->btnBlendCancel->Enabled());
    f->ImageBrowser->SetSelectedIndex(0);
    f->cbShade->SetChecked(true);
    EXPECT_EQ(r->BlendPicture().ImageID(), Collection("Frame/Simple/F1B.bmp"));
    f->cbShade->SetChecked(false);
    EXPECT_EQ(r->BlendPicture().ImageID(), Collection("Frame/Simple/F1P.bmp"));
    EXPECT_TRUE(f->btnBlendCancel->Enabled());
    f->tbBlendRatio->SetPosition(70);
    EXPECT_EQ(r->BackBlendRatio(), 70);
    EXPECT_EQ(f->seBlendRatio->Value(), 70);
    f->ColorChosen(TColor(0x0000FF));
    EXPECT_EQ(r->BlendColor().Color(), TColor(0x0000FF));
    f->btnBlendCancelClick();
    EXPECT_TRUE(IsPictureEmpty(&r->BlendPicture()));
  }
  // A stored frame is found in its genre with its variant.
  for (auto [file, blurred] : {std::pair{"Frame/Hana/H1B.bmp", true}, std::pair{"Frame/Hana/H1P.bmp", false}}) {
    SCOPED_TRACE(file);
    TPictureEx p;
    ASSERT_TRUE(LoadPictureFile(nullptr, &p, Collection(file)));
    back->SetBlendPicture(&p);
    back->SetBackBlendRatio(30);
    auto d = Open();
    TfrmBackFrameEditor* f = d->FrameEditor;
    EXPECT_EQ(f->cmbGenre->ItemIndex(), 1);
    EXPECT_EQ(f->cbShade->Checked(), blurred);
    EXPECT_EQ(f->seBlendRatio->Value(), 30);
    f->FirstShow();
    EXPECT_EQ(f->ImageBrowser->GetSelectedIndex(), 0);
    EXPECT_TRUE(f->btnBlendCancel->Enabled());
  }
}

TEST_F(BackAdjust, TilingAndEffectsGoIntoTheResult) {
  auto d = Open();
  d->TilingEditor->cbTile->SetChecked(true);
  EXPECT_TRUE(d->TilingEditor->cbEveryLine->Enabled());
  d->TilingEditor->cbEveryLine->SetChecked(true);
  d->EffectEditor->rgMode->SetItemIndex(1);
  d->EffectEditor->rbMTSepia->SetChecked(true);
  TLOBackImage* r = d->GetResult();
  EXPECT_TRUE(r->FillColor().Tile());
  EXPECT_TRUE(r->FillColor().TileShift());
  EXPECT_EQ(r->FillColor().ImageData().MonotoneFilter().RefColor(), MonotoneSepia);
  EXPECT_FALSE(back->FillColor().Tile());
}

class BackAdjustLoop : public BackAdjust {
 protected:
  bool Edit(TDialogExit How, std::function<void(TfrmBackImageEditor*)> Step) {
    AnswerModal(How, [Step](TCustomForm* f) {
      auto* d = dynamic_cast<TfrmBackImageEditor*>(f);
      ASSERT_TRUE(d);
      Step(d);
    });
    return DODesignerList().EditObject(back);
  }
};

TEST_F(BackAdjustLoop, OKTakesTheAdjustmentsAsOneStepAndRemembersTheTab) {
  // A picture whose file is gone starts in the adjustment dialog.
  back->FillColor().ImageData().Picture().SetImageID("");
  // (An object without an overlay frame takes black and 50 % at once.)
  back->BlendColor().SetColor(clBlack);
  back->SetBackBlendRatio(50);
  const AnsiString before = StreamBytes(back);
  ASSERT_TRUE(Edit(TDialogExit::Ok, [](TfrmBackImageEditor* d) {
    d->TabbedPanel1->SetTabIndex(apEffect);
    d->TabbedPanel1Change();
    d->TilingEditor->cbTile->SetChecked(true);
  }));
  EXPECT_TRUE(back->FillColor().Tile());
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(BackgroundRunState().AdjustmentTab, int(apEffect));
  UndoLast();
  EXPECT_EQ(StreamBytes(back), before);

  // The next one opens on that tab; OK without a change records nothing.
  ClearUndo();
  ASSERT_TRUE(
      Edit(TDialogExit::Ok, [](TfrmBackImageEditor* d) { EXPECT_EQ(d->Notebook1->PageIndex(), int(apEffect)); }));
  EXPECT_EQ(StreamBytes(back), before);
  EXPECT_EQ(UndoCount(), 0);

  // Cancel, Escape and the close box change nothing.
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(how, [](TfrmBackImageEditor* d) {
      d->TilingEditor->cbTile->SetChecked(true);
      d->ClipEditor->EdgeClick(0);
    })) << vn::test::ExitName(how);
    EXPECT_EQ(StreamBytes(back), before) << vn::test::ExitName(how);
  }
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(BackAdjustLoop, ReselectGoesBackWithoutTheAdjustmentsOrTheTab) {
  back->FillColor().ImageData().Picture().SetImageID("");
  BackgroundRunState().AdjustmentTab = apImage;
  // "<< 再選択" from the adjustment dialog, then Cancel in the background dialog.
  AnswerModal(TDialogExit::Ok, [](TCustomForm* f) {
    auto* d = dynamic_cast<TfrmBackImageEditor*>(f);
    ASSERT_TRUE(d);
    d->TabbedPanel1->SetTabIndex(apFrame);
    d->TabbedPanel1Change();
    d->TilingEditor->cbTile->SetChecked(true);
    AnswerModal(TDialogExit::Cancel, [](TCustomForm* g) {
      auto* b = dynamic_cast<TfrmBackGround2002*>(g);
      ASSERT_TRUE(b);
      EXPECT_FALSE(b->Copy()->FillColor().Tile());
    });
    d->btnSelect->Click();
    d->btnOK->SetEnabled(false);  // the helper's OK click must not override the choice
  });
  const AnsiString before = StreamBytes(back);
  EXPECT_FALSE(DODesignerList().EditObject(back));
  EXPECT_EQ(StreamBytes(back), before);
  EXPECT_EQ(BackgroundRunState().AdjustmentTab, int(apImage));
}

using BackAdjustPictures = BackAdjust;

TEST_F(BackAdjustPictures, TheCropAndTheFramePages) {
  auto d = Open();
  d->Show();
  d->TabbedPanel1->SetTabIndex(apClip);
  d->TabbedPanel1Change();
  d->ClipEditor->Reset();  // the face's proportions, inside the margin
  vn::test::SaveDialogPicture(d->Handle(), "background_adjust_clip");
  d->TabbedPanel1->SetTabIndex(apFrame);
  d->TabbedPanel1Change();
  d->FrameEditor->ImageBrowser->SetSelectedIndex(0);
  d->FrameEditor->ClickAction();
  ASSERT_TRUE(WaitForThumbnails(d->FrameEditor->ImageBrowser));
  vn::test::SaveDialogPicture(d->Handle(), "background_adjust_frame");
  d->Hide();
}

}  // namespace
