// The collections shipped beside the program: every index entry names a
// picture that exists and loads, and every picture has an ID of its own.
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "dialogs/content/catalogue.h"
#include "dialogs/content/shade.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "dialogs/dialog_test_support.h"

namespace {

namespace fs = std::filesystem;

// The frame shared by the dialogs' tests sees the content beside the program.
class ShippedContent : public vn::test::DialogTest {
 protected:
  // Loads every picture of the located folder that ids gives an ID; the IDs
  // must not repeat across the whole collection.
  void CheckFile(const AnsiString& path, TImageIDList* ids, bool needsID = true) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(FileExists(path));
    TPictureEx picture;
    ASSERT_TRUE(LoadPictureFile(nullptr, &picture, path));
    EXPECT_GT(picture.Width(), 0);
    pictures.push_back(path);
    if (!needsID) return;
    const AnsiString id = ids->FindIDByFile(path);
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(seenIDs[ids].insert(id).second) << "repeated ID " << id;
    EXPECT_EQ(AnsiUpperCase(ids->FindFileByID(id)),
              AnsiUpperCase(ContentFolderOf(path) + ChangeFileExt(ExtractFileName(path), "")));
  }
  // The path's folder in the index files' form: "Data\...\".
  static AnsiString ContentFolderOf(const AnsiString& path) {
    AnsiString folder = ExtractFilePath(path);
    folder = folder.substr(folder.rfind("/Data/") + 1);
    for (char& c : folder)
      if (c == '/') c = '\\';
    return folder;
  }
  std::vector<AnsiString> FolderFiles(const AnsiString& folder) {
    const AnsiString any = LocateContentFolderFile(folder);
    std::vector<AnsiString> out;
    if (any.empty()) return out;
    for (const auto& e : fs::directory_iterator(ExtractFilePath(any))) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void CheckShadeIndex(const char* dat, const char* idsName) {
    const AnsiString index = LocateContent(dat);
    ASSERT_FALSE(index.empty()) << dat;
    TShadeList list(index);
    TImageIDList ids(LocateContent(idsName));
    ASSERT_GT(list.Count(), 0);
    for (int g = 0; g < list.Count(); ++g) {
      const AnsiString folder = ExtractFilePath(LocateContentFolderFile(list.Items(g).Folder()));
      ASSERT_FALSE(folder.empty()) << list.Items(g).Folder();
      for (int i = 0; i < list.Items(g).Count(); ++i) {
        const TShadeFile f = list.Items(g).Items(i);
        CheckFile(folder + f.ThumbName, &ids);
        if (!f.PlainName.empty()) CheckFile(folder + f.PlainName, &ids, false);
        if (!f.BlurName.empty()) CheckFile(folder + f.BlurName, &ids, false);
      }
    }
  }

  std::vector<AnsiString> pictures;
  std::map<TImageIDList*, std::set<AnsiString>> seenIDs;
};

TEST_F(ShippedContent, EveryIndexEntryNamesAPictureThatLoadsWithAnIDOfItsOwn) {
  {
    TBackGroundList list(LocateContent("Data\\BackGrnd\\BackGrnd.dat"));
    TImageIDList ids(LocateContent("Data\\BackGrnd\\BackGrnd.ids"));
    EXPECT_EQ(list.FindGenreByName("横"_sj), 0);
    EXPECT_EQ(list.FindGenreByName("縦"_sj), 1);
    ASSERT_EQ(list.GenreCount(), 3);
    for (int g = 0; g < list.GenreCount(); ++g) {
      const TBackGroundInfo& info = list.Genres(g);
      std::vector<AnsiString> folders;
      if (info.SubGenreCount() == 0) folders.push_back(info.Genre);
      for (int s = 0; s < info.SubGenreCount(); ++s) folders.push_back(info.SubGenres(s).Folder);
      for (const AnsiString& folder : folders) {
        const auto files = FolderFiles(folder);
        EXPECT_GE(files.size(), 3u) << folder;
        for (const AnsiString& f : files) {
          CheckFile(f, &ids);
          int genre = -1, sub = -1;
          EXPECT_TRUE(list.FindFile(f, genre, sub)) << f;
          EXPECT_EQ(genre, g) << f;
        }
      }
    }
  }
  CheckShadeIndex("Data\\BackGrnd\\BackFram.dat", "Data\\BackGrnd\\BackFram.ids");
  CheckShadeIndex("Data\\Illust\\IlstFram.dat", "Data\\Illust\\IlstFram.ids");
  {
    TIniFile illust(LocateContent("Data\\Illust\\Illust.dat"));
    TImageIDList ids(LocateContent("Data\\Illust\\Illust.ids"));
    TStringList genres;
    illust.ReadSections(genres);
    ASSERT_EQ(genres.Count(), 2);
    EXPECT_EQ(illust.ReadInteger(genres[1], "SwapColor", -1), 0x0000FF);
    for (int g = 0; g < genres.Count(); ++g) {
      const auto files = FolderFiles(illust.ReadString(genres[g], "Dir", ""));
      EXPECT_GE(files.size(), 4u) << genres[g];
      for (const AnsiString& f : files) CheckFile(f, &ids);
    }
  }

  // A sheet of everything, for a person to look at.
  const int cell = 110, columns = 12;
  QImage sheet(columns * cell, int((pictures.size() + columns - 1) / columns) * cell, QImage::Format_RGB32);
  sheet.fill(QColor(0xEE, 0xEE, 0xEE));
  QPainter p(&sheet);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    QImage img(QString::fromStdString(vn::SjisToUtf8(pictures[i])));
    p.drawImage(QRect(int(i % columns) * cell + 5, int(i / columns) * cell + 5, cell - 10, cell - 10),
                img.scaled(cell - 10, cell - 10, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  p.end();
  vn::test::SaveDialogPicture(sheet, "shipped_content");
}

// The builder draws the same bytes again from the same sources.
TEST(ShippedContentBuilder, DrawsTheSameBytesAgain) {
  const fs::path out = fs::path(std::getenv("TMPDIR")) / "picture_content_again";
  fs::remove_all(out);
  const std::string command = std::string(VN_BINARY_DIR) + "/tools/vn_picture_content " + VN_SOURCE_DIR +
                              "/data/pictures " + out.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / "Data";
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path rel = fs::relative(e.path(), out);
    SCOPED_TRACE(rel.string());
    auto bytes = [](const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(bytes(e.path()) == bytes(shipped / rel));
  }
  EXPECT_GT(files, 50);
  fs::remove_all(out);
}

}  // namespace
