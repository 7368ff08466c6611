// The data module's image cache and the thumbnails it serves to the picture
// browsers: the limit the settings give, a cleared cache, the folder's own
// "Preview.ic" taken first, the user's cache kept up to date with the file.
#include <QImage>

#include "editor_fixture.h"
#include "graphics/image_cache.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/file_utils.h"

namespace vn::test {
namespace {

int32_t CacheLimit(TdataMain& Data) {
  return Data.WithImageCache([](TImageCacheStorage& Cache) { return Cache.Limit(); });
}

void WritePicture(const std::filesystem::path& File, int Width, int Height) {
  QImage image(Width, Height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(QString::fromStdString(File.string()), "PNG"));
}

TEST_F(EditorTest, TheCacheLimitFollowsTheSettings) {
  Start();
  struct Case {
    const char* what;
    std::optional<bool> enabled;
    std::optional<int> limit;
    int32_t expected;
  };
  for (const Case& c : {Case{"defaults", {}, {}, TImageCacheStorage::kNoLimit},
                        Case{"on, no limit", true, 0, TImageCacheStorage::kNoLimit}, Case{"on, 5 MB", true, 5, 5},
                        Case{"off", false, 5, 0}}) {
    SCOPED_TRACE(c.what);
    if (c.enabled) WriteSettingBool("CacheEnabl", *c.enabled);
    if (c.limit) WriteSettingInteger("CacheLimit", *c.limit);
    dataMain->ApplyCacheLimit();
    EXPECT_EQ(CacheLimit(*dataMain), c.expected);
  }
}

TEST_F(EditorTest, ThumbnailsComeFromTheCacheWhileTheFileIsUnchanged) {
  Start();
  const std::filesystem::path file = root / "pictures" / "wide.png";
  std::filesystem::create_directories(file.parent_path());
  WritePicture(file, 400, 200);
  const AnsiString name = vn::Utf8ToSjis(file.string());
  TPicture thumbnail;
  dataMain->LoadFileThumbnail(nullptr, name, &thumbnail);
  // Fitted into 200 x 200, proportions kept.
  EXPECT_EQ(thumbnail.Width(), 200);
  EXPECT_EQ(thumbnail.Height(), 100);
  TImageCacheItem entry;
  // The user's cache keeps it, readable, for as long as the file stays as it is.
  bool stored = false;
  ASSERT_NO_THROW(stored = dataMain->WithImageCache([&](TImageCacheStorage& Cache) {
    Cache.Load(name, entry);
    return entry.IsValidFor(name);
  }));
  EXPECT_TRUE(stored);
  // A changed file is read again and its entry replaced.
  WritePicture(file, 100, 300);
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  dataMain->LoadFileThumbnail(nullptr, name, &thumbnail);
  EXPECT_EQ(thumbnail.Width(), 67);
  EXPECT_EQ(thumbnail.Height(), 200);

  // A cleared cache is empty and keeps the limit the settings give.
  WriteSettingBool("CacheEnabl", false);
  dataMain->ApplyCacheLimit();
  dataMain->ClearImageCache();
  TImageCacheItem after;
  dataMain->WithImageCache([&](TImageCacheStorage& Cache) {
    Cache.Load(name, after);
    return true;
  });
  EXPECT_EQ(after.Picture().Width(), 0);
  EXPECT_EQ(CacheLimit(*dataMain), 0);
  EXPECT_TRUE(FileExists(dataMain->AppFrame1->ExpandMacros("$(ImageCacheFile)")));
}

TEST_F(EditorTest, AFoldersOwnPreviewIsShownEvenForANewerFile) {
  Start();
  const std::filesystem::path folder = root / "clips";
  std::filesystem::create_directories(folder);
  {
    TImageCacheStorage preview;
    preview.Open(vn::Utf8ToSjis((folder / "Preview.ic").string()), false);
    TImageCacheItem item;
    TBitmap small;
    small.SetSize(12, 8);
    item.Picture().SetGraphic(&small);
    preview.Store("clip.png", item);
  }
  WritePicture(folder / "clip.png", 300, 300);
  TPicture thumbnail;
  dataMain->LoadFileThumbnail(nullptr, vn::Utf8ToSjis((folder / "clip.png").string()), &thumbnail);
  EXPECT_EQ(thumbnail.Width(), 12);
  EXPECT_EQ(thumbnail.Height(), 8);
  // A file that is no picture raises to the browser that asked.
  { std::ofstream(folder / "broken.png") << "no picture"; }
  EXPECT_ANY_THROW(
      dataMain->LoadFileThumbnail(nullptr, vn::Utf8ToSjis((folder / "broken.png").string()), &thumbnail));
}

}  // namespace
}  // namespace vn::test
