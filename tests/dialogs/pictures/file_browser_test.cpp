/*
 * Checks the functions below the file browser: which extensions are pictures, what a folder lists,
 * where browsing starts and which folder shows a given file. They work on plain strings, string
 * lists and real folders, without a window. The start folder also depends on two environment
 * variables, which the last test sets and clears.
 */
#include "dialogs/pictures/file_browser.h"

#include <cstdlib>

#include "dialogs/content/content_fixture.h"

namespace {

using PictureFiles = ContentTest;

TEST(PictureFileExtensions, WholeEntriesWithoutRegardToCase) {
  const AnsiString extensions = ".bmp;.jpg;.jpeg;.pcd;.wmf;.emf;.cbm;.png";
  struct Case {
    const char* ext;
    bool listed;
  };
  // ".bmp2" begins with a listed entry and "" is contained in any text, so a plain substring or
  // prefix search would get them wrong.
  const Case cases[] = {{".jpg", true}, {".JPEG", true}, {".Png", true},  {".cbm", true},  {".peg", false},
                        {".pg", false}, {"", false},     {".txt", false}, {".bmp2", false}};
  for (const Case& c : cases) EXPECT_EQ(IsPictureExtension(c.ext, extensions), c.listed) << c.ext;
}

TEST_F(PictureFiles, AFolderListsItsPictureFilesInNameOrder) {
  const AnsiString folder = (root / "pictures").string();
  for (const char* name : {"b.PNG", "a.jpg", "c.peg", "README", "notes.txt"})
    Put("../../pictures/" + std::string(name));
  // A folder with a picture's extension must not be listed as a file.
  std::filesystem::create_directories(root / "pictures" / "folder.bmp");
  TStringList paths, names;
  // The two lists run in parallel: paths[i] is the full path of names[i].
  ListPictureFiles(folder, ".bmp;.jpg;.png", paths, names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "a.jpg");
  EXPECT_EQ(names[1], "b.PNG");
  EXPECT_EQ(paths[1], folder + "/b.PNG");
}

TEST_F(PictureFiles, TheStartFolderAndTheFolderShowingAFile) {
  const std::filesystem::path pictures = root / "Pictures", documents = root / "Documents";
  // The lookup tries the newest history entry, the pictures folder, "My Pictures" below the
  // documents, then the given folder. The test adds them from last to first, so each new one wins
  // over those before.
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  TStringList history;
  EXPECT_EQ(PictureStartFolder(history, "/prog/"), "/prog/");  // neither folder exists
  std::filesystem::create_directories(documents / "My Pictures");
  EXPECT_EQ(PictureStartFolder(history, "/prog/"), (documents / "My Pictures").string());
  std::filesystem::create_directories(pictures);
  EXPECT_EQ(PictureStartFolder(history, "/prog/"), pictures.string());
  history.Add("/newest");
  history.Add("/older");
  // The newest entry wins although the test never creates that folder.
  EXPECT_EQ(PictureStartFolder(history, "/prog/"), "/newest");

  const std::string file = Put("Illust/a.bmp");
  const AnsiString folder = (data / "Illust").string();
  EXPECT_EQ(FolderShowingFile(file, history), folder);
  // The entry differs in case and in its trailing slash, and still counts as the file's folder.
  history.Add((data / "ILLUST").string() + "/");
  EXPECT_EQ(FolderShowingFile(file, history), (data / "ILLUST").string() + "/");  // the entry's spelling
  EXPECT_EQ(FolderShowingFile(folder + "/missing.bmp", history), "");
  // The environment belongs to the whole process, so later tests would see these folders too.
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace
