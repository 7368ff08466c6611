/*
 * Checks the frame browser and the dialog around it against an index of two genres. An entry names
 * up to three files, the thumbnail, the frame and the blurred frame, and the name handed out
 * depends on the selected entry and the tick box. SelectFile works backwards, from any of these
 * files to the genre and entry holding it. Genre and tick last for the run, so tests that change
 * them put them back. The last test shows the dialog over the shipped frames and saves its
 * picture.
 */
#include "dialogs/pictures/frame_browser_form.h"

#include "base/controls/form_panel.h"
#include "dialogs/content/shade.h"
#include "dialogs/pictures/browser_fixture.h"
#include "graphics/image_packs.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

class FrameBrowser : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The entries cover the gaps: r1 has all three files, r2 no blurred one, s1 an empty place for
    // the frame, and s2 a thumbnail only.
    Put("Illust/IlstFram.dat",
        "[丸型]\nFolder=Data\\Illust\\Frame\\Round\\\nFile1=r1.bmp,r1p.bmp,r1b.bmp\nFile2=r2.bmp,r2p.bmp\n[角型]\nFolder=Data\\Illust\\Frame\\Square\\\nFile1=s1.bmp,,s1b.bmp\nFile2=s2.bmp\n"_sj);
    for (const char* f : {"Round/r1.bmp", "Round/r1p.bmp", "Round/r1b.bmp", "Round/r2.bmp", "Round/r2p.bmp",
                          "Square/s1.bmp", "Square/s1b.bmp", "Square/s2.bmp"})
      PutBitmap(std::string("Illust/Frame/") + f);
  }
  std::string Path(const char* rel) { return (data / "Illust/Frame" / rel).string(); }
  AnsiString Chosen(TfrmFrameBrowser& b) {
    AnsiString name;
    b.GetFrameFileName(name);
    return name;
  }
};

TEST_F(FrameBrowser, GenresEntriesAndTheBlurredChoice) {
  TfrmFrameBrowser browser(nullptr);
  ASSERT_TRUE(browser.Gallery());
  EXPECT_TRUE(browser.cmbGenre->Visible());
  EXPECT_EQ(browser.cmbGenre->Items()->Count(), 2);
  EXPECT_FALSE(browser.pnlWarning->Visible());
  ASSERT_EQ(browser.ImagePack->FileList().Count(), 2);
  EXPECT_EQ(browser.ImagePack->FileList()[0], Path("Round/r1.bmp"));
  // Nothing selected: entry 0 speaks for the tick box; nothing is chosen.
  EXPECT_FALSE(browser.HasSelection());
  EXPECT_TRUE(browser.cbShade->Enabled());
  // Entry 0 enables the tick box, but without a selection no name is given.
  EXPECT_EQ(Chosen(browser), "");

  browser.ImageBrowser->SetSelectedIndex(0);
  // Run after the index is set, as a click would do, so that the tick box follows the new entry.
  browser.actClickExecute();
  EXPECT_EQ(Chosen(browser), Path("Round/r1p.bmp"));
  browser.cbShade->SetChecked(true);
  EXPECT_EQ(Chosen(browser), Path("Round/r1b.bmp"));
  EXPECT_TRUE(browser.BlurredChosen());
  // The tick stays for an entry without a blurred picture, which gives its plain frame.
  browser.ImageBrowser->SetSelectedIndex(1);
  browser.actClickExecute();
  EXPECT_FALSE(browser.cbShade->Enabled());
  EXPECT_TRUE(browser.cbShade->Checked());
  EXPECT_EQ(Chosen(browser), Path("Round/r2p.bmp"));
  // Both are needed, the tick and a blurred picture in the entry.
  EXPECT_FALSE(browser.BlurredChosen());
  // The tick outlasts this browser, so it is cleared for the tests that follow.
  browser.cbShade->SetChecked(false);
}

TEST_F(FrameBrowser, AFileOfTheSecondGenreSwitchesToItAndIsSelected) {
  {
    TfrmFrameBrowser browser(nullptr);
    // The blurred file's name in other case still finds its entry, which is the first of the
    // second genre.
    browser.SelectFile(Path("Square/S1B.BMP"));
    EXPECT_EQ(browser.cmbGenre->ItemIndex(), 1);
    EXPECT_TRUE(browser.HasSelection());
    EXPECT_EQ(browser.ImageBrowser->GetSelectedIndex(), 0);
    // Without a frame picture the thumbnail is the frame; the blurred one when ticked.
    EXPECT_EQ(Chosen(browser), Path("Square/s1.bmp"));
    browser.cbShade->SetChecked(true);
    EXPECT_EQ(Chosen(browser), Path("Square/s1b.bmp"));
    // No genre lists this file, so the search ends without touching the selection.
    browser.SelectFile((root / "elsewhere.bmp").string());  // in no genre: nothing changes
    EXPECT_EQ(browser.cmbGenre->ItemIndex(), 1);
  }
  // The genre and the blurred choice last for the run.
  TfrmFrameBrowser again(nullptr);
  EXPECT_EQ(again.cmbGenre->ItemIndex(), 1);
  // Going to a file of the first genre also takes the browser off the genre kept from before.
  again.SelectFile(Path("Round/r1.bmp"));
  EXPECT_TRUE(again.cbShade->Checked());
  again.cbShade->SetChecked(false);
  again.cbShadeClick();
}

TEST_F(FrameBrowser, WithoutTheIndexTheWarningShows) {
  // SetUp has written the index, so it is removed before the browser is made and reads it.
  std::filesystem::remove(data / "Illust/IlstFram.dat");
  TfrmFrameBrowser browser(nullptr);
  EXPECT_FALSE(browser.Gallery());
  EXPECT_FALSE(browser.cmbGenre->Visible());
  EXPECT_TRUE(browser.pnlWarning->Visible());
  EXPECT_FALSE(browser.HasSelection());
  EXPECT_EQ(Chosen(browser), "");
}

TEST_F(FrameBrowser, TheDialogGivesTheFrameOrNoFrame) {
  TfrmSelectFrame dialog(nullptr);
  // Updated by hand, as the event loop is not running here to do it.
  dialog.actOK->Update();
  EXPECT_FALSE(dialog.actOK->Enabled());
  // "フレームなし" closes with 1 whether or not a frame is selected.
  vn::test::WhenModal([&] { dialog.btnClear->Click(); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(dialog.Cleared);
  // Starts with some text, so that the empty name must come from the call.
  AnsiString name = "x";
  dialog.GetFrameFileName(name);
  EXPECT_EQ(name, "");

  TfrmSelectFrame chosen(nullptr);
  // This is the frame file, not the thumbnail; it leads to entry r2, which has no blurred file.
  chosen.SelectFile(Path("Round/r2p.bmp"));
  vn::test::WhenModal([&] {
    chosen.actOK->Update();
    EXPECT_TRUE(chosen.actOK->Enabled());
    chosen.btnOK->Click();
  });
  EXPECT_EQ(chosen.ShowModal(), mrOk);
  chosen.GetFrameFileName(name);
  EXPECT_EQ(name, Path("Round/r2p.bmp"));
  EXPECT_FALSE(chosen.HasBlurredVariant());

  TfrmSelectFrame cancelled(nullptr);
  cancelled.SelectFile(Path("Round/r1.bmp"));
  vn::test::WhenModal([&] { cancelled.btnCancel->Click(); });
  EXPECT_EQ(cancelled.ShowModal(), mrCancel);
  // Cleared tells the two apart for a caller without a file name: choosing no frame sets it,
  // cancelling does not.
  EXPECT_FALSE(cancelled.Cleared);
}

using FrameBrowserPictures = BrowserTest;

TEST_F(FrameBrowserPictures, TheDialogOverTheShippedFrames) {
  // Must come before the dialog is made, since its browser reads the index while it is being
  // built.
  UseShippedContent();
  TfrmSelectFrame dialog(nullptr);
  dialog.FrameBrowser->SelectFile(
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Data/Illust/Frame/Shape/IF201P.png")
          .string());
  // Shown without ShowModal, because WaitForThumbnails runs the event loop itself.
  dialog.Show();
  // Waiting keeps placeholders out of the saved picture.
  ASSERT_TRUE(WaitForThumbnails(dialog.FrameBrowser->ImageBrowser));
  vn::test::SaveDialogPicture(dialog.Handle(), "select_frame");
  dialog.Hide();
}

}  // namespace
