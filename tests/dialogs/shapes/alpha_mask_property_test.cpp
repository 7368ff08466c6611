// First: the undo list is the TActionList here.
#include "editor/draw_site_actions.h"
//
#include "dialogs/shapes/alpha_mask_property.h"

#include "base/controls/tabbed_panel.h"
#include "base/picture_utils.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/gallery_fixture.h"
#include "dialogs/content/shade_window.h"
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/frame/object_preview.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/pictures/browser_fixture.h"
#include "graphics/picture_files.h"
#include "layout/objects/alpha_mask.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/range_controls.h"
#include "support/shape_site.h"

using namespace vn::test;

namespace {

// Holds one mask with known settings: blend 20, angle 30 and a rectangle 300 wide and 200 high.
// The tests compare the dialog's controls with these numbers, so changing one here means changing
// the expectations below.
class AlphaMaskProperty : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    UseShippedContent();
    WriteSettingBool("UseColorSpecHistory", false);
    // The site takes ownership; mask only borrows the object and stays usable as long as the site
    // lives.
    mask = &site.Add(std::make_unique<TLOAlphaMask>());
    TPictureEx picture;
    // A bitmap that fails to load ends SetUp with a fatal failure, so no test body runs on a mask
    // without its picture.
    ASSERT_TRUE(LoadPictureFile(nullptr, &picture, Figure("Kihon", "SK001P.bmp")));
    mask->SetPicture(&picture);
    mask->SetObjectRect(TRect{100, 100, 400, 300});
    mask->FillColor().SetColor(0x0000FF);
    mask->SetBlendRatio(20);
    mask->SetAngle(30);
  }
  // Finds the genre's folder in the content tree, cuts the result back to its path with the
  // trailing separator and appends the file name. The name itself is not checked here; a wrong one
  // shows up when the picture is loaded.
  static AnsiString Figure(const char* Genre, const char* Name) {
    return ExtractFilePath(LocateContentFolderFile(AnsiString("Data\\Shade\\") + Genre + "\\")) + Name;
  }
  // The answer has to be registered before EditObject, which runs the modal dialog and returns
  // only once it is closed. The result is true after OK, even if nothing was changed, and false
  // after the other exits.
  bool Edit(TDrawObject* Obj, TDialogExit How, std::function<void(TfrmAlphaMaskProperty*)> Step = {}) {
    AnswerModalOf<TfrmAlphaMaskProperty>(How, Step);
    return DODesignerList().EditObject(Obj);
  }
  ShapeSite site{2000, 2000};
  TLOAlphaMask* mask = nullptr;
};

// Leaves with Cancel, so each change made in the step may reach the preview's copy but not the
// mask on the site.
TEST_F(AlphaMaskProperty, ControlsShowTheFigureAndMoveTheUnrotatedCopy) {
  Edit(mask, TDialogExit::Cancel, [](TfrmAlphaMaskProperty* f) {
    EXPECT_EQ(f->Caption(), "シェード図形の設定"_sj);
    EXPECT_EQ(f->HelpContext(), 5035);
    EXPECT_FALSE(HelpPageOf(f->HelpContext()).empty());
    EXPECT_FALSE(f->IsNew());
    // The copy lies flat at angle 0 while the position page shows the real 30, so the rotation has
    // to be read from that page and not from the preview object.
    auto* copy = dynamic_cast<TLOAlphaMask*>(f->Preview->Object());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Angle(), 0);
    EXPECT_EQ(f->frmPosition->esRotate->Value(), 30);
    EXPECT_TRUE(f->frmPosition->esWidth->Enabled());
    EXPECT_EQ(f->Blend.Track->Position(), 20);
    EXPECT_EQ(f->Blend.Edit->Value(), 20);
    // Track bar and edit drive each other: 60 set on the bar must arrive in the edit, then 35 set
    // in the edit must arrive on the bar. Different numbers are used so that a leftover value
    // cannot pass.
    f->Blend.Track->SetPosition(60);
    EXPECT_EQ(copy->BlendRatio(), 60);
    EXPECT_EQ(f->Blend.Edit->Value(), 60);
    f->Blend.Edit->SetValue(35);
    EXPECT_EQ(copy->BlendRatio(), 35);
    EXPECT_EQ(f->Blend.Track->Position(), 35);
    f->frmColor->ChooseSolidColor(clGreen);
    EXPECT_EQ(copy->FillColor().Color(), clGreen);
    f->frmPosition->esWidth->SetValue(150);
    EXPECT_EQ(copy->GetWidth(), 150);
  });
  EXPECT_EQ(mask->BlendRatio(), 20);
}

TEST_F(AlphaMaskProperty, OneStepAfterAChangeAndNoneWithoutOrOnCancel) {
  // The streamed bytes stand for the whole object, so a comparison also catches changes in
  // properties the test does not name.
  const AnsiString before = StreamBytes(mask);
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    EXPECT_FALSE(Edit(mask, how, [](TfrmAlphaMaskProperty* f) {
      f->Blend.Track->SetPosition(80);
      f->frmPosition->esRotate->SetValue(90);
    }));
    EXPECT_EQ(StreamBytes(mask), before) << ExitName(how);
  }
  // OK without a change still reports success, but the object stays identical byte for byte and no
  // undo step appears.
  EXPECT_TRUE(Edit(mask, TDialogExit::Ok));
  EXPECT_EQ(StreamBytes(mask), before);
  EXPECT_EQ(UndoList.Count(), 0);

  // A new figure through the chooser, and the angle from the position page.
  EXPECT_TRUE(Edit(mask, TDialogExit::Ok, [](TfrmAlphaMaskProperty* f) {
    f->Blend.Track->SetPosition(80);
    f->frmPosition->esRotate->SetValue(45);
    // The chooser opens modally from inside the property dialog, so its answer is registered here,
    // before btnSelectClick starts it.
    AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
      EXPECT_EQ(s->Gallery->ImageBrowser->GetSelectedIndex(), 0);
      // The mask begins with SK001P.bmp, shown as index 0; index 3 therefore picks SK004P.bmp, the
      // name checked after OK.
      s->Gallery->ImageBrowser->SetSelectedIndex(3);
      s->actOK->Update();
    });
    f->btnSelectClick();
  }));
  EXPECT_EQ(mask->BlendRatio(), 80);
  EXPECT_EQ(mask->Angle(), 45);
  EXPECT_EQ(ExtractFileName(mask->Picture().ImageID()), "SK004P.bmp");
  // Still 400 - 100 = 300: exchanging the picture of an existing figure keeps its size, unlike a
  // new figure.
  EXPECT_EQ(mask->GetWidth(), 300);
  ASSERT_EQ(UndoList.Count(), 1);
  AnsiString undoName;
  UndoList.GetUndoName(undoName);
  EXPECT_EQ(undoName, "設定変更"_sj);
  // One undo takes back the blend ratio, the angle and the picture together.
  UndoList.Undo();
  EXPECT_EQ(StreamBytes(mask), before);
}

TEST_F(AlphaMaskProperty, ANewFigureStartsWithTheChooserAndTakesItsPicturesSize) {
  // Cancelling the chooser ends the edit unshown.
  {
    TLOAlphaMask fresh;
    AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Cancel);
    EXPECT_FALSE(DODesignerList().EditObject(&fresh));
    EXPECT_TRUE(IsPictureEmpty(&fresh.Picture()));
  }
  TLOAlphaMask fresh;
  // A start size that OK is expected to replace with the one fitted to the chosen picture.
  fresh.SetObjectRect(TRect{0, 0, 900, 900});
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
    s->Gallery->ImageBrowser->SetSelectedIndex(1);
    s->actOK->Update();
  });
  // Both answers are set up before EditObject, because the chooser and the property dialog follow
  // each other within that single call.
  AnswerModalOf<TfrmAlphaMaskProperty>(TDialogExit::Ok, [](TfrmAlphaMaskProperty* f) {
    EXPECT_TRUE(f->IsNew());
    EXPECT_EQ(f->Notebook1->PageIndex(), 0);
    EXPECT_FALSE(f->frmPosition->esWidth->Enabled());
    EXPECT_FALSE(f->frmPosition->esHeight->Enabled());
    EXPECT_FALSE(IsPictureEmpty(&f->Picture()));
  });
  EXPECT_TRUE(DODesignerList().EditObject(&fresh));
  EXPECT_EQ(ExtractFileName(fresh.Picture().ImageID()), "SK002P.bmp");
  const TSize fit = fresh.GetPictureFitSize(&fresh.Picture());
  EXPECT_EQ(fresh.GetWidth(), fit.cx);
  EXPECT_EQ(fresh.GetHeight(), fit.cy);
  EXPECT_EQ(UndoList.Count(), 0);
}

// The insert command: the chooser first; cancelled, nothing is placed.
TEST_F(AlphaMaskProperty, InsertingAFigureChoosesItFirst) {
  // A site of its own, so the object counts of 0 and 1 are not disturbed by the fixture's mask.
  ShapeSite empty{2000, 2000};
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Cancel);
  DODesignerList().InsertObject(&empty.Site, "TLOAlphaMask");
  TDOList list;
  empty.Site.GetObjects(list, false);
  EXPECT_EQ(list.Count(), 0);
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* s) {
    s->Gallery->ImageBrowser->SetSelectedIndex(4);
    s->actOK->Update();
  });
  AnswerModalOf<TfrmAlphaMaskProperty>(TDialogExit::Ok);
  DODesignerList().InsertObject(&empty.Site, "TLOAlphaMask");
  TDOList after;
  empty.Site.GetObjects(after, false);
  ASSERT_EQ(after.Count(), 1);
  auto* placed = dynamic_cast<TLOAlphaMask*>(after.Items(0));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(ExtractFileName(placed->Picture().ImageID()), "SK005P.bmp");
}

class AlphaMaskPropertyPictures : public AlphaMaskProperty {};

TEST_F(AlphaMaskPropertyPictures, BothPages) {
  for (int page = 0; page < 2; ++page)
    Edit(mask, TDialogExit::Cancel, [&](TfrmAlphaMaskProperty* f) {
      f->Notebook1->SetPageIndex(page);
      f->TabbedPanel1->SetTabIndex(page);
      SaveDialogPicture(f->Handle(), page == 0 ? "alpha_mask_fill" : "alpha_mask_position");
      // Returns to the first page once the picture is saved, so the dialog is not left on the
      // position page for a later run.
      f->Notebook1->SetPageIndex(0);
    });
}

}  // namespace
