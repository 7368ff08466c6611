/*
 * Tests the dialog that picks a face photo or a mark, both through SelectFacePicture, which runs
 * it modally, and on dialogs built directly. Pictures come from a file, the clipboard, a scanner
 * hook and a logo maker, and the fakes deliver different widths, so the width tells which source
 * was used. The hooks, the settings and the clipboard are shared by the whole process and are put
 * back after use.
 */
#include "dialogs/pictures/select_face.h"

#include <gtest/gtest.h>

#include "base/app_frame.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "dialogs/content/logo_property.h"
#include "dialogs/pictures/acquisition.h"
#include "dialogs/pictures/picture_dialog_fixture.h"
#include "dialogs/pictures/source_dialogs.h"
#include "editor/profile_form.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"

using namespace vn::test;

namespace {

class SelectFace : public PictureDialogTest {
 protected:
  // The tests install hooks that may refer to their own local variables, so the regular ones must
  // be back before another test can call them.
  void TearDown() override {
    SetLogoPictureMaker(MakeLogoPicture);
    InstallAcquisition();
    Clipboard()->Clear();
    PictureDialogTest::TearDown();
  }
};

TEST_F(SelectFace, TheProfileWindowsChoiceReturnsThePictureChosenAndCancelKeepsTheOld) {
  TPicture picture;
  MakePicture(picture, 10, 10);
  const std::string photo = PutBitmap("photo.bmp", 40, 30);
  AnswerModalOf<TfrmSelectFace>(TDialogExit::Ok, [&](TfrmSelectFace* f) {
    EXPECT_EQ(f->Caption(), "顔写真"_sj);
    EXPECT_EQ(f->HelpContext(), hcSelectFace);
    EXPECT_FALSE(f->btnLogo->Visible());
    EXPECT_EQ(f->GetPicture().Width(), 10) << "the present picture first";
    EXPECT_TRUE(f->LoadFile(photo));
  });
  EXPECT_TRUE(SelectFacePicture(nullptr, "顔写真"_sj, false, picture));
  EXPECT_EQ(picture.Width(), 40);

  AnswerModalOf<TfrmSelectFace>(TDialogExit::Cancel,
                                [&](TfrmSelectFace* f) { f->LoadFile(PutBitmap("b.bmp", 5, 5)); });
  EXPECT_FALSE(SelectFacePicture(nullptr, "顔写真"_sj, false, picture));
  // Still the 40 of the first choice: the 5 x 5 picture loaded before Cancel stayed inside the
  // dialog.
  EXPECT_EQ(picture.Width(), 40);
}

TEST_F(SelectFace, ClipboardScannerAndLogo) {
  TfrmSelectFace dialog(nullptr);
  EXPECT_TRUE(dialog.btnLogo->Visible()) << "the logo dialog makes marks";
  dialog.UpdateClipboardButton();
  EXPECT_FALSE(dialog.btnFromClipboard->Enabled());
  // The substr drops the 14-byte BMP file header, which the clipboard's DIB format does not have.
  Clipboard()->SetAsBytes(CF_DIB_FORMAT, FileBytes(PutBitmap("clip.bmp", 12, 6)).substr(14));
  dialog.UpdateClipboardButton();
  ASSERT_TRUE(dialog.btnFromClipboard->Enabled());
  dialog.btnFromClipboardClick();
  EXPECT_EQ(dialog.GetPicture().Width(), 12);

  // The first hook selects a scanner and the second delivers the picture, here 7 x 3.
  SetAcquisitionHooks({[](TComponent*) { return true; },
                       [](TComponent*, TPicture& Picture) {
                         MakePicture(Picture, 7, 3);
                         return TModalResult(mrOk);
                       }});
  dialog.btnTwainClick();
  EXPECT_EQ(dialog.GetPicture().Width(), 7);

  // The logo at the menu's resolution, or at the special setting's, bounded.
  std::vector<int> asked;
  SetLogoPictureMaker([&](TComponent*, int Dpi, TPicture& Picture) {
    // Records the resolution asked for and also puts it into the width, so 360 gives a picture 36
    // wide.
    asked.push_back(Dpi);
    MakePicture(Picture, Dpi / 10, 5);
    return true;
  });
  TfrmSelectFace mark(nullptr);
  mark.SetFaceMode(false);
  EXPECT_TRUE(mark.btnLogo->Visible());
  EXPECT_EQ(mark.HelpContext(), hcSelectMark);
  mark.MakeLogo(360);
  EXPECT_EQ(mark.GetPicture().Width(), 36);
  // The setting is written before the next dialog is built, which then shows its resolution field.
  WriteSettingBool("EnableSpecialMenu", true);
  {
    TfrmSelectFace special(nullptr);
    ASSERT_TRUE(special.pnlPicScale->Visible());
    EXPECT_EQ(special.esPicScale->Value(), 180);
    special.esPicScale->SetValue(100000);
    EXPECT_EQ(special.esPicScale->Value(), 1200) << "a logo of a few inches, not a huge bitmap";
    // With the field shown, its value replaces the argument: the maker is asked for the bounded
    // 1200, not for 180.
    special.MakeLogo(180);
    special.esPicScale->SetValue(240);
  }
  TfrmSelectFace remembered(nullptr);
  // The 240 left in the previous dialog is found again in a new one, and it overrides the 360
  // passed below in the same way.
  EXPECT_EQ(remembered.esPicScale->Value(), 240);
  remembered.MakeLogo(360);
  EXPECT_EQ(asked, (std::vector<int>{360, 1200, 240}));
  WriteSettingBool("EnableSpecialMenu", false);
}

class SelectFacePictures : public SelectFace {};

TEST_F(SelectFacePictures, TheMarkChoice) {
  SetLogoPictureMaker([](TComponent*, int, TPicture&) { return false; });
  TPicture picture;
  MakePicture(picture, 60, 80);
  AnswerModalOf<TfrmSelectFace>(TDialogExit::Cancel, [](TfrmSelectFace* f) {
    QApplication::processEvents();
    SaveDialogPicture(f->Handle(), "select_face");
  });
  SelectFacePicture(nullptr, "マーク"_sj, true, picture);
}

}  // namespace
