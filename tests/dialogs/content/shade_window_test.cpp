/*
 * Drives the gallery browser and the chooser dialog around it, first on a small made-up gallery
 * and then on the content shipped with the program. A test puts its content in place, creates the
 * form, sets the logo or shade mode, and only then examines the gallery. Genre and blur choices
 * outlast a form, separately for each mode, so tests that change them set them back before they
 * end. The last test runs the content builders and compares their output with the shipped files.
 */
#include "dialogs/content/shade_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/controls/form_panel.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/gallery_fixture.h"
#include "dialogs/content/shade.h"
#include "dialogs/pictures/browser_fixture.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

using namespace vn::test;

namespace {

namespace fs = std::filesystem;

class ShadeGallery : public BrowserTest {
 protected:
  void UseFixture() {
    // Lower-case file2 and X are there to be passed over, so the first genre holds just m1 and m2.
    // The second genre covers a missing third name, a quoted comma and a surplus fourth name.
    Put("Shade/Shade.dat",
        "[丸]\nFolder=Data\\Shade\\Maru\\\nFile1=m1.bmp,m1p.bmp,m1b.bmp\nfile2=no.bmp\nFiles2=m2.bmp,,m2b.bmp\nX=y\n"_sj +
            "[角]\nFolder=Data\\Shade\\Kaku\\\nFile1=k1.bmp,k1p.bmp\nFile2=\"k,2.bmp\",k2p.bmp,k2b.bmp,extra.bmp\n"_sj);
    // Only the Maru folder gets an ID section, which lets one fixture show the ID panel both
    // visible and hidden.
    Put("Shade/Shade.ids", "[Data\\Shade\\Maru]\nShortStyleDefine=m%s,1,1,2,%s,4,7001\n");
    for (const char* f : {"Maru/m1.bmp", "Maru/m1p.bmp", "Maru/m1b.bmp", "Maru/m2.bmp", "Maru/m2b.bmp",
                          "Kaku/k1.bmp", "Kaku/k1p.bmp", "Kaku/k,2.bmp", "Kaku/k2p.bmp", "Kaku/k2b.bmp"})
      PutBitmap(std::string("Shade/") + f);
  }
  std::string Path(const char* rel) { return (data / "Shade" / rel).string(); }
  // Moves the selection and then runs the click action by hand, the two halves of a user's click.
  static void Pick(TfrmShadeGalleryBrowser& b, int i) {
    b.ImageBrowser->SetSelectedIndex(i);
    b.actClickExecute();
  }
};

TEST_F(ShadeGallery, EntriesAndTheBlurredChoice) {
  UseFixture();
  TfrmShadeGalleryBrowser b(nullptr);
  b.SetLogoMode(false);
  ASSERT_TRUE(b.Gallery());
  EXPECT_EQ(b.cmbGenre->Items()->Count(), 2);
  EXPECT_FALSE(b.pnlWarning->Visible());
  // "Files2" is an entry, "file1" is not.
  ASSERT_EQ(b.ImagePack->FileList().Count(), 2);
  EXPECT_EQ(b.ImagePack->FileList()[1], Path("Maru/m2.bmp"));
  EXPECT_TRUE(b.pnlID->Visible());
  EXPECT_EQ(b.GetSelectedFile(), "");

  // Entry 0 is m1.bmp,m1p.bmp,m1b.bmp: unticked, the second name is returned, and ticked, the
  // third.
  Pick(b, 0);
  EXPECT_EQ(b.GetSelectedFile(), Path("Maru/m1p.bmp"));
  b.cbShade->SetChecked(true);
  EXPECT_EQ(b.GetSelectedFile(), Path("Maru/m1b.bmp"));
  // No plain picture: the thumbnail without blur, the third name with it.
  Pick(b, 1);
  EXPECT_EQ(b.GetSelectedFile(), Path("Maru/m2b.bmp"));
  b.cbShade->SetChecked(false);
  EXPECT_EQ(b.GetSelectedFile(), Path("Maru/m2.bmp"));

  // A genre without IDs hides the search; checked but disabled gives the plain picture.
  b.cmbGenre->SetItemIndex(1);
  b.cmbGenreChange();
  EXPECT_FALSE(b.pnlID->Visible());
  b.cbShade->SetChecked(true);
  // k1 has only two names, so there is no blurred picture to offer and the box is disabled
  // although still ticked.
  Pick(b, 0);
  EXPECT_FALSE(b.cbShade->Enabled());
  EXPECT_EQ(b.GetSelectedFile(), Path("Kaku/k1p.bmp"));
  // Quotes group a name with a comma; a fourth name is ignored.
  Pick(b, 1);
  EXPECT_EQ(b.ImagePack->FileList()[1], Path("Kaku/k,2.bmp"));
  EXPECT_EQ(b.GetSelectedFile(), Path("Kaku/k2b.bmp"));
  // Blur off and genre 0 are restored because a later browser takes up the remembered choice.
  b.cbShade->SetChecked(false);
  b.cbShadeClick();
  b.cmbGenre->SetItemIndex(0);
  b.cmbGenreChange();
}

TEST_F(ShadeGallery, EachModeKeepsItsGenreAndBlurAndAMissingIndexWarns) {
  UseShippedContent();
  {
    TfrmShadeGalleryBrowser b(nullptr);
    b.SetLogoMode(true);
    ASSERT_TRUE(b.Gallery());
    b.cmbGenre->SetItemIndex(2);
    b.cmbGenreChange();
    b.cbShade->SetChecked(true);
    b.cbShadeClick();
    // The shade mode must not pick up the genre 2 and the tick just set in logo mode.
    b.SetLogoMode(false);
    EXPECT_EQ(b.cmbGenre->ItemIndex(), 0);
    EXPECT_FALSE(b.cbShade->Checked());
  }
  {
    // A second browser, made after the first is destroyed, shows that the choice is kept outside
    // the form.
    TfrmShadeGalleryBrowser b(nullptr);
    b.SetLogoMode(true);
    EXPECT_EQ(b.cmbGenre->ItemIndex(), 2);
    EXPECT_TRUE(b.cbShade->Checked());
    b.cmbGenre->SetItemIndex(0);
    b.cmbGenreChange();
    b.cbShade->SetChecked(false);
    b.cbShadeClick();
  }
  // Points the program path into the test's own folder, where no gallery index is found. The
  // browser must then show the warning in place of the genre list.
  frame->SetBuiltInMacros((root / "prog" / "valdernest").string());
  TfrmShadeGalleryBrowser missing(nullptr);
  missing.SetLogoMode(false);
  EXPECT_FALSE(missing.Gallery());
  EXPECT_TRUE(missing.pnlWarning->Visible());
  EXPECT_FALSE(missing.cmbGenre->Visible());
  EXPECT_FALSE(missing.HasSelection());
}

TEST_F(ShadeGallery, SearchByIDAndPreselectSwitchTheGenre) {
  UseShippedContent();
  TfrmShadeGalleryBrowser b(nullptr);
  b.SetLogoMode(false);
  ASSERT_TRUE(b.Gallery());
  ASSERT_TRUE(b.pnlID->Visible());
  // Three digits leave the search button disabled, and the fourth enables it.
  b.edtID->SetText("510");
  EXPECT_FALSE(b.btnSearch->Enabled());
  b.edtID->SetText("5103");
  EXPECT_TRUE(b.btnSearch->Enabled());
  // The search starts in genre 0 and has to switch to genre 1, where index 2 is the third figure.
  b.btnSearchClick();
  EXPECT_EQ(b.cmbGenre->ItemIndex(), 1);
  EXPECT_EQ(b.ImageBrowser->GetSelectedIndex(), 2);
  EXPECT_EQ(ExtractFileName(b.GetSelectedFile()), "SN003P.bmp");
  b.edtID->SetText("9999");
  b.btnSearchClick();
  // An unknown ID gives exactly one message. The size is asserted first so that reading shown[0]
  // cannot run past the end.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "「9999」は見つかりませんでした"_sj);

  // The figure of a picture, by its ImageID, in its own genre.
  TPictureEx picture;
  // Only the ImageID is set and no graphic is loaded, so Preselect has nothing but this path to go
  // by. KZ004B.bmp must lead to index 3, counted from zero.
  picture.SetImageID(ExtractFilePath(LocateContentFolderFile("Data\\Shade\\Kazari\\")) + "KZ004B.bmp");
  TfrmShadeSelecter selecter(nullptr);
  EXPECT_FALSE(HelpPageOf(selecter.HelpContext()).empty());
  selecter.SetLogoMode(false);
  selecter.Preselect(&picture);
  EXPECT_EQ(selecter.Gallery->cmbGenre->ItemIndex(), 2);
  EXPECT_EQ(selecter.Gallery->ImageBrowser->GetSelectedIndex(), 3);
  // The action's enabled state is worked out in Update, called here directly before the state is
  // read.
  selecter.actOK->Update();
  EXPECT_TRUE(selecter.actOK->Enabled());
  selecter.Gallery->cmbGenre->SetItemIndex(0);
  selecter.Gallery->cmbGenreChange();
}

TEST_F(ShadeGallery, TheChooserGivesTheChosenPictureOnOKOnly) {
  UseShippedContent();
  TPictureEx picture;
  // The answer is registered before the chooser opens, since ChooseShadeFigure does not return
  // until the dialog is closed. OK must be disabled until a figure is selected.
  AnswerModalOf<TfrmShadeSelecter>(TDialogExit::Ok, [](TfrmShadeSelecter* f) {
    EXPECT_EQ(f->Caption(), "ロゴ図形の選択"_sj);
    EXPECT_EQ(f->HelpContext(), 8011);
    EXPECT_FALSE(HelpPageOf(f->HelpContext()).empty());
    f->actOK->Update();
    EXPECT_FALSE(f->actOK->Enabled());
    f->Gallery->ImageBrowser->SetSelectedIndex(1);
    f->actOK->Update();
    EXPECT_TRUE(f->actOK->Enabled());
  });
  ASSERT_TRUE(ChooseShadeFigure(nullptr, true, picture, "ロゴ図形の選択"_sj, 8011));
  EXPECT_EQ(ExtractFileName(picture.ImageID()), "LM002P.bmp");
  EXPECT_EQ(picture.Width(), 240);
  // Each round moves the selection to 3 and leaves without OK. The picture must keep LM002P.bmp,
  // so the next round opens at index 1 again.
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    AnswerModalOf<TfrmShadeSelecter>(how, [](TfrmShadeSelecter* f) {
      // The figure the picture came from is chosen again.
      EXPECT_EQ(f->Gallery->ImageBrowser->GetSelectedIndex(), 1);
      f->Gallery->ImageBrowser->SetSelectedIndex(3);
    });
    EXPECT_FALSE(ChooseShadeFigure(nullptr, true, picture)) << ExitName(how);
    EXPECT_EQ(ExtractFileName(picture.ImageID()), "LM002P.bmp");
  }
}

// Every figure of both galleries beside the program is listed once in its
// index, each genre's folder holds nothing else, and the thumbnails load.
TEST_F(ShadeGallery, TheShippedFiguresAreAllReachableAndShow) {
  UseShippedContent();
  int total = 0;
  for (bool logo : {false, true}) {
    TfrmShadeGalleryBrowser b(nullptr);
    b.SetLogoMode(logo);
    b.Show();
    ASSERT_TRUE(b.Gallery());
    ASSERT_TRUE(b.IDList());
    int figures = 0;
    for (int g = 0; g < b.Gallery()->Count(); ++g) {
      const TShadeInfo& genre = b.Gallery()->Items(g);
      const AnsiString folder = ExtractFilePath(LocateContentFolderFile(genre.Folder()));
      std::set<std::string> listed, present;
      for (int i = 0; i < genre.Count(); ++i) {
        const TShadeFile f = genre.Items(i);
        // An empty name would enter the set too and match no file, so every shipped figure needs
        // all three names.
        for (const AnsiString& n : {f.ThumbName, f.PlainName, f.BlurName}) listed.insert(n);
      }
      for (const auto& e : fs::directory_iterator(folder)) present.insert(e.path().filename().string());
      // The sets are compared with letter case, so an index entry spelled differently from its
      // file fails as well.
      EXPECT_EQ(listed, present) << genre.Folder();
      figures += genre.Count();
      b.cmbGenre->SetItemIndex(g);
      b.cmbGenreChange();
      EXPECT_TRUE(WaitForThumbnails(b.ImageBrowser)) << genre.Folder();
    }
    // At least 20 in each of the two galleries gives the total of 40 expected at the end.
    EXPECT_GE(figures, 20) << (logo ? "logo" : "shade");
    total += figures;
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(
             ExtractFilePath(LocateContent(logo ? "Data\\Logo\\LogoPic.dat" : "Data\\Shade\\Shade.dat")))) {
      top.insert(e.path().filename().string());
    }
    // For the shade gallery the top folder is checked exactly: the genre folders, the index and
    // the ID list.
    if (!logo) {
      EXPECT_EQ(top, (std::set<std::string>{"Kazari", "Kihon", "Shade.dat", "Shade.ids", "Shizen"}));
    }
    b.cmbGenre->SetItemIndex(0);
    b.cmbGenreChange();
  }
  EXPECT_GE(total, 40);
}

// Adds nothing to the fixture, but gives the picture-saving test a suite name of its own to filter
// by.
class ShadeGalleryPictures : public ShadeGallery {};

TEST_F(ShadeGalleryPictures, TheChooserInBothModes) {
  UseShippedContent();
  for (bool logo : {false, true}) {
    TfrmShadeSelecter selecter(nullptr);
    selecter.SetLogoMode(logo);
    selecter.Gallery->ImageBrowser->SetSelectedIndex(0);
    selecter.Gallery->actClickExecute();
    selecter.Show();
    // The picture is saved only after the thumbnails have arrived, or it could show unfilled
    // cells.
    EXPECT_TRUE(WaitForThumbnails(selecter.Gallery->ImageBrowser));
    SaveDialogPicture(selecter.Handle(), logo ? "logo_figure_selecter" : "shade_selecter");
  }
}

}  // namespace

namespace {

// The figure and style builders make the same bytes again from the same sources.
TEST(GalleryBuilders, DrawTheSameBytesAgain) {
  const fs::path out = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "gallery_content_again";
  // A run stopped by a failed assertion leaves its folder behind, and stale files would be
  // compared and counted below.
  fs::remove_all(out);
  const std::string bin = std::string(VN_BINARY_DIR) + "/tools/", src = std::string(VN_SOURCE_DIR) + "/data/";
  // Both builders write into the same folder, and a non-zero exit status ends the test before
  // anything is compared.
  for (const std::string& command :
       {bin + "vn_shade_content " + out.string() + " " + src + "shade/shade.txt " + src + "shade/logo.txt",
        bin + "vn_logo_styles " + src + "logos " + out.string()})
    ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
  // On Linux this link names the running test program, and the shipped Data folder lies beside it.
  const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / "Data";
  // A file that cannot be opened reads as an empty string, so a non-empty built file without a
  // shipped counterpart fails.
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path rel = fs::relative(e.path(), out);
    // EXPECT_TRUE on the comparison prints just the relative path on failure, where EXPECT_EQ
    // would dump both files' bytes.
    EXPECT_TRUE(bytes(e.path()) == bytes(shipped / rel)) << rel;
  }
  // Without a minimum count, builders that wrote nothing would pass, as the loop would have no
  // file to compare.
  EXPECT_GT(files, 150);
  fs::remove_all(out);
}

}  // namespace
