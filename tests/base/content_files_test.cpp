/*
 * Checks the order in which LocateContentFile looks for a content file: the program's own Data
 * folder, the user's disc folder, folders named by the install keys, then mounted discs, and at
 * last a question to the user. Each test builds a small folder tree under the fixture's root and
 * compares the returned path, with an empty string meaning not found. Folders standing for a disc
 * count only if they hold a key file.
 */
#include <fstream>

#include "base/app_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

class ContentFiles : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    // The root and the frame come from the base fixture, so its SetUp has to run before they are
    // used.
    exeDir = root / "prog";
    // The program's path need not exist as a file; the folder it lies in is where Data is looked
    // for.
    frame->SetBuiltInMacros((exeDir / "valdernest").string());
    // Scanning is confined to the test's own tree, so discs mounted on the machine cannot affect
    // the results.
    frame->ScanRoots() = {(root / "media").string()};
  }
  void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return.
    std::ofstream(p) << "x";
  }
  void InstallKey(const char* sub, const char* value, const std::string& data) {
    TRegistry reg;
    // An empty value name writes the key's default value.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(AnsiString("VardelV6.Application\\") + sub, true));
    reg.WriteString(value, data);
  }
  fs::path exeDir;
};

TEST_F(ContentFiles, TheProgramsOwnContentComesFirst) {
  Touch(exeDir / "Data" / "Illust" / "b.cbm");
  Touch(exeDir / "Data" / "Illust" / "a.cbm");
  Touch(exeDir / "Data" / "Illust" / ".hidden.cbm");
  EXPECT_EQ(frame->LocateContentFile("Illust/a.cbm", "@"), (exeDir / "Data/Illust/a.cbm").string());
  // A pattern gives the first match by name, so a.cbm wins although b.cbm was created earlier, and
  // the hidden file is passed over.
  EXPECT_EQ(frame->LocateContentFile("Illust/*.cbm", ""), (exeDir / "Data/Illust/a.cbm").string());
  EXPECT_EQ(frame->LocateContentFile("Illust", ""), (exeDir / "Data/Illust").string());  // a folder
  EXPECT_FALSE(fs::exists(root / "settings"));                                           // no settings touched
  EXPECT_TRUE(shown.empty());
}

TEST_F(ContentFiles, WindowsPathsResolveWithoutRegardToCase) {
  Touch(exeDir / "Data" / "BackGrnd" / "Hana" / "0001.bmp");
  const std::string hana = (exeDir / "Data/BackGrnd/Hana").string();
  // The result carries the spelling found on disk, not that of the request, and forward slashes in
  // place of backslashes.
  EXPECT_EQ(frame->LocateContentFile("backgrnd\\HANA\\*.*", ""), hana + "/0001.bmp");
  EXPECT_EQ(frame->LocateContentFile("BACKGRND\\hana\\0001.BMP", ""), hana + "/0001.bmp");
  EXPECT_EQ(frame->LocateContentFile("backgrnd/hana", ""), hana);
  EXPECT_EQ(frame->LocateContentFile("BackGrnd\\Sora\\*.*", ""), "");
}

TEST_F(ContentFiles, AMissingFileWithoutDisplayNameGivesNothingAtOnce) {
  int asked = 0;
  frame->SetOnCDNotFound([&](const AnsiString&, bool& retry) {
    ++asked;
    retry = false;
  });
  // An empty display name means the caller can do without the file, so the handler is not asked.
  EXPECT_EQ(frame->LocateContentFile("Illust/none.cbm", ""), "");
  EXPECT_EQ(asked, 0);
}

TEST_F(ContentFiles, TheUsersDiscFolderNeedsTheKeyFileAndReachesDiskSiblings) {
  fs::path disc = root / "copy";
  Touch(disc / "disk2" / "valdernest");  // key file
  Touch(disc / "disk2" / "Frame" / "f.bmp");
  Touch(disc / "disk1" / "Frame" / "g.bmp");  // no key file: never used
  frame->SetCDPath((disc / "disk1").string());
  // Although disk2 has both its key file and the wanted file, siblings are not tried until the
  // chosen folder itself qualifies.
  EXPECT_EQ(frame->LocateContentFile("Frame/f.bmp", ""), "");  // disk1 has no key file
  Touch(disc / "disk1" / "valdernest");
  EXPECT_EQ(frame->LocateContentFile("Frame/f.bmp", ""), (disc / "disk2/Frame/f.bmp").string());
  EXPECT_EQ(frame->LocateContentFile("Frame/g.bmp", ""), (disc / "disk1/Frame/g.bmp").string());
}

TEST_F(ContentFiles, InstalledAndSourceFoldersComeFromTheInstallKeys) {
  fs::path installed = root / "installed";
  Touch(installed / "Font" / "a.pft");
  InstallKey("dstDir", "", installed.string());
  EXPECT_EQ(frame->LocateContentFile("Font/a.pft", ""), (installed / "Font/a.pft").string());

  fs::path src1 = root / "src1", src2 = root / "src2";
  Touch(src2 / "valdernest");
  Touch(src2 / "Template" / "t.vnd");
  // This folder is not created, so the search has to go on to the numbered value below.
  InstallKey("srcDir", "", src1.string());
  InstallKey("srcDir", "srcDir0", src2.string());
  EXPECT_EQ(frame->LocateContentFile("Template/t.vnd", ""), (src2 / "Template/t.vnd").string());
  EXPECT_EQ(frame->LastCDFolder(), src2.string());
}

TEST_F(ContentFiles, MountedDiscsAreScannedAndTheUserAskedToInsertOne) {
  std::vector<AnsiString> asked;
  int tries = 0;
  frame->SetOnCDNotFound([&](const AnsiString& name, bool& retry) {
    asked.push_back(name);
    // The first question answers true and the search is repeated, now finding the disc. The
    // second, for the missing logo, answers false and ends the search with an empty result.
    retry = ++tries < 2;
    if (tries == 1) {  // the user inserts the disc
      Touch(root / "media" / "VARDEL" / "valdernest");
      Touch(root / "media" / "VARDEL" / "Logo" / "l.dat");
    }
  });
  EXPECT_EQ(frame->LocateContentFile("Logo/l.dat", "@"), (root / "media/VARDEL/Logo/l.dat").string());
  ASSERT_EQ(asked.size(), 1u);
  // The display name "@" is replaced by a general wording before the user sees it.
  EXPECT_EQ(asked[0], "必要なファイル"_sj);
  EXPECT_EQ(frame->LastCDFolder(), (root / "media/VARDEL/").string());
  EXPECT_EQ(frame->LocateContentFile("Logo/missing.dat", "Logo"), "");
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ContentFiles, TheDefaultQuestionNamesTheFile) {
  // Cancelling ends the search; no handler is set here, so the built-in message is shown, with the
  // display name as its opening words.
  answer = mrCancel;
  EXPECT_EQ(frame->LocateContentFile("x/y", "クリップアート"_sj), "");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text,
            "クリップアートが見つかりません\r\nヴァルデルネストVer.6のＣＤを正しくセットしてください。"_sj);
  EXPECT_EQ(shown[0].Buttons, (TBitBtnKinds{bkYes, bkCancel}));
  EXPECT_EQ(shown[0].Cancel, 1);
}

}  // namespace
