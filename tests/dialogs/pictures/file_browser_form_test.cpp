/*
 * Checks the browser for picture files in folders of the user's choice. The path box, the history
 * and the file list move together, whether the folder is typed, chosen, picked from the history or
 * given by a file to show. Reading is put off until the first paint, which the tests replace by
 * calling FirstShow. The history and the details view outlive a browser, so a second one is made
 * to see them come back.
 */
#include "dialogs/pictures/file_browser_form.h"

#include "base/recent_history.h"
#include "dialogs/pictures/browser_fixture.h"
#include "graphics/image_packs.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/std_controls.h"

namespace {

class FileBrowser : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    folder = (root / "photos").string();
    other = (root / "other").string();
    // Put works below the data folder, so the path climbs out of it to reach the test's root.
    for (const char* f : {"b.bmp", "a.BMP", "c.peg", "README"}) PutBitmap(std::string("../../photos/") + f);
    PutBitmap("../../other/x.bmp");
  }
  AnsiString folder, other;
};

TEST_F(FileBrowser, ListsTheStartFolderAtTheFirstPaintAndSelectsTheFileShown) {
  TfrmImageFileBrowser browser(nullptr);
  EXPECT_EQ(browser.ImagePack->FileList().Count(), 0);  // nothing before the first paint
  // Before the first paint this only sets the path and the history; the file is remembered and
  // selected by FirstShow.
  browser.ShowFile(folder + "/b.bmp");
  EXPECT_EQ(browser.edtPath->Text(), folder);
  EXPECT_EQ(browser.History->GetItems()[0], folder);
  EXPECT_FALSE(browser.HasSelection());
  browser.FirstShow();
  ASSERT_EQ(browser.ImagePack->FileList().Count(), 2);  // ".peg" and README are no pictures
  EXPECT_EQ(browser.ImagePack->FileList()[0], folder + "/a.BMP");
  EXPECT_TRUE(browser.HasSelection());
  EXPECT_EQ(browser.GetSelectedFileName(), folder + "/b.bmp");

  browser.ShowFile(other + "/x.bmp");  // once shown, at once
  EXPECT_EQ(browser.GetSelectedFileName(), other + "/x.bmp");
  // A missing file leaves the folder as it is.
  browser.ShowFile(other + "/missing.bmp");
  EXPECT_EQ(browser.edtPath->Text(), other);

  // A new browser starts in the newest folder of the history.
  TfrmImageFileBrowser next(nullptr);
  EXPECT_EQ(next.edtPath->Text(), other);
}

TEST_F(FileBrowser, EnterReadsTheTypedFolderAndTheChooserGivesAnother) {
  TfrmImageFileBrowser browser(nullptr);
  browser.FirstShow();
  browser.edtPath->SetText(folder);
  char key = '\r';
  browser.edtPathKeyPress(key);
  // The handler clears the key, the VCL way of marking it as used up.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(browser.ImagePack->FileList().Count(), 2);
  EXPECT_EQ(browser.History->GetItems()[0], folder);
  EXPECT_EQ(browser.Folder(), folder + "/");

  // The folder chooser: a folder other than the current one is opened.
  browser.SetChosenFolder(other + "/ttt");
  EXPECT_EQ(browser.edtPath->Text(), other);
  EXPECT_EQ(browser.ImagePack->FileList().Count(), 1);
  EXPECT_EQ(browser.History->GetItems()[0], other);
  browser.HistoryItemClick(folder);
  EXPECT_EQ(browser.ImagePack->FileList().Count(), 2);
}

TEST_F(FileBrowser, TheDetailsViewIsKeptAndTurnsTheSizesOff) {
  {
    TfrmImageFileBrowser browser(nullptr);
    browser.FirstShow();
    EXPECT_TRUE(browser.rgSize->Enabled());
    browser.cbViewReport->SetChecked(true);
    EXPECT_FALSE(browser.rgSize->Enabled());
    EXPECT_TRUE(browser.ImageBrowser->IsReportView());
  }
  // The first browser is gone here, so the next one can take the view from the stored setting
  // alone.
  EXPECT_TRUE(ReadSettingBool("ImageFileViewStyle", false));
  TfrmImageFileBrowser again(nullptr);
  EXPECT_TRUE(again.cbViewReport->Checked());
  EXPECT_FALSE(again.rgSize->Enabled());
}

}  // namespace
