#include "base/path_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// A fresh folder below the test's temporary folder.
fs::path Fresh(const char* name) {
  fs::path p = fs::path(std::getenv("TMPDIR")) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}
void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
}  // namespace

TEST(PathUtils, ResolvePath) {
  struct Case {
    AnsiString name, base, result;
  } cases[] = {
      {"..\\x", "\\a\\b", "\\a\\x"},
      {"..", "a\\b", "a"},
      {"", "\\a\\.\\b\\", "\\a\\b"},
      {"c\\.\\d\\", "a", "a\\c\\d"},
      {"\\c", "\\a\\b", "\\c"},
      {"\\c", "a\\b", "c"},  // the leading delimiter follows Base alone
      {"..\\..\\z", "a\\b", "z"},
      {"..", "表\\b"_sj, "表"_sj},  // 表 ends in the byte 0x5C
      {"x", "", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.name, c.base), c.result) << c.name << " | " << c.base;
  EXPECT_EQ(ResolvePath("../x", "/a/b", '/'), "/a/x");
  for (auto [name, base] :
       {std::pair<const char*, const char*>{"..\\..\\..", "a\\b"}, {"..", ""}, {"\\..", "a"}}) {
    try {
      ResolvePath(name, base);
      ADD_FAILURE() << name;
    } catch (const EPathUtil& e) {
      EXPECT_EQ(e.Message(), "too many \"..\"");
    }
  }
}

TEST(PathUtils, DelimitersAndTrailBytes) {
  EXPECT_TRUE(LastCharIs("a\\", '\\'));
  EXPECT_FALSE(LastCharIs("表"_sj, '\\'));
  EXPECT_TRUE(LastCharIs("表\\"_sj, '\\'));
  EXPECT_FALSE(LastCharIs("", '\\'));

  EXPECT_EQ(AppendBackslash("表"_sj), "表/"_sj);
  EXPECT_EQ(AppendBackslash("a/"), "a/");
  EXPECT_EQ(AppendBackslash(""), "");
  EXPECT_EQ(RemoveBackslash("a//"), "a/");
  EXPECT_EQ(RemoveBackslash("表"_sj), "表"_sj);
  EXPECT_EQ(ConcatPath("a", "b"), "a/b");
  EXPECT_EQ(ConcatPath("a/", "b"), "a/b");
  EXPECT_EQ(ConcatPath("", "b"), "b");

  AnsiString path = "表\\x\\y"_sj, item;
  SplitFirstPathItem(path, item);
  EXPECT_EQ(item, "表"_sj);
  EXPECT_EQ(path, "x\\y");
  path = "last";
  SplitFirstPathItem(path, item);
  EXPECT_EQ(item, "last");
  EXPECT_EQ(path, "");
}

TEST(PathUtils, DeleteTreeNeverFollowsLinks) {
  const fs::path root = Fresh("tree"), outside = Fresh("outside");
  Touch(outside / "keep.txt");
  fs::create_directories(root / "sub" / "deeper");
  Touch(root / "a.txt");
  Touch(root / ".hidden");
  Touch(root / "sub" / "b.txt");
  Touch(root / "sub" / "deeper" / "c");
  Touch(root / "sub" / "\xF0\x9F\x98\x80 and \xFF");  // no Shift-JIS form, not even UTF-8
  fs::create_directory_symlink(outside, root / "sub" / "link");
  fs::create_symlink(outside / "keep.txt", root / "filelink");
  fs::create_symlink(root / "missing", root / "dangling");

  DeleteTree(root.string(), false);
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  fs::create_directories(root / "x");
  DeleteTree(root.string() + "/", true);
  EXPECT_FALSE(fs::exists(root));
  DeleteTree(root.string(), true);  // a missing folder is no error
}

TEST(PathUtils, CollectFiles) {
  const fs::path root = Fresh("collect");
  fs::create_directories(root / "sub");
  fs::create_directories(root / ".git");
  Touch(root / "a");
  Touch(root / ".dot");
  Touch(root / ".git" / "inside");
  Touch(root / "sub" / "b");
  Touch(root / "sub" / "\xF0\x9F\x98\x80");                   // cannot be named in Shift-JIS
  fs::create_directory_symlink(root, root / "sub" / "loop");  // a cycle
  TStringList list;
  list.SetSorted(true);
  CollectFiles(list, root.string() + "/");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], (root / "a").string());
  EXPECT_EQ(list[1], (root / "sub" / "b").string());
  CollectFiles(list, (root / "a").string());  // not a folder: nothing
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(IsDirectory(root.string()));
  EXPECT_FALSE(IsDirectory((root / "a").string()));
}

TEST(PathUtils, TemporaryFilesAndFolders) {
  const AnsiString f1 = CreateTempFileName("mtfile"), f2 = CreateTempFileName("mtf");
  EXPECT_NE(f1, f2);
  for (const AnsiString& f : {f1, f2}) {
    EXPECT_EQ(fs::path(f).parent_path(), fs::path(std::getenv("TMPDIR")));
    EXPECT_EQ(fs::path(f).filename().string().substr(0, 3), "mtf");
    EXPECT_EQ(fs::file_size(f), 0u);
  }
  const AnsiString d = CreateTempDir("pkg");
  EXPECT_TRUE(fs::is_directory(d));
  EXPECT_TRUE(fs::is_empty(d));
  EXPECT_EQ(fs::path(d).extension(), ".dir");
  EXPECT_EQ(fs::path(d).filename().string().substr(0, 3), "pkg");

  // A temporary folder that cannot be written to ends in an error, not a hang.
  const std::string saved = std::getenv("TMPDIR");
  setenv("TMPDIR", (saved + "/no/such/folder").c_str(), 1);
  EXPECT_THROW(CreateTempDir("pkg"), EInOutError);
  EXPECT_THROW(CreateTempFileName("pkg"), EInOutError);
  setenv("TMPDIR", saved.c_str(), 1);
}
