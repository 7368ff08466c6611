/*
 * Tests the dialogs that choose where a picture comes from, with their pages for clip art, files,
 * the clipboard, a scanner and a plug-in, as well as the Photo CD dialog the file loader opens. A
 * page's picture enables OK, OK sets the modal result, and GetResult then hands over the picture
 * with its source kind. Scanner and plug-in page are faked through hooks. Dialogs are mostly
 * worked without being shown, and where one does run modally its answer is queued beforehand.
 */
#include "dialogs/pictures/source_dialogs.h"

#include "base/controls/panels.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/pictures/browser_fixture.h"
#include "dialogs/pictures/clipart_browser_form.h"
#include "dialogs/pictures/file_browser_form.h"
#include "graphics/formats/photo_cd.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/message_dialog.h"
#include "platform/pcd_test_file.h"
#include "platform/vcl/widget_link.h"
#include "platform/vcl/std_controls.h"

namespace {

// A 2 x 2 bitmap of 24 bits as the clipboard holds it.
std::string PackedDib() {
  // 40 bytes of header and 16 of pixels: a row of two pixels takes 6 bytes and is padded to 8, and
  // there are two rows.
  std::string dib(40 + 16, '\0');
  auto put = [&](std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) dib[at + i] = char(v >> (8 * i));
  };
  // The header fields at their offsets: header size, width, height, planes, bits per pixel and
  // image size. The fields not written stay zero, which for the compression means uncompressed.
  put(0, 40, 4), put(4, 2, 4), put(8, 2, 4), put(12, 1, 2), put(14, 24, 2), put(20, 16, 4);
  for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = char(0x80);
  return dib;
}

void FillBitmap(TPicture& Picture, int W, int H, TColor Color) {
  Picture.Bitmap().SetPixelFormat(pf24bit);
  Picture.Bitmap().SetSize(W, H);
  Picture.Bitmap().Canvas().Brush().SetColor(Color);
  Picture.Bitmap().Canvas().FillRect(Rect(0, 0, W, H));
}

// The Photo CD dialog the loader runs modally.
TfrmPhotoCD* ShownPhotoCD() {
  // Null when the modal window belongs to another class of dialog.
  return dynamic_cast<TfrmPhotoCD*>(vn::vcl::ControlOf(QApplication::activeModalWidget()));
}

// Answers the Photo CD dialog the loader is about to run, after checking its size choice.
void AnswerPhotoCD(bool Ok, int SizeIndex) {
  // The arguments are captured by value, since this step runs after AnswerPhotoCD has returned.
  vn::test::WhenModal([Ok, SizeIndex] {
    TfrmPhotoCD* dialog = ShownPhotoCD();
    if (!dialog) {
      ADD_FAILURE() << "no Photo CD dialog";
      // Closes the unexpected dialog, so that its modal loop ends and the test fails rather than
      // hangs.
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    EXPECT_EQ(dialog->rgSize->ItemIndex(), SizeIndex);
    (Ok ? static_cast<TButton*>(dialog->btnOK) : dialog->btnCancel)->Click();
  });
}

class PictureSources : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // These tests bring their own scanner and plug-in page, or none.
    SetAcquisitionHooks({});
    SetPluginPageHooks({});
    Clipboard()->Clear();
    Put("Illust/Illust.dat", "[a]\nName=イラスト\nDir=Data\\Illust\\OnePoint\n"_sj);
    clipArt = PutBitmap("Illust/OnePoint/OP001.bmp", 6, 4);
    photo = PutBitmap("../../photos/photo.bmp", 5, 3);
  }
  void TearDown() override {
    // The scanner hook holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    SetAcquisitionHooks({});
    SetPluginPageHooks({});
    Clipboard()->Clear();
    BrowserTest::TearDown();
  }
  // A scanner that delivers a W x 1 picture, or is cancelled.
  void FakeScanner(TModalResult Result, int W = 7) {
    // The first hook counts how often a scanner is selected and always succeeds. The second draws
    // a picture only for mrOk, so a cancelled scan delivers nothing.
    SetAcquisitionHooks({[this](TComponent*) { return ++selected > 0; },
                         [Result, W](TComponent*, TPicture& Picture) {
                           if (Result == mrOk) FillBitmap(Picture, W, 1, clRed);
                           return Result;
                         }});
  }
  std::string clipArt, photo;
  int selected = 0;
};

TEST_F(PictureSources, EachPageGivesItsPictureAndKind) {
  TfrmIllust2 dialog(nullptr);
  ASSERT_EQ(dialog.TabbedPanel1->Tabs().Count(), 4);  // no plug-in page without its module
  EXPECT_EQ(dialog.CurrentPage(), spClipArt);
  EXPECT_FALSE(dialog.OKEnabled());
  dialog.OnePointBrowser->ImageBrowser->SetSelectedIndex(0);
  ASSERT_TRUE(dialog.OKEnabled());
  dialog.actOKExecute();
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  TPictureEx result;
  EXPECT_EQ(dialog.GetResult(&result), isOnePoint);
  EXPECT_EQ(result.ImageID(), clipArt);
  EXPECT_EQ(result.Width(), 6);

  // The same dialog is used a second time, so the mrOk of the first choice is cleared.
  dialog.SetModalResult(mrNone);
  dialog.ShowPage(spFile);
  // This dialog is never shown, so the browser's first showing is carried out by hand before a
  // file is selected.
  dialog.FileBrowser->FirstShow();
  dialog.FileBrowser->ShowFile(photo);
  dialog.actOKExecute();
  EXPECT_EQ(dialog.GetResult(&result), isFile);
  EXPECT_EQ(result.ImageID(), photo);
  EXPECT_EQ(result.Width(), 5);

  // The clipboard's picture arrives as the dialog starts and comes back as a file's.
  Clipboard()->SetAsBytes(CF_DIB_FORMAT, PackedDib());
  TfrmIllust2 pasting(nullptr);
  pasting.ShowPage(spClipboard);
  ASSERT_TRUE(pasting.OKEnabled());
  pasting.actOKExecute();
  EXPECT_EQ(pasting.GetResult(&result), isFile);
  EXPECT_EQ(result.Width(), 2);
}

TEST_F(PictureSources, CancelLeavesTheCallersPictureAsItWas) {
  TPictureEx original;
  ASSERT_TRUE(LoadPictureFile(nullptr, &original, photo));
  TfrmIllust2 dialog(nullptr);
  dialog.SetSource(isFile, &original);
  EXPECT_EQ(dialog.CurrentPage(), spFile);
  // Queued before ShowModal, which blocks until the step has clicked Cancel.
  vn::test::WhenModal([&] {
    dialog.FileBrowser->FirstShow();
    EXPECT_EQ(dialog.FileBrowser->GetSelectedFileName(), photo);  // the picture's file is shown
    dialog.btnCancel->Click();
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(original.ImageID(), photo);
  EXPECT_EQ(original.Width(), 5);
}

TEST_F(PictureSources, TheScannerPage) {
  {
    TfrmIllust2 dialog(nullptr);
    dialog.ShowPage(spTwain);
    // With the acquisition hooks emptied in SetUp, the button can only report the missing layer,
    // and OK stays disabled.
    dialog.btnTwainClick();  // no acquisition layer here
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], AcquisitionMissingMessage());
    EXPECT_FALSE(dialog.OKEnabled());
  }
  // A scanner's picture goes straight back to the scanner, without the dialog.
  TPictureEx old;
  FillBitmap(old, 3, 3, clBlue);
  FakeScanner(mrOk);
  TfrmIllust2 again(nullptr);
  again.SetSource(isTwain, &old);
  // No answer is queued, so this returns only because the dialog never opens. The scanned picture
  // is 7 wide and the old one 3, which tells them apart.
  EXPECT_EQ(again.ShowModal(), mrOk);
  EXPECT_EQ(selected, 1);
  TPictureEx result;
  EXPECT_EQ(again.GetResult(&result), isTwain);
  EXPECT_EQ(result.Width(), 7);

  FakeScanner(mrCancel);
  TfrmIllust2 cancelled(nullptr);
  cancelled.SetSource(isTwain, &old);
  EXPECT_NE(cancelled.ShowModal(), mrOk);
  // A cancelled scan leaves the caller's 3 x 3 picture in place.
  EXPECT_EQ(old.Width(), 3);
}

TEST_F(PictureSources, TheUsersImageChooserHasNoClipArtAndAPluginPageWhenThereIsOne) {
  TPictureEx made;
  FillBitmap(made, 4, 2, clGreen);
  // The three hooks create the page, say whether it has a picture and hand that picture over. The
  // last returns a pointer to made, which therefore has to outlive the dialogs below.
  SetPluginPageHooks({[](TComponent* Owner) { return new TForm(Owner); }, [](TForm*) { return true; },
                      [&made](TForm*) -> const TPicture* { return &made; }});
  TfrmSelectUserImage dialog(nullptr);
  ASSERT_EQ(dialog.TabbedPanel1->Tabs().Count(), 4);
  EXPECT_EQ(dialog.TabbedPanel1->Tabs()[0], "ファイル"_sj);
  EXPECT_EQ(dialog.TabbedPanel1->Tabs()[3], "プラグイン"_sj);
  EXPECT_EQ(dialog.OnePointBrowser, nullptr);
  TPictureEx shownPicture;
  ASSERT_TRUE(LoadPictureFile(nullptr, &shownPicture, photo));
  dialog.SetPicture(&shownPicture);
  // The file page opens in the folder of the picture it was given.
  EXPECT_EQ(dialog.FileBrowser->edtPath->Text(), ExcludeTrailingPathDelimiter(ExtractFilePath(photo)));
  dialog.ShowPage(spPlugin);
  ASSERT_TRUE(dialog.OKEnabled());
  dialog.actOKExecute();
  EXPECT_EQ(dialog.Picture().Width(), 4);

  TfrmIllust2 illust(nullptr);
  illust.SetSource(isPlugin, &made);
  // This chooser has the clip-art tab as well, so the plug-in page is at index 4 here and at 3 in
  // the one above.
  EXPECT_EQ(illust.TabbedPanel1->TabIndex(), 4);
}

TEST(PhotoCDChoices, RotationAndFlipsMakeTheTransform) {
  struct Case {
    int rotate;
    bool vert, horz;
    int transform;
  };
  const Case cases[] = {{0, false, false, 0}, {1, false, false, 7}, {2, false, false, 3}, {3, false, false, 4},
                        {1, true, false, 6},  {0, true, true, 3},   {3, false, true, 6}};
  // In these rows the rotations give 0, 7, 3 and 4, a vertical flip toggles bit 1 and a horizontal
  // flip bit 2. So 7 with a vertical flip and 4 with a horizontal one both give 6, and the two
  // flips together equal the half turn, 3.
  for (const Case& c : cases)
    EXPECT_EQ(PhotoCDTransform(c.rotate, c.vert, c.horz), c.transform) << c.rotate << c.vert << c.horz;
}

TEST_F(PictureSources, APhotoCDFileThatCannotBeOpenedIsToldOnceAndGivesNothing) {
  std::vector<AnsiString> messages;
  // The hook refers to the local list of messages, so the previous hook is put back before the
  // first assert, which could leave the test early.
  auto previous = vn::vcl::SetMessageDlgHook([&](const vn::vcl::TMessageDlgRequest& r) {
    messages.push_back(r.Msg);
    return mrOk;
  });
  TfrmPhotoCD dialog(nullptr);
  dialog.FileName = Put("photo.pcd", "not a photo cd");
  dialog.FirstActivate();
  dialog.FirstActivate();  // the message box took the activation away and gave it back
  vn::vcl::SetMessageDlgHook(previous);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], dialog.FileName + "をオープンできません"_sj);
  EXPECT_EQ(dialog.rgSize->ItemIndex(), 1);
  EXPECT_EQ(dialog.rgColor->ItemIndex(), 1);
  dialog.btnOKClick();
  // OK closes the dialog even when no picture could be read, so the result alone does not show
  // that there is one.
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  EXPECT_FALSE(dialog.Picture().Graphic() && !dialog.Picture().Graphic()->Empty());
}

TEST_F(PictureSources, APhotoCDPictureAtTheChosenSizeAndTurn) {
  const std::string file = (root / "photo.pcd").string();
  vn::test::WritePcdFile(file, PCD_BASE_4, 0, [](int x, int, int w, int) {
    return vn::test::Ycc{uint8_t(x < w / 2 ? 200 : 40), 156, 137};
  });
  {
    TfrmPhotoCD dialog(nullptr);
    dialog.FileName = file;
    dialog.FirstActivate();
    EXPECT_EQ(dialog.ipnlView->Picture().Width(), 384);  // "中" at first
    dialog.cmbRotate->SetItemIndex(1);
    // Setting the combo box in code does not redraw the view here, so the turn is applied by hand.
    // The 384 x 256 picture then stands upright, 256 wide.
    dialog.Render();
    EXPECT_EQ(dialog.Access().GetTransform(), 7);
    EXPECT_EQ(dialog.ipnlView->Picture().Width(), 256);
    // The smallest size is 192 x 128, and with the quarter turn still in force it becomes 128 wide
    // and 192 high.
    dialog.rgSize->SetItemIndex(0);  // renders by itself
    EXPECT_EQ(dialog.ipnlView->Picture().Height(), 192);
    dialog.btnOKClick();
    EXPECT_EQ(dialog.Picture().Width(), 128);
  }
  // The size chosen with OK is the next dialog's; the loader opens the dialog for the file.
  TPictureEx loaded;
  // Expects size 0, the choice confirmed just before. The turn is not carried over: the picture
  // loads 192 wide, lying down again.
  AnswerPhotoCD(true, 0);
  ASSERT_TRUE(LoadPictureFile(nullptr, &loaded, file));
  EXPECT_EQ(loaded.Width(), 192);
  EXPECT_EQ(loaded.ImageID(), file);
  TPictureEx kept;
  AnswerPhotoCD(false, 0);
  EXPECT_FALSE(LoadPictureFile(nullptr, &kept, file));  // cancelled: the caller's picture stays
  EXPECT_FALSE(kept.Graphic());
}

using PictureSourcePictures = BrowserTest;

// Saves pictures of the choosers for viewing, under a suite name that is merely an alias of the
// browser fixture.
TEST_F(PictureSourcePictures, TheChoosersAsTheUserSeesThem) {
  UseShippedContent();
  Clipboard()->Clear();
  {
    TfrmIllust2 dialog(nullptr);
    dialog.Show();
    // Thumbnails arrive after the dialog has appeared, so the picture is saved once they are
    // there.
    ASSERT_TRUE(WaitForThumbnails(dialog.OnePointBrowser->ImageBrowser));
    vn::test::SaveDialogPicture(dialog.Handle(), "illust_clipart");
    dialog.ShowPage(spTwain);
    vn::test::SaveDialogPicture(dialog.Handle(), "illust_twain");
    dialog.Hide();
  }
  {
    TfrmSelectUserImage dialog(nullptr);
    // /proc/self/exe is the Linux link to the running program, so the folder is found beside the
    // test binary whatever the working directory is.
    dialog.FileBrowser->edtPath->SetText(
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Data/BackGrnd/Yoko/Hana").string());
    dialog.Show();
    dialog.FileBrowser->FirstShow();
    ASSERT_TRUE(WaitForThumbnails(dialog.FileBrowser->ImageBrowser));
    vn::test::SaveDialogPicture(dialog.Handle(), "select_user_image");
    dialog.Hide();
  }
  const std::string pcd = (root / "sample.pcd").string();
  // Brightness rises from 60 at the left to just under 210 at the right, and one colour channel
  // rises from top to bottom, so a turned or mirrored picture would show. The values stay within a
  // byte.
  vn::test::WritePcdFile(pcd, PCD_BASE_4, 0, [](int x, int y, int w, int h) {
    return vn::test::Ycc{uint8_t(60 + 150 * x / w), uint8_t(110 + 90 * y / h), 137};
  });
  TfrmPhotoCD photoCD(nullptr);
  photoCD.FileName = pcd;
  photoCD.Show();
  vn::test::SaveDialogPicture(photoCD.Handle(), "photo_cd");
  photoCD.Hide();
}

}  // namespace
