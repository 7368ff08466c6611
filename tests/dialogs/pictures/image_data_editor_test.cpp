/*
 * Tests the picture quality dialog in two ways: opened by the fill panel's buttons, and built
 * directly with a face as its context. Through the panel, the answer is queued first, the click
 * runs the dialog to its end, and the panel's GetColorSpec then shows what was kept. Built
 * directly, the dialog gets its context first and its picture second, and the crop is checked
 * against the face's proportions.
 */
#include "dialogs/pictures/image_data_editor.h"

#include <gtest/gtest.h>

#include "base/controls/tabbed_panel.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "dialogs/fill/color_spec_panel.h"
#include "dialogs/pictures/clip_editor.h"
#include "dialogs/pictures/file_browser_form.h"
#include "dialogs/pictures/picture_dialog_fixture.h"
#include "dialogs/pictures/source_dialogs.h"
#include "dialogs/pictures/transparent_editor.h"
#include "layout/faces/face_info.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/std_controls.h"

using namespace vn::test;

namespace {

// Supplies a bitmap fill with a 120 x 80 picture, a size that differs from the pictures chosen
// later, so that a replacement shows in the width.
class ImageDataEditor : public PictureDialogTest {
 protected:
  void SetUp() override {
    PictureDialogTest::SetUp();
    WriteSettingBool("UseColorSpecHistory", false);
    TPicture p;
    MakePicture(p, 120, 80);
    fill.SetKind(cskBitmap);
    fill.ImageData().SetPicture(&p);
  }
  TColorSpec fill;
};

TEST_F(ImageDataEditor, APictureFillChoosesANewPictureThroughTheFillPanel) {
  TfrmColorSpec panel(nullptr);
  panel.SetColorSpec(&fill);
  ASSERT_TRUE(panel.btnFromFile->Visible());
  ASSERT_TRUE(panel.btnEffect->Visible());
  const std::string photo = PutBitmap("photos/photo.bmp", 30, 20);
  // Click does not return until the chooser closes, so the locals captured by reference are still
  // alive when this step runs.
  AnswerModalOf<TfrmSelectUserImage>(TDialogExit::Ok, [&](TfrmSelectUserImage* f) {
    f->FileBrowser->FirstShow();
    f->FileBrowser->ShowFile(photo);
    f->actOKExecute();
  });
  panel.btnFromFile->Click();
  TColorSpec* chosen = panel.GetColorSpec();
  EXPECT_EQ(chosen->GetKind(), cskBitmap);
  EXPECT_EQ(chosen->ImageData().Picture().Width(), 30);
  EXPECT_EQ(chosen->ImageData().Picture().ImageID(), photo);

  // The quality dialog edits the fill's picture; Cancel leaves it.
  AnswerModalOf<TfrmImageDataEditor>(TDialogExit::Cancel, [](TfrmImageDataEditor* f) {
    f->ImageData().ClipFilter().SetClipRect({0, 0, 10, 10});
  });
  panel.btnEffect->Click();
  // The new 30 x 20 picture came with a crop of its full size, and the cancelled 10 x 10 crop must
  // not replace it.
  EXPECT_EQ(panel.GetColorSpec()->ImageData().ClipFilter().ClipRect(), (TRect{0, 0, 30, 20}));
  AnswerModalOf<TfrmImageDataEditor>(TDialogExit::Ok, [](TfrmImageDataEditor* f) {
    EXPECT_EQ(f->Caption(), "イメージの画質調整"_sj);
    EXPECT_FALSE(f->frmTransparentEditor->btnSelect->Visible()) << "the fill panel chooses pictures itself";
    EXPECT_TRUE(f->TabbedPanel1->GetTabVisible(1));
    EXPECT_TRUE(f->TabbedPanel1->GetTabVisible(2));
    f->ImageData().ClipFilter().SetClipRect({0, 0, 10, 10});
    f->frmEffectEditor->rgMode->SetItemIndex(1);
    f->frmEffectEditor->seBrightness->SetValue(-20);
  });
  panel.btnEffect->Click();
  EXPECT_EQ(panel.GetColorSpec()->ImageData().ClipFilter().ClipRect(), (TRect{0, 0, 10, 10}));
  EXPECT_EQ(panel.GetColorSpec()->ImageData().LightFilter().Brightness(), -20);
}

TEST_F(ImageDataEditor, AFaceHoldsTheCropToItsProportionsUnlessTheFillIsTiled) {
  TFaceInfo face;
  face.SetRect({0, 0, 300, 300});
  face.SetFaceMargin(20);
  // A face that is filled once locks the crop to its proportions, while a tiled fill leaves the
  // crop free.
  for (bool tiled : {false, true}) {
    TfrmImageDataEditor dialog(nullptr);
    dialog.SetContext(&face, tiled, false);
    dialog.SetImageData(&fill.ImageData());
    EXPECT_EQ(dialog.frmClipEditor->ClipEditor1->ClipObject()->AspectLocked, !tiled) << tiled;
  }
  // The face's proportions come back with a picture of another size.
  TfrmImageDataEditor dialog(nullptr);
  dialog.SetContext(&face, false, false);
  dialog.SetImageData(&fill.ImageData());
  TPicture wide;
  MakePicture(wide, 200, 50);
  dialog.ImageData().SetPicture(&wide);
  // The face is 300 x 300 with the same margin all round, so its proportions stay square. The
  // largest square in a 200 x 50 picture has a side of 50, and centred it starts at (200 - 50) / 2
  // = 75.
  EXPECT_EQ(dialog.ImageData().ClipFilter().ClipRect(), (TRect{75, 0, 125, 50}));
}

class ImageDataEditorPictures : public ImageDataEditor {};

TEST_F(ImageDataEditorPictures, TheClipPage) {
  TfrmImageDataEditor dialog(nullptr);
  dialog.SetContext(nullptr, false, true);
  dialog.SetImageData(&fill.ImageData());
  // Queued ahead of ShowModal at the end of the test, which blocks until this step has saved the
  // picture and the dialog is cancelled.
  AnswerModalOf<TfrmImageDataEditor>(TDialogExit::Cancel, [](TfrmImageDataEditor* f) {
    f->Notebook1->SetPageIndex(1);
    f->TabbedPanel1->SetTabIndex(1);
    QApplication::processEvents();
    SaveDialogPicture(f->Handle(), "image_data_editor_clip");
    f->Notebook1->SetPageIndex(0);
  });
  dialog.ShowModal();
}

}  // namespace
