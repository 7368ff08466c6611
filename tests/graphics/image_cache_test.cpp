/*
 * Tests a cache of preview pictures kept in one compound file, with an entry for each source file.
 * An entry records size and time of its source, and IsValidFor compares them with the file on
 * disk, so a changed source makes its preview stale. StoreFor and ValidEntry wrap the two ways
 * through the cache: read the file information, add a picture and store; or load into a new item
 * and ask whether it still fits. A cache must be opened before entries are stored or loaded, and
 * its limit counts in megabytes.
 */
#include "graphics/image_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "picture_test_data.h"
#include "platform/rtl/file_utils.h"

namespace {

vn::test::InitPictureFormats init;
constexpr int64_t MB = 1048576;

using vn::test::TempFolder;
using vn::test::WriteFile;

// Sets the time in whole seconds, so the tests on stale entries need not wait for the clock to
// move on.
void SetWriteTime(const AnsiString& name, time_t seconds) {
  timeval tv[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(name.c_str(), tv), 0);
}

// An entry for the file: its information and a preview of w x h pixels
// (about w * h * 3 bytes when stored).
void StoreFor(TImageCacheStorage& cache, const AnsiString& file, int w, int h) {
  TImageCacheItem item;
  // A failed ASSERT in a helper ends the helper only; the calling test goes on without the entry.
  ASSERT_TRUE(item.ReadFileInfo(file));
  TSafetyBitmap& b = item.Picture().GetSafetyBitmap();
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  cache.Store(file, item);
}

// The item has to be new for each call: Load leaves it unchanged when there is no entry, and an
// item used before could then pass as valid.
bool ValidEntry(TImageCacheStorage& cache, const AnsiString& file) {
  TImageCacheItem item;
  cache.Load(file, item);
  return item.IsValidFor(file);
}

class ImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempFolder("image-cache");
    cacheFile = dir + "ImageCache.ic";
    // The sources are 100 to 105 bytes long, so an entry cannot fit another source even if their
    // times are the same.
    for (int i = 0; i < 6; ++i) {
      sources.push_back(dir + "pictures/p" + std::to_string(i) + ".jpg");
      ForceDirectories(dir + "pictures");
      WriteFile(sources.back(), std::string(100 + i, 'x'));
    }
  }
  AnsiString dir, cacheFile;
  std::vector<AnsiString> sources;
};

TEST(ImageCacheEntryPath, NamesBecomeStorableLevels) {
  const AnsiString name31(31, 'n'), name40(40, 'n');
  struct Case {
    AnsiString path, expected;
  } cases[] = {
      {"/home/user/Photos/a.jpg", "home\\user\\Photos\\a.jpg"},
      {"//home//a.jpg", "home\\a.jpg"},
      {"a.jpg", "a.jpg"},  // per-folder caches use bare names
      {"/x/c:d!e.jpg", "x\\c?Drived*e.jpg"},
      {"/x/a\\b.jpg", "x\\a?Yenb.jpg"},
      {"/x/" + "表示.jpg"_sj, "x\\" + "表示.jpg"_sj},  // a trail byte 0x5C is no separator
      {"/x/" + name31, "x\\" + name31},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TImageCacheStorage::GetEntryPath(c.path), c.expected) << c.path;

  const AnsiString shortName = TImageCacheStorage::GetEntryPath("/" + name40);
  // The short form is 14 characters of the name, '~' and 16 more, 31 in all. Those 16 must tell
  // apart names that begin alike, as the two here do for 39 characters, and must be the same on
  // each call or the entry would not be found again.
  EXPECT_EQ(shortName.size(), 31u);
  EXPECT_EQ(shortName.substr(0, 15), AnsiString(14, 'n') + "~");
  EXPECT_NE(shortName, TImageCacheStorage::GetEntryPath("/" + AnsiString(39, 'n') + "m"));
  EXPECT_EQ(TImageCacheStorage::GetEntryPath("/" + name40), shortName);
  // Double-byte characters count once and are never cut in half.
  AnsiString wide;
  // 31 characters are 62 bytes and still fit. With one more the name is cut after 14 characters,
  // which is byte 28.
  for (int i = 0; i < 31; ++i) wide += "表"_sj;
  EXPECT_EQ(TImageCacheStorage::ShortenCacheName(wide), wide);
  wide += "表"_sj;
  const AnsiString w = TImageCacheStorage::ShortenCacheName(wide);
  EXPECT_EQ(w.substr(0, 28), wide.substr(0, 28));
  EXPECT_EQ(w[28], '~');
}

TEST(ImageCacheLimitSetting, OffIsZeroAndZeroIsUnlimited) {
  // For the storage a limit of 0 means no cache at all, while the user's 0 means no limit, so the
  // second must be translated before it reaches SetLimit.
  EXPECT_EQ(vn::graphics::ImageCacheLimit(true, 0), TImageCacheStorage::kNoLimit);
  EXPECT_EQ(vn::graphics::ImageCacheLimit(true, 20), 20);
  EXPECT_EQ(vn::graphics::ImageCacheLimit(false, 20), 0);
  EXPECT_EQ(vn::graphics::ImageCacheLimit(false, 0), 0);
}

TEST_F(ImageCache, StoresFindsAndInvalidatesOnChange) {
  TImageCacheStorage cache;
  EXPECT_EQ(cache.Limit(), TImageCacheStorage::kNoLimit);
  cache.Open(cacheFile, false);
  SetWriteTime(sources[0], 1000000000);
  StoreFor(cache, sources[0], 20, 10);
  // Its name has 44 characters and is stored shortened; finding it again shows that storing and
  // loading shorten alike.
  const AnsiString longName = dir + "pictures/" + AnsiString(40, 'L') + ".jpg";
  WriteFile(longName, "long");
  StoreFor(cache, longName, 5, 5);

  TImageCacheItem item;
  cache.Load(sources[1], item);  // no entry: the item is unchanged
  EXPECT_EQ(item.Picture().Graphic(), nullptr);
  cache.Load(sources[0], item);
  EXPECT_EQ(item.Picture().Width(), 20);
  // This is the size of the source file, not of the stored preview.
  EXPECT_EQ(item.Size(), 100u);
  EXPECT_TRUE(item.IsValidFor(sources[0]));
  EXPECT_FALSE(item.IsValidFor(sources[1]));  // another size
  EXPECT_TRUE(ValidEntry(cache, longName));

  // Reopened, the entries are still there.
  cache.Open(cacheFile, false);
  EXPECT_TRUE(ValidEntry(cache, sources[0]));
  // Rewritten with the same size but a new time: no longer valid.
  WriteFile(sources[0], std::string(100, 'y'));
  SetWriteTime(sources[0], 1000000001);
  EXPECT_FALSE(ValidEntry(cache, sources[0]));
  DeleteFile(sources[0]);
  EXPECT_FALSE(ValidEntry(cache, sources[0]));
  // A failed read of the file information also drops the picture the item still held from the load
  // above.
  EXPECT_FALSE(item.ReadFileInfo(sources[0]));
  EXPECT_EQ(item.Picture().Graphic(), nullptr);
}

TEST_F(ImageCache, EmptyAndDamagedEntries) {
  {
    // The writer ends with this block; its file has to be closed before it can be opened
    // exclusively below.
    TImageCacheStorage writer;
    writer.Open(cacheFile, false);
    StoreFor(writer, sources[0], 4, 4);
    StoreFor(writer, sources[1], 4, 4);
  }
  const AnsiString path0 = TImageCacheStorage::GetEntryPath(sources[0]);
  const AnsiString path1 = TImageCacheStorage::GetEntryPath(sources[1]);
  {
    TFileStorage root(cacheFile, fmOpenReadWrite | fmShareExclusive);
    TDocStream flagged(&root, fmCreate, path0);
    // The second number equals the true size of the source, so only the flag can make the entry
    // count as empty.
    const int32_t entry[4] = {1, 100, 7, 7};  // flag 1: an empty entry
    flagged.WriteBuffer(entry, sizeof entry);
    TDocStream cut(&root, fmCreate, path1);
    // The stream ends after flag and size, which makes the next read in Load fail.
    const int32_t head[2] = {0, 101};
    cut.WriteBuffer(head, sizeof head);
  }
  TImageCacheStorage cache;
  cache.Open(cacheFile, false);
  TImageCacheItem item;
  // A value that must disappear: an empty entry resets the item, whereas a missing one would leave
  // the 5.
  item.SetSize(5);
  cache.Load(sources[0], item);
  EXPECT_EQ(item.Size(), 0u);
  EXPECT_EQ(item.Time(), 0);
  EXPECT_FALSE(item.IsValidFor(sources[0]));

  // The first load throws and removes the broken entry, so a second one finds nothing and the
  // source can be cached anew.
  EXPECT_THROW(cache.Load(sources[1], item), EReadError);
  TImageCacheItem again;
  cache.Load(sources[1], again);  // deleted on the failed read
  EXPECT_EQ(again.Size(), 0u);
}

TEST(ImageCacheTrim, StreamSizesCountAgainstTheExcess) {
  const AnsiString file = TempFolder("image-cache-trim") + "trim.ic";
  IStoragePtr root = StgCreateDocfile(file, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  auto stream = [](IStorage& s, const char* name, size_t size) {
    std::string bytes(size, 's');
    // The stream is released at the end of the statement, before the next one is created.
    s.CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE)->Write(bytes.data(), uint32_t(size));
  };
  IStoragePtr a = root->CreateStorage("a", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  stream(*a, "1", 60);
  stream(*a, "2", 50);
  IStoragePtr b = root->CreateStorage("b", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  stream(*b, "1", 60);
  stream(*b, "2", 50);
  stream(*b, "3", 10);
  // Both storages were opened exclusively and must be released before TrimStorage can open them.
  a.reset();
  b.reset();

  // 100 bytes from a's 60 and 50: both go, and so does the emptied a.
  int64_t excess = 100;
  // Streams are deleted whole until the excess is used up: 100 - 60 leaves 40, so the second goes
  // too and -10 remains. The result tells whether the storage ended up empty; here b is left, so
  // it is false.
  EXPECT_FALSE(TImageCacheStorage::TrimStorage(*root, excess));
  EXPECT_EQ(excess, -10);
  std::vector<STATSTG> left = root->EnumElements();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].pwcsName, "b");
  // Used up after b's first two streams: b keeps its third and stays.
  excess = 110;
  EXPECT_FALSE(TImageCacheStorage::TrimStorage(*root, excess));
  IStoragePtr bAgain = root->OpenStorage("b", STGM_READ | STGM_SHARE_EXCLUSIVE);
  ASSERT_EQ(bAgain->EnumElements().size(), 1u);
  EXPECT_EQ(bAgain->EnumElements()[0].pwcsName, "3");
  bAgain.reset();
  // Nothing is in excess, so even the small stream stays.
  excess = 0;
  EXPECT_FALSE(TImageCacheStorage::TrimStorage(*root, excess));
  EXPECT_EQ(root->EnumElements().size(), 1u);
  excess = 1000;
  // The last 10 bytes are far less than the excess; b goes with its stream and the root is empty,
  // which gives true.
  EXPECT_TRUE(TImageCacheStorage::TrimStorage(*root, excess));
  EXPECT_TRUE(root->EnumElements().empty());
}

TEST_F(ImageCache, LimitRefusesStoresTrimsAndCompacts) {
  TImageCacheStorage cache;
  cache.Open(cacheFile, false);
  cache.SetLimit(2);
  // 750 000 bytes each: stored while the file is below 2 MB, so the fourth is refused.
  for (int i = 0; i < 4; ++i) StoreFor(cache, sources[i], 500, 500);
  const int64_t full = cache.GetFileSize();
  EXPECT_GE(full, 2 * MB);
  EXPECT_LT(full, 3 * MB);
  EXPECT_FALSE(ValidEntry(cache, sources[3]));
  // Looking up entries, found or not, must not make the file grow.
  EXPECT_EQ(cache.GetFileSize(), full);

  cache.SetLimit(100);  // above the size: nothing changes
  EXPECT_EQ(cache.GetFileSize(), full);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ValidEntry(cache, sources[i])) << i;

  // About 2.25 MB less 1 MB leaves an excess of some 1.2 million bytes, so two of the three
  // entries must go.
  cache.SetLimit(1);  // trimmed to one entry and compacted
  EXPECT_LT(cache.GetFileSize(), MB);
  EXPECT_FALSE(FileExists(cacheFile + "$"));
  // Only the number of survivors is checked, not which entry it is.
  int kept = 0;
  for (int i = 0; i < 3; ++i) kept += ValidEntry(cache, sources[i]);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(cache.Limit(), 1);
  StoreFor(cache, sources[4], 4, 4);  // below the limit again
  EXPECT_TRUE(ValidEntry(cache, sources[4]));

  // Switched off: no entries are left and none are taken.
  cache.SetLimit(0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(ValidEntry(cache, sources[i])) << i;
  StoreFor(cache, sources[5], 4, 4);
  EXPECT_FALSE(ValidEntry(cache, sources[5]));
  // Raising the limit after a reopen shows that switching off emptied the cache without making the
  // file unusable.
  cache.Open(cacheFile, false);
  cache.SetLimit(TImageCacheStorage::kNoLimit);
  StoreFor(cache, sources[5], 4, 4);
  EXPECT_TRUE(ValidEntry(cache, sources[5]));
}

TEST_F(ImageCache, ReadOnlyCacheOnlyStoresTheLimit) {
  {
    TImageCacheStorage writer;
    writer.Open(cacheFile, false);
    StoreFor(writer, sources[0], 300, 300);
  }
  const int64_t size = FileSizeByName(cacheFile);
  TImageCacheStorage cache;
  cache.Open(cacheFile, true);
  EXPECT_TRUE(cache.ReadOnly());
  // On a writable cache this would delete the entries. Here only the number changes, and file and
  // entries stay as they were.
  cache.SetLimit(0);
  EXPECT_EQ(cache.Limit(), 0);
  EXPECT_EQ(FileSizeByName(cacheFile), size);
  EXPECT_TRUE(ValidEntry(cache, sources[0]));
  // With the limit lifted, being read-only is the one reason left for refusing the store.
  cache.SetLimit(TImageCacheStorage::kNoLimit);
  StoreFor(cache, sources[1], 4, 4);
  EXPECT_FALSE(ValidEntry(cache, sources[1]));

  TImageCacheStorage missing;
  // Opening read-only does not create a file, so a missing one is an error and the cache stays
  // closed.
  EXPECT_THROW(missing.Open(dir + "none/Preview.ic", true), Exception);
  EXPECT_FALSE(missing.IsOpen());
}

TEST_F(ImageCache, AFileThatIsNoCacheIsRecreatedEmpty) {
  // These bytes are no compound file. Opened for writing, the cache replaces them with a new empty
  // one instead of throwing.
  WriteFile(cacheFile, std::string(3000, 'j'));
  TImageCacheStorage cache;
  cache.Open(cacheFile, false);
  ASSERT_TRUE(cache.IsOpen());
  StoreFor(cache, sources[0], 4, 4);
  EXPECT_TRUE(ValidEntry(cache, sources[0]));
  EXPECT_TRUE(StgIsStorageFile(cacheFile));
}

}  // namespace
