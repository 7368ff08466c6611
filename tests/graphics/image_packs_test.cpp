#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "graphics/image_packs.h"
#include "picture_test_data.h"
#include "platform/rtl/file_utils.h"

namespace {

vn::test::InitPictureFormats init;

AnsiString TempFolder(const char* name) {
  const std::filesystem::path p = std::filesystem::path(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string() + "/";
}

void WriteFile(const AnsiString& name, const std::string& bytes) {
  TFileStream f(name, fmCreate);
  if (!bytes.empty()) f.WriteBuffer(bytes.data(), int(bytes.size()));
}

TEST(ImagePacks, CacheKeepsTheMostRecentlyUsed) {
  TCustomImagePack pack;
  std::vector<int> loads;
  pack.OnGetCount = [](TObject*, int& n) { n = 10; };
  pack.OnGetImage = [&](TObject*, TPictureEx* p, int no) {
    loads.push_back(no);
    p->GetSafetyBitmap().SetSize(no + 1, 1);
  };
  TPicture out;
  for (int i : {3, 5, 3}) pack.GetImage(&out, i);
  EXPECT_EQ(loads, (std::vector<int>{3, 5, 3}));
  EXPECT_EQ(out.Width(), 4);
  pack.SetCacheLimit(10);
  for (int i = 0; i < 10; ++i) pack.GetImage(&out, i);
  loads.clear();
  pack.SetCacheLimit(2);
  EXPECT_EQ(pack.CachedCount(), 2);
  for (int i : {9, 8, 7}) pack.GetImage(&out, i);
  EXPECT_EQ(loads, (std::vector<int>{7}));
  pack.GetImage(&out, 10);  // out of range: empty
  EXPECT_EQ(out.Graphic(), nullptr);
  EXPECT_THROW(pack.SetImageLeft(1, 5), EImagePack);
  EXPECT_THROW(pack.SetCount(3), EImagePack);

  // A failing load shows the error picture and is not retried while cached.
  pack.OnGetImage = [&](TObject*, TPictureEx*, int no) {
    loads.push_back(no);
    throw EInvalidGraphic("broken");
  };
  pack.Refresh();
  loads.clear();
  pack.GetImage(&out, 4);
  pack.GetImage(&out, 4);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_EQ(out.Width(), GetImageErrorPicture().Width());
  EXPECT_GT(out.Width(), 0);
}

TEST(ImagePacks, FolderPacksListMasksAndListFiles) {
  const AnsiString dir = TempFolder("packs");
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(3, 2);
  TStringStream bytes;
  bmp.SaveToStream(bytes);
  for (const char* n : {"b.bmp", "a.bmp", ".hidden.bmp", "c.txt"}) WriteFile(dir + n, bytes.DataString());
  std::filesystem::create_directories(std::string(dir) + "sub.bmp");
  TFolderImagePack pack;
  int changing = 0, changed = 0;
  TListener l([&](TObject*, const GUID& k) {
    changing += k == NK_ImagePackChanging;
    changed += k == NK_ImagePackChanged;
  });
  l.Attach(pack.Broadcaster());
  pack.SetFileMask(dir + "*.bmp");
  ASSERT_EQ(pack.GetCount(), 2);
  EXPECT_EQ(pack.FileList().Strings(0), dir + "a.bmp");
  EXPECT_EQ(pack.FileList().Strings(1), dir + "b.bmp");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(pack.GetImageWidth(1), 3);

  WriteFile(dir + "list.txt", "  x.bmp\r\n;comment\r\n[Heading]\r\n\r\nFOLDER = Sub\r\na.bmp\r\n");
  pack.SetFileMask(dir + "list.txt");
  ASSERT_EQ(pack.GetCount(), 3);
  EXPECT_EQ(pack.FileList().Strings(0), dir + "/x.bmp");
  EXPECT_EQ(pack.FileList().Strings(1), "[Heading]");
  EXPECT_EQ(pack.FileList().Strings(2), dir + "Sub/a.bmp");

  TFileImagePack files;
  for (const char* n : {"x.bmp", "y.JPG", "z.png", "noext"}) files.FileList().Add(n);
  files.FilterByExtensions(".BMP;.JPG");
  ASSERT_EQ(files.GetCount(), 2);
  EXPECT_EQ(files.FileList().Strings(0), "x.bmp");
  EXPECT_EQ(files.FileList().Strings(1), "y.JPG");
  TPicture out;
  files.GetImage(&out, 0);  // no such file: the error picture, cached
  EXPECT_EQ(out.Width(), GetImageErrorPicture().Width());
}

TEST(ImagePacks, ExtensionFilterMatchesWholeEntriesOnly) {
  struct Case {
    const char* name;
    bool kept;
  } cases[] = {
      {"a.jpeg", true}, {"b.PEG", false}, {"c.jp", false}, {"d.xbmp", false}, {"e.Bmp", true},
      {"f.gz", false},  {"g.tar", false}, {"h", false},    {"i.", false},     {"j.png", true},
  };
  TFileImagePack files;
  for (const Case& c : cases) files.FileList().Add(c.name);
  files.FilterByExtensions(".bmp; .JPEG;.tar.gz;;.Png");
  std::vector<std::string> kept;
  for (int i = 0; i < files.GetCount(); ++i) kept.push_back(files.FileList().Strings(i));
  for (const Case& c : cases)
    EXPECT_EQ(std::find(kept.begin(), kept.end(), c.name) != kept.end(), c.kept) << c.name;

  TFileImagePack bare;
  for (const char* n : {"noext", "x.bmp"}) bare.FileList().Add(n);
  bare.FilterByExtensions(".;.BMP");  // "." stands for files without an extension
  EXPECT_EQ(bare.GetCount(), 2);
}

TEST(ImagePacks, SheetPackCutsRectanglesFromItsImage) {
  TFreeImagePack pack;
  pack.Image().GetSafetyBitmap().SetHandle(std::make_shared<vn::Dib>(vn::test::Gradient(10, 8)));
  pack.RectList().Add("2,1,3,4");
  pack.RectList().Add("");
  pack.RectList().Add("x,,5,6,7");
  TRect r;
  pack.GetImageRect(0, r);
  EXPECT_EQ(r, (TRect{2, 1, 5, 5}));
  pack.GetImageRect(1, r);
  EXPECT_TRUE(IsRectEmpty(r));
  pack.GetImageRect(2, r);
  EXPECT_EQ(r, (TRect{0, 5, 6, 12}));
  pack.SetImageLeft(0, 4);
  EXPECT_EQ(pack.RectList().Strings(0), "4,1,3,4");
  pack.SetCount(5);
  EXPECT_EQ(pack.GetCount(), 5);
  pack.SetCount(1);
  EXPECT_EQ(pack.GetCount(), 1);

  TPicture out;
  pack.GetImage(&out, 0);
  ASSERT_EQ(out.Width(), 3);
  ASSERT_EQ(out.Height(), 4);
  auto& b = static_cast<TBitmap&>(*out.Graphic());
  EXPECT_EQ(b.Image().PixelColor(0, 0), vn::test::Gradient(10, 8).PixelColor(4, 1));
}

}  // namespace

namespace {

TEST(ImagePacks, SheetPackLoadsItsPackResourceOnceStreamed) {
  // A "FreeImagePack" resource: the picture's stream form, then the rectangle lines.
  TPictureEx sheet;
  sheet.GetSafetyBitmap().SetHandle(std::make_shared<vn::Dib>(vn::test::Gradient(6, 4)));
  TStringStream data;
  sheet.SaveToStream(data);
  const std::string lines = "0,0,2,2\r\n2,0,4,4\r\n";
  data.WriteBuffer(lines.data(), int(lines.size()));
  const std::string bytes = data.DataString();
  vn::graphics::RegisterModuleResource("FreeImagePack", "SKIN", std::vector<uint8_t>(bytes.begin(), bytes.end()));

  TFreeImagePack pack;
  int changed = 0;
  pack.OnChange = [&](TObject*) { ++changed; };
  pack.ImageLoader().SetResType("FreeImagePack");
  pack.ImageLoader().SetResName("Skin");
  EXPECT_EQ(pack.GetCount(), 0);  // not loaded before the owner has finished streaming
  pack.Loaded();
  ASSERT_EQ(pack.GetCount(), 2);
  EXPECT_TRUE(pack.Image().ResourceLoaded());
  EXPECT_GT(changed, 0);
  EXPECT_EQ(pack.GetImageWidth(1), 4);
  TPicture out;
  pack.GetImage(&out, 1);
  EXPECT_EQ(out.Width(), 4);
  EXPECT_EQ(static_cast<TBitmap&>(*out.Graphic()).Image().PixelColor(0, 0),
            vn::test::Gradient(6, 4).PixelColor(2, 0));
}

}  // namespace
