/*
 * Checks the clip art browser against an index of three genres: one of plain pictures, one with a
 * swap colour and one whose folder does not exist. Choosing a genre decides the files listed, the
 * warning and the colour button, while ShowFile goes the other way, from a file to its genre. The
 * chosen colour belongs to the class and outlives a browser, so the colour test sets it back at
 * its end.
 */
#include "dialogs/pictures/clipart_browser_form.h"

#include "dialogs/pictures/browser_fixture.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"

namespace {

class ClipArtBrowser : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    Put("Illust/Illust.dat",
        "[a]\nName=イラスト\nDir=Data\\Illust\\OnePoint\n[b]\nName=パネル\nDir=Data\\Illust\\Panel\nSwapColor=$0000FF\n[c]\nName=なし\nDir=Data\\Illust\\Missing\n"_sj);
    // Made in reverse order, so that the listing has to sort them.
    PutBitmap("Illust/OnePoint/b.bmp");
    PutBitmap("Illust/OnePoint/a.bmp");
    Put("Illust/OnePoint/notes.txt");
    // PutBitmap writes the low byte first, so 0xFF0000 becomes B 0, G 0, R FF. Read as a TColor
    // this is 0x0000FF, the SwapColor of this genre.
    panel = PutBitmap("Illust/Panel/p1.bmp", 4, 4, 0xFF0000);
  }
  std::string panel;
};

TEST_F(ClipArtBrowser, GenresTheirFoldersAndTheWarning) {
  TfrmOnePointBrowser browser(nullptr);
  browser.cmbGenre->SetItemIndex(0);
  // Called explicitly, since a VCL combo box sends no change event for an index set in code.
  browser.cmbGenreChange();
  ASSERT_EQ(browser.cmbGenre->Items()->Count(), 3);
  EXPECT_EQ(browser.cmbGenre->Items()->Strings(1), "パネル,Data\\Illust\\Panel"_sj);
  ASSERT_EQ(browser.ImagePack->FileList().Count(), 2);  // the text file is left out
  EXPECT_EQ(browser.ImagePack->FileList()[0], (data / "Illust/OnePoint/a.bmp").string());
  EXPECT_FALSE(browser.pnlWarning->Visible());
  EXPECT_FALSE(browser.btnChangeColor->Visible());  // no swap colour here

  browser.cmbGenre->SetItemIndex(2);
  browser.cmbGenreChange();
  EXPECT_TRUE(browser.pnlWarning->Visible());
  EXPECT_FALSE(browser.btnChangeColor->Visible());
  EXPECT_EQ(browser.ImagePack->FileList().Count(), 0);
  EXPECT_FALSE(browser.HasSelection());

  browser.ShowFile(panel);  // the genre holding the file is shown and the file selected
  EXPECT_EQ(browser.cmbGenre->ItemIndex(), 1);
  EXPECT_TRUE(browser.btnChangeColor->Visible());
  EXPECT_EQ(browser.GetSelectedFileName(), panel);
}

TEST_F(ClipArtBrowser, TheChosenColourReplacesTheSwapColourOfTheTakenPicture) {
  TfrmOnePointBrowser browser(nullptr);
  browser.ShowFile(panel);
  ASSERT_EQ(browser.SwapColor(), TColor(0x0000FF));
  // The chosen colour starts as the swap colour: the picture comes unchanged.
  EXPECT_EQ(TfrmOnePointBrowser::ChosenColor(), TColor(0x0000FF));
  TPictureEx source, taken;
  ASSERT_TRUE(LoadPictureFile(nullptr, &source, panel));
  browser.ApplyColor(&source, &taken);
  EXPECT_EQ(taken.Bitmap().Canvas().Pixels(1, 1), TColor(0x0000FF));

  browser.btnChangeColorClick();
  // The button stays down while a colour is being chosen; cancelling and choosing both release it.
  EXPECT_TRUE(browser.btnChangeColor->Down());
  browser.ColorCancelled();
  EXPECT_FALSE(browser.btnChangeColor->Down());
  browser.btnChangeColorClick();
  browser.ColorChosen(TColor(0x00FF00));
  EXPECT_FALSE(browser.btnChangeColor->Down());
  browser.ApplyColor(&source, &taken);
  EXPECT_EQ(taken.Bitmap().Canvas().Pixels(1, 1), TColor(0x00FF00));
  EXPECT_EQ(taken.ImageID(), panel);
  // The choice lasts for the run.
  TfrmOnePointBrowser again(nullptr);
  EXPECT_EQ(TfrmOnePointBrowser::ChosenColor(), TColor(0x00FF00));
  // Back to the swap colour, which this test expects to find at its start.
  browser.ColorChosen(TColor(0x0000FF));
}

}  // namespace
