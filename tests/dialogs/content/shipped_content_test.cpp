// The collections shipped beside the program: every index entry names a
// picture that exists and loads, every picture has an ID of its own, and
// nothing lies in the collections' folders that no index or folder reaches.
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/app_frame.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/shade.h"
#include "dialogs/pictures/clipart_browser.h"
#include "graphics/formats/stored_pictures.h"
#include "platform/gdi/dib_qt.h"
#include "graphics/image_packs.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "dialogs/dialog_test_support.h"

namespace {

namespace fs = std::filesystem;

// A picture as one of the collections offers it.
struct Shipped {
  AnsiString Path;
  AnsiString Group;  // genre or folder, for the contact sheets
  bool Tiled = false;
};

// The frame shared by the dialogs' tests sees the content beside the program.
class ShippedContent : public vn::test::DialogTest {
 protected:
  // Every picture the indexes and the folders they name reach, each loaded
  // when Load is set; the IDs must not repeat within an ID list.
  void Collect(bool Load) {
    load = Load;
    {
      TBackGroundList list(LocateContent("Data\\BackGrnd\\BackGrnd.dat"));
      TImageIDList ids(LocateContent("Data\\BackGrnd\\BackGrnd.ids"));
      ASSERT_EQ(list.GenreCount(), 3);
      EXPECT_EQ(list.FindGenreByName("横"_sj), 0);
      EXPECT_EQ(list.FindGenreByName("縦"_sj), 1);
      EXPECT_EQ(list.FindGenreByName("CD"), 2) << "the round genre answers every other name";
      for (int g = 0; g < list.GenreCount(); ++g) {
        const TBackGroundInfo& info = list.Genres(g);
        std::vector<TBackGroundGenre> folders;
        if (info.SubGenreCount() == 0) folders.push_back({info.Caption, info.Genre, false});
        for (int s = 0; s < info.SubGenreCount(); ++s) folders.push_back(info.SubGenres(s));
        for (const TBackGroundGenre& folder : folders) {
          const auto files = FolderFiles(folder.Folder);
          EXPECT_GE(files.size(), 3u) << folder.Folder;
          for (const AnsiString& f : files) {
            CheckFile(f, &ids, info.Caption + "/" + folder.Name, folder.Tile);
            int genre = -1, sub = -1;
            EXPECT_TRUE(list.FindFile(f, genre, sub)) << f;
            EXPECT_EQ(genre, g) << f;
          }
        }
      }
    }
    const std::size_t backgrounds = pictures.size();
    CheckShadeIndex("Data\\BackGrnd\\BackFram.dat", "Data\\BackGrnd\\BackFram.ids");
    const std::size_t overlays = pictures.size();
    CheckShadeIndex("Data\\Illust\\IlstFram.dat", "Data\\Illust\\IlstFram.ids");
    const std::size_t frames = pictures.size();
    {
      TIniFile illust(LocateContent("Data\\Illust\\Illust.dat"));
      TImageIDList ids(LocateContent("Data\\Illust\\Illust.ids"));
      TStringList genres;
      illust.ReadSections(genres);
      EXPECT_EQ(illust.ReadInteger("Panel", "SwapColor", -1), 0x0000FF);
      int full = 0;
      for (int g = 0; g < genres.Count(); ++g) {
        const auto files = FolderFiles(illust.ReadString(genres[g], "Dir", ""));
        full += files.size() >= 12;
        for (const AnsiString& f : files) {
          CheckFile(f, &ids, illust.ReadString(genres[g], "Name", ""));
          if (!load) continue;
          // Clip art is drawn as vectors, clean at any size.
          EXPECT_NE(dynamic_cast<TMetafile*>(last.Graphic()), nullptr) << f;
        }
      }
      EXPECT_GE(full, 8) << "genres of at least 12 figures";
    }
    EXPECT_GE(backgrounds, 40u);
    EXPECT_GE((overlays - backgrounds) / 2, 12u) << "overlay frames (thumbnail and frame at least)";
    EXPECT_GE((frames - overlays) / 2, 12u) << "photo frames";
    EXPECT_GE(pictures.size() - frames, 120u) << "clip art";
    clipArtFrom = frames;
    backgroundsTo = backgrounds;
  }

  void CheckFile(const AnsiString& path, TImageIDList* ids, const AnsiString& group, bool tiled = false,
                 bool needsID = true) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(FileExists(path));
    pictures.push_back({path, group, tiled});
    if (load) {
      last.SetGraphic(nullptr);
      ASSERT_TRUE(LoadPictureFile(nullptr, &last, path));
      EXPECT_GT(last.Width(), 0);
    }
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
  // The pictures of a folder as the browsers list it: a folder pack over the
  // located folder, kept to the picture extensions.
  std::vector<AnsiString> FolderFiles(const AnsiString& folder) {
    const AnsiString any = LocateContentFolderFile(folder);
    if (any.empty()) return {};
    TFolderImagePack pack;
    pack.SetFileMask(ExtractFilePath(any) + "*.*");
    pack.FilterByExtensions(AnsiUpperCase(AppExpandMacros("$(ImageFileExtentions)")));
    std::vector<AnsiString> out;
    for (int i = 0; i < pack.FileList().Count(); ++i) out.push_back(pack.FileList()[i]);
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
        CheckFile(folder + f.ThumbName, &ids, list.Items(g).Folder());
        if (!f.PlainName.empty()) CheckFile(folder + f.PlainName, &ids, "", false, false);
        if (!f.BlurName.empty()) CheckFile(folder + f.BlurName, &ids, "", false, false);
      }
    }
  }

  bool load = true;
  TPictureEx last;
  std::vector<Shipped> pictures;
  std::size_t clipArtFrom = 0, backgroundsTo = 0;
  std::map<TImageIDList*, std::set<AnsiString>> seenIDs;
};

TEST_F(ShippedContent, EveryIndexEntryNamesAPictureThatLoadsWithAnIDOfItsOwn) { Collect(true); }

// How much a picture changes across its wrap from the last row (column) to
// the first, against how much it changes between neighbours inside.
double WrapJump(const QImage& img, bool rows) {
  const int n = rows ? img.height() : img.width(), m = rows ? img.width() : img.height();
  auto diff = [&](int a, int b) {
    double sum = 0;
    for (int k = 0; k < m; ++k) {
      const QColor p = rows ? img.pixelColor(k, a) : img.pixelColor(a, k);
      const QColor q = rows ? img.pixelColor(k, b) : img.pixelColor(b, k);
      sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
    }
    return sum / m;
  };
  double inside = 0;
  for (int i = 0; i + 1 < n; ++i) inside = std::max(inside, diff(i, i + 1));
  return diff(n - 1, 0) - inside;
}

TEST_F(ShippedContent, TiledBackgroundsMeetWithoutASeam) {
  Collect(false);
  int tiled = 0;
  for (std::size_t i = 0; i < backgroundsTo; ++i) {
    if (!pictures[i].Tiled) continue;
    ++tiled;
    SCOPED_TRACE(pictures[i].Path);
    const QImage img(QString::fromStdString(vn::SjisToUtf8(pictures[i].Path)));
    ASSERT_FALSE(img.isNull());
    EXPECT_LE(WrapJump(img, true), 1.0) << "a seam between the bottom and the top";
    EXPECT_LE(WrapJump(img, false), 1.0) << "a seam between the right and the left";
  }
  EXPECT_GE(tiled, 16);
}

// Frames read as their users read them: an overlay frame of a background is
// a grey map (white where the frame colour mixes in, black in the window,
// where the background stays); a photo frame's window is the colour the
// photo shows through, its thumbnail's window the browsers' see-through
// colour, and its blurred variant an opacity map, white where the photo shows.
TEST_F(ShippedContent, FramesHaveTheirWindowsInTheColoursTheirUsersLookFor) {
  auto centre = [](const QImage& img) { return img.pixelColor(img.width() / 2, img.height() / 2); };
  auto corner = [](const QImage& img) { return img.pixelColor(1, 1); };
  auto open = [](const AnsiString& folder, const AnsiString& name) {
    const QImage img(QString::fromStdString(vn::SjisToUtf8(folder + name)));
    EXPECT_FALSE(img.isNull()) << folder + name;
    return img.convertToFormat(QImage::Format_RGB32);
  };
  for (const bool overlay : {true, false}) {
    TShadeList list(LocateContent(overlay ? "Data\\BackGrnd\\BackFram.dat" : "Data\\Illust\\IlstFram.dat"));
    ASSERT_GT(list.Count(), 0);
    for (int g = 0; g < list.Count(); ++g) {
      const AnsiString folder = ExtractFilePath(LocateContentFolderFile(list.Items(g).Folder()));
      for (int i = 0; i < list.Items(g).Count(); ++i) {
        const TShadeFile f = list.Items(g).Items(i);
        SCOPED_TRACE(folder + f.ThumbName);
        const QImage plain = open(folder, f.PlainName);
        if (plain.isNull()) continue;
        if (overlay) {
          EXPECT_EQ(centre(plain), QColor(Qt::black));
          EXPECT_GE(qGray(corner(plain).rgb()), 0x90);
        } else {
          EXPECT_EQ(centre(plain), QColor(0xF0, 0xF0, 0xF0));
          EXPECT_NE(corner(plain), QColor(0xF0, 0xF0, 0xF0));
          EXPECT_EQ(centre(open(folder, f.ThumbName)), QColor(0x90, 0x70, 0x60));
        }
        if (f.BlurName.empty()) continue;
        const QImage blur = open(folder, f.BlurName);
        EXPECT_EQ(qGray(centre(blur).rgb()), overlay ? 0 : 255);
        EXPECT_EQ(qGray(corner(blur).rgb()), overlay ? 255 : 0);
      }
    }
  }
}

// The figures of a genre with a swap colour are drawn in exactly that
// colour, so "色の変更" recolours them whole.
TEST_F(ShippedContent, SwapColourFiguresTakeTheChosenColourWhole) {
  TIniFile illust(LocateContent("Data\\Illust\\Illust.dat"));
  TStringList genres;
  illust.ReadSections(genres);
  int checked = 0;
  for (int g = 0; g < genres.Count(); ++g) {
    const TColor swap = TColor(illust.ReadInteger(genres[g], "SwapColor", int(clNone)));
    if (swap == clNone) continue;
    for (const AnsiString& f : FolderFiles(illust.ReadString(genres[g], "Dir", ""))) {
      SCOPED_TRACE(f);
      TPictureEx source, dest;
      ASSERT_TRUE(LoadPictureFile(nullptr, &source, f));
      ApplySwapColor(swap, TColor(0x30A060), &source, &dest);
      auto* bitmap = dynamic_cast<TBitmap*>(dest.Graphic());
      ASSERT_NE(bitmap, nullptr);
      int chosen = 0, left = 0;
      for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) {
          const TColor c = bitmap->Canvas().Pixels(x, y);
          chosen += c == TColor(0x30A060);
          left += c == swap;
        }
      EXPECT_GT(chosen, bitmap->Width() * bitmap->Height() / 5);
      EXPECT_EQ(left, 0);
      ++checked;
    }
  }
  EXPECT_GE(checked, 12);
}

TEST_F(ShippedContent, NothingElseLiesInTheCollectionsFolders) {
  Collect(false);
  std::set<AnsiString> reached;
  for (const Shipped& p : pictures) reached.insert(AnsiUpperCase(p.Path));
  for (const char* index :
       {"Data\\BackGrnd\\BackGrnd.dat", "Data\\BackGrnd\\BackGrnd.ids", "Data\\BackGrnd\\BackFram.dat",
        "Data\\BackGrnd\\BackFram.ids", "Data\\Illust\\Illust.dat", "Data\\Illust\\Illust.ids",
        "Data\\Illust\\IlstFram.dat", "Data\\Illust\\IlstFram.ids"})
    reached.insert(AnsiUpperCase(LocateContent(index)));
  EXPECT_EQ(reached.size(), pictures.size() + 8) << "a picture reached twice";
  const fs::path data =
      fs::path(ExtractFilePath(LocateContent("Data\\Illust\\Illust.dat"))).parent_path().parent_path();
  for (const char* folder : {"BackGrnd", "Illust"})
    for (const auto& e : fs::recursive_directory_iterator(data / folder))
      if (!e.is_directory()) EXPECT_TRUE(reached.count(AnsiUpperCase(e.path().string()))) << e.path();
}

// Sheets of every background and every clip-art figure, for a person to look at.
class ShippedContentSheets : public ShippedContent {
 protected:
  // The picture drawn at its aspect into a box of w x h.
  static QImage Rendered(const AnsiString& path, int w, int h, TColor back) {
    TPictureEx picture;
    LoadPictureFile(nullptr, &picture, path);
    if (picture.Width() > picture.Height())
      h = std::max(1, h * picture.Height() / picture.Width());
    else
      w = std::max(1, w * picture.Width() / std::max(1, picture.Height()));
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas().Brush().SetColor(back);
    b.Canvas().FillRect(Rect(0, 0, w, h));
    b.Canvas().StretchDraw(Rect(0, 0, w, h), picture.Graphic());
    vn::Dib copy = b.Image();
    return vn::DibView(copy).copy();
  }
  static void Save(const QImage& sheet, const char* name) {
    const fs::path dir = fs::path(VN_TEST_OUTPUT_DIR) / "content";
    fs::create_directories(dir);
    EXPECT_TRUE(sheet.save(QString::fromStdString((dir / name).string())));
  }
};

TEST_F(ShippedContentSheets, BackgroundsAndClipArt) {
  Collect(false);
  {
    // Backgrounds at their aspect in 200-pixel cells; tiled ones repeated.
    const int cell = 210, columns = 8;
    const int n = int(backgroundsTo);
    QImage sheet(columns * cell, (n + columns - 1) / columns * cell, QImage::Format_RGB32);
    sheet.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&sheet);
    for (int i = 0; i < n; ++i) {
      const QImage img(QString::fromStdString(vn::SjisToUtf8(pictures[i].Path)));
      const QRect box(i % columns * cell + 5, i / columns * cell + 5, cell - 10, cell - 10);
      if (pictures[i].Tiled) {
        const QImage tile =
            img.scaled(img.width() / 2, img.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.fillRect(box, QBrush(tile));
      } else {
        const QImage fit = img.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(box.topLeft() + QPoint((box.width() - fit.width()) / 2, (box.height() - fit.height()) / 2),
                    fit);
      }
    }
    p.end();
    Save(sheet, "backgrounds.png");
  }
  {
    // Each figure at 240 pixels from a 384-dpi drawing, and beside it as a
    // 48-pixel thumbnail drawn as the browser draws it.
    const int big = 240, cellW = big + 64, cellH = big + 10, columns = 6;
    const int n = int(pictures.size() - clipArtFrom);
    QImage sheet(columns * cellW, (n + columns - 1) / columns * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&sheet);
    for (int i = 0; i < n; ++i) {
      const AnsiString& path = pictures[clipArtFrom + i].Path;
      const int x = i % columns * cellW + 5, y = i / columns * cellH + 5;
      const QImage large = Rendered(path, big * 2, big * 2, clWhite);
      p.drawImage(x, y,
                  large.scaled(large.width() / 2, large.height() / 2, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation));
      p.drawImage(x + big + 6, y, Rendered(path, 48, 48, TColor(0xEEEEEE)));
    }
    p.end();
    Save(sheet, "clipart.png");
  }
}

// The builder draws the same bytes again from the same sources.
TEST(ShippedContentBuilder, DrawsTheSameBytesAgain) {
  const fs::path out = fs::path(std::getenv("TMPDIR")) / "picture_content_again";
  fs::remove_all(out);
  const std::string command = std::string(VN_BINARY_DIR) + "/tools/vn_picture_content " + VN_SOURCE_DIR +
                              "/data/pictures " + VN_SOURCE_DIR + "/data/clipart " + out.string() + " > /dev/null";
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
