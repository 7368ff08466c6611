/*
 * Runs TRegistry against a settings file on disk that all its objects in the process share and
 * that SetStoreFile selects. The fixture points that choice at a folder named after the running
 * test, so no test sees another's keys. Written values are read back through a second object, or
 * from the disk once Reload has dropped what was loaded. XDG_CONFIG_HOME must be set, because its
 * value is used without a check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "registry-tests" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clearing before the test, not after, also removes what an aborted run left behind. The
    // folder is not made again here, so the first write has to create it along with the file.
    fs::remove_all(dir);
    vn::registry::SetStoreFile((dir / "settings").string());
  }
  // The choice of file outlives the fixture, so it is put back to the default for whatever runs
  // next.
  void TearDown() override { vn::registry::SetStoreFile(""); }
  // Forgets the loaded state so the next use reads the file again.
  void Reload() { vn::registry::SetStoreFile((dir / "settings").string()); }
  fs::path dir;
};

TEST_F(RegistryStore, DefaultFileLiesInTheConfigFolder) {
  vn::registry::SetStoreFile("");
  EXPECT_EQ(vn::registry::StoreFile(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/valdernest/settings");
}

TEST_F(RegistryStore, ReadsCreateNothing) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\A\\Settings"));
  EXPECT_FALSE(reg.OpenKey("Software\\A\\Settings", false));
  EXPECT_FALSE(reg.KeyExists("Software\\A"));
  EXPECT_FALSE(reg.ValueExists("x"));
  EXPECT_FALSE(fs::exists(dir / "settings"));
}

TEST_F(RegistryStore, ValuesRoundTripThroughTheFile) {
  const AnsiString key = "Software\\Korvedant\\"_sj + "ヴァルデルネスト"_sj + "\\1.0\\Settings";
  // The store is a text file with one entry per line, so a raw newline or quote in a value would
  // break its entry unless it is escaped.
  const AnsiString odd = AnsiString("\x81", 1) + "\"q\\\n\t\x01";  // lone lead byte, quotes, controls
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("Name", "表示"_sj);  // trail byte 0x5C
    reg.WriteString("Odd", odd);
    reg.WriteString("Empty", "");
  }
  // Without this the reads below could be answered from memory and would prove nothing about the
  // file.
  Reload();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("software\\KORVEDANT\\"_sj + "ヴァルデルネスト"_sj + "\\1.0\\settings"));
  EXPECT_EQ(reg.ReadString("name"), "表示"_sj);
  EXPECT_EQ(reg.ReadString("Odd"), odd);
  EXPECT_TRUE(reg.ValueExists("Empty"));
  // An empty string is still a stored value with a type, unlike a missing one, which reports
  // rdUnknown.
  EXPECT_EQ(reg.GetDataType("Empty"), rdString);
  EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
  EXPECT_THROW(reg.WriteString("Name", "x"), ERegistryException);
}

TEST_F(RegistryStore, SubKeysEnumerateAndDeleteWithTheirValues) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Root\\Hist", true));
  reg.WriteString("Item1", "b");
  reg.WriteString("Item0", "a");
  ASSERT_TRUE(reg.OpenKey("\\Root\\表\\Deep"_sj, true));  // 表 ends in 0x5C: no separator
  // With no key open, "Root" below is looked up from the root key. Otherwise it would be taken
  // relative to Deep.
  reg.CloseKey();

  ASSERT_TRUE(reg.OpenKey("Root", false));
  TStringList keys;
  reg.GetKeyNames(keys);
  // Sorted because the order of key names is not part of what is checked, unlike the order of
  // value names further down.
  keys.Sort();
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], "Hist");
  EXPECT_EQ(keys[1], "表"_sj);
  ASSERT_TRUE(reg.OpenKey("Hist", false));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Root\\Hist");
  TStringList names;
  reg.GetValueNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "Item1");  // creation order
  EXPECT_TRUE(reg.DeleteValue("item1"));
  EXPECT_FALSE(reg.DeleteValue("item1"));

  // Needed again: with Root\Hist still open, "Root" would mean a subkey of it.
  reg.CloseKey();
  // One call removes the whole tree, including the nested Deep key.
  EXPECT_TRUE(reg.DeleteKey("Root"));
  EXPECT_FALSE(reg.KeyExists("Root\\Hist"));
  EXPECT_FALSE(reg.KeyExists("Root\\表\\Deep"_sj));
  EXPECT_FALSE(reg.DeleteKey("Root"));
}

TEST_F(RegistryStore, UsersShareOneStore) {
  TRegistry a, b;
  ASSERT_TRUE(a.OpenKey("K", true));
  ASSERT_TRUE(b.OpenKeyReadOnly("K"));
  a.WriteString("V", "1");
  EXPECT_EQ(b.ReadString("V"), "1");
  TRegistry c;
  c.SetRootKey(HKEY_CLASSES_ROOT);
  EXPECT_FALSE(c.KeyExists("K"));  // roots are apart
}

TEST_F(RegistryStore, ChangesOfTheFileBySomeoneElseAreSeen) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteString("V", "old");
  {
    std::ofstream out(dir / "settings.tmp", std::ios::binary);
    // The last two lines are malformed, one with no known keyword and one with a name but no data.
    // They are skipped and must not cost the valid entry before them.
    out << "valdernest-settings 1\nkey HKEY_CURRENT_USER \"K\"\nvalue \"V\" \"new\"\ngarbage line\nvalue \"W\"\n";
  }
  fs::rename(dir / "settings.tmp", dir / "settings");
  // The object keeps its key open across the swap and still reads the new content.
  EXPECT_EQ(reg.ReadString("V"), "new");
  EXPECT_FALSE(reg.ValueExists("W"));
}

// A reader of the file sees the old settings or the new ones, never a part.
TEST_F(RegistryStore, WritesReplaceTheWholeFileAndKeepItPrivate) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteString("V", "1");
  const fs::path file = dir / "settings";
  // Loosens the bits on purpose, so that 0600 afterwards can only come from the next write.
  fs::permissions(file, fs::perms(0644));
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  reg.WriteString("V", "2");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // A different inode shows that a new file took the name, instead of the old one being
  // overwritten in place.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  // A single entry in the folder means no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  Reload();
  TRegistry again;
  ASSERT_TRUE(again.OpenKeyReadOnly("K"));
  EXPECT_EQ(again.ReadString("V"), "2");
}

}  // namespace
