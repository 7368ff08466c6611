// The distortion file: the shipped presets as the dialogs read them, and
// damaged or missing files.
#include "dialogs/text/cdd_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/app_frame.h"
#include "dialogs/dialog_test_support.h"
#include "platform/rtl/streams.h"
#include "platform/storage/ole_stream.h"
#include "platform/storage/storage_errors.h"

namespace {

// A distortion with this first GUID byte and one point a side.
std::unique_ptr<TCoonsDistortion> Distortion(uint8_t id, int32_t announced = 1) {
  // The stream holds a GUID of 16 bytes, then four 32-bit point counts at offsets 16, 20, 24 and
  // 28, then the points at 21 bytes apiece. Only the low byte of a count is written, which suits
  // small counts in little-endian order. One point a side makes 4 * 21 bytes.
  TMemoryStream m;
  uint8_t head[32] = {id};
  for (int s = 0; s < 4; ++s) head[16 + 4 * s] = uint8_t(s == 0 ? announced : 1);
  m.WriteBuffer(head, 32);
  std::vector<uint8_t> rest(4 * 21, 0);
  m.WriteBuffer(rest.data(), int(rest.size()));
  m.SetPosition(0);
  auto d = std::make_unique<TCoonsDistortion>();
  d->ReadData(m);
  return d;
}

std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("cdd-") + name)).string();
}

// The shipped file is found through a program macro, so its test needs the dialog fixture; the
// others write their own files and do without.
class CDDFileTest : public vn::test::DialogTest {};

TEST_F(CDDFileTest, ShippedPresetsAreSixtyFourDistinctDistortions) {
  TCDDFile file;
  file.Open(AppExpandMacros("$(CoonsDistortionData)"));
  ASSERT_EQ(file.Count(), 64);
  std::set<std::string> ids;
  for (int i = 0; i < file.Count(); ++i) {
    TCoonsDistortion d;
    file.LoadPattern(d, i);
    EXPECT_FALSE(d.IsIdentity()) << i;
    ids.insert(std::string(reinterpret_cast<const char*>(&d.Id()), 16));
    // Loading and looking up have to agree: the preset read from index i is found at i again.
    EXPECT_EQ(file.IndexOf(d), i);
  }
  EXPECT_EQ(ids.size(), 64u);
  EXPECT_EQ(file.IndexOf(TCoonsDistortion()), -1);  // the identity
  EXPECT_EQ(file.IndexOf(*Distortion(0x77)), -1);   // a GUID no preset has
  TCoonsDistortion d;
  // With 64 presets the last index is 63; both ends are tried.
  EXPECT_THROW(file.LoadPattern(d, 64), EReadError);
  EXPECT_THROW(file.LoadPattern(d, -1), EReadError);
}

TEST(CDDFile, DamagedPresetRaisesAndMatchesNothing) {
  const std::string name = TempFile("damaged.cdd");
  auto good = Distortion(1), other = Distortion(2);
  vn::dialogs::WriteCDDFile(name, {good.get(), other.get()});
  {
    // The second preset announces a million points on its top side.
    IStoragePtr root = StgOpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    // Opened in a block of its own, because the storage is held exclusively and has to be closed
    // before TCDDFile opens the same file.
    TOleStream s(root->OpenStream("CoonsDistortionData\\Pattern01", STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
    s.SetPosition(16);
    const int32_t huge = 1000000;
    s.WriteBuffer(&huge, 4);
  }
  TCDDFile file;
  file.Open(name);
  ASSERT_EQ(file.Count(), 2);
  TCoonsDistortion d;
  // Damage in one preset leaves its neighbour readable. The lookups below pass over the damaged
  // one without raising.
  file.LoadPattern(d, 0);
  EXPECT_TRUE(d.SameGUID(*good));
  EXPECT_THROW(file.LoadPattern(d, 1), EReadError);
  EXPECT_EQ(file.IndexOf(*other), -1);
  EXPECT_EQ(file.IndexOf(*good), 0);
  std::filesystem::remove(name);
}

TEST(CDDFile, MissingFileRaisesAndLeavesItEmpty) {
  TCDDFile file;
  auto kept = Distortion(1);
  vn::dialogs::WriteCDDFile(TempFile("one.cdd"), {kept.get()});
  file.Open(TempFile("one.cdd"));
  // The failed Open comes after a successful one, which shows that the old presets are dropped and
  // not kept as if still valid.
  EXPECT_THROW(file.Open(TempFile("missing.cdd")), EOleSysError);
  EXPECT_EQ(file.Count(), 0);
  EXPECT_EQ(file.IndexOf(*kept), -1);
  TCoonsDistortion d;
  EXPECT_THROW(file.LoadPattern(d, 0), EReadError);
  std::filesystem::remove(TempFile("one.cdd"));
}

}  // namespace
