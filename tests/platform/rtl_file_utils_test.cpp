/*
 * Splits and rebuilds paths as plain text, then works on real files in folders below the temp
 * folder: creating, dating, renaming, deleting and searching them. Names are double-byte strings
 * whose second byte can equal a backslash, so several cases use such characters. Direct system
 * calls get their names through vn::SysPath. Failures are reported in two ways, by a result value
 * or by EInOutError, and the tests pin down which applies.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <set>

#include "platform/rtl/file_utils.h"
#include "platform/rtl/streams.h"

namespace {
// The result ends in a delimiter, so callers append names to it directly.
AnsiString TempRoot() { return GetTempPath(); }

// The stream is closed on return, so callers can check the size or rename the file straight away.
void WriteFile(const AnsiString& name, const AnsiString& data) {
  TFileStream f(name, fmCreate);
  f.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}
}  // namespace

TEST(RtlFileUtils, PathParts) {
  struct Case {
    AnsiString name, path, dir, file, ext;
  };
  // The path keeps its trailing delimiter and the folder drops it, except for the root, where "/"
  // is all there is. A dot in a folder name starts no extension, while a name with only a leading
  // dot is all extension.
  const Case cases[] = {
      {"/a/b.txt", "/a/", "/a", "b.txt", ".txt"},
      {"/a.d/b", "/a.d/", "/a.d", "b", ""},
      {"b.tar.gz", "", "", "b.tar.gz", ".gz"},
      {"/top", "/", "/", "top", ""},
      {"dir/", "dir/", "dir", "", ""},
      {"表/ソ.txt"_sj, "表/"_sj, "表"_sj, "ソ.txt"_sj, ".txt"},  // trail bytes 0x5C
      {"x/表"_sj, "x/", "x", "表"_sj, ""},
      {".hidden", "", "", ".hidden", ".hidden"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
  }
  EXPECT_EQ(ChangeFileExt("a/b.c", ".d"), "a/b.d");
  // The dot belongs to the folder, so the new extension is appended, not swapped in.
  EXPECT_EQ(ChangeFileExt("a.b/c", ".d"), "a.b/c.d");
  EXPECT_EQ(ChangeFileExt("a/b.c", ""), "a/b");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  // Dots are resolved in the text alone, so the folders named need not exist.
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
  EXPECT_EQ(ExpandFileName("/.."), "/");
  EXPECT_EQ(ExpandFileName("x/../y"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "y");
}

TEST(RtlFileUtils, FilesAndFolders) {
  const AnsiString root = TempRoot() + "files_folders/";
  const AnsiString deep = root + "一/二/三"_sj;
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(ForceDirectories(deep + "/"));  // already there
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_FALSE(FileExists(deep));
  // An empty name raises an error instead of returning false.
  EXPECT_THROW(ForceDirectories(""), EInOutError);

  const AnsiString a = deep + "/a.txt", b = deep + "/b.txt";
  WriteFile(a, "12345");
  EXPECT_TRUE(FileExists(a));
  EXPECT_FALSE(DirectoryExists(a));
  EXPECT_EQ(FileSizeByName(a), 5);
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(FileSizeByName(deep + "/none"), -1);
  EXPECT_NE(FileAge(a), -1);
  EXPECT_EQ(FileAge(deep + "/none"), -1);

  const TDateTime when = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0);
  ASSERT_TRUE(FileSetDateTime(a, when));
  TDateTime age;
  ASSERT_TRUE(FileAge(a, age));
  EXPECT_NEAR(age, when, 1e-8);
  EXPECT_EQ(FileAge(a), DateTimeToFileDate(when));

  WriteFile(b, "x");
  // A plain POSIX rename would silently replace b, so the existing target has to be detected
  // first.
  EXPECT_FALSE(RenameFile(a, b));  // the target exists
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(DeleteFile(deep));  // a folder
  EXPECT_FALSE(RemoveDir(deep));   // not empty
  // The folder can go only once its last file is gone.
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_TRUE(RemoveDir(deep));
  EXPECT_FALSE(DeleteFile(b));
}

TEST(RtlFileUtils, TempFileNamesAreNewAndUnique) {
  std::set<AnsiString> names;
  for (int i = 0; i < 20; ++i) {
    AnsiString n = GetTempFileName(GetTempPath(), "WZB");
    EXPECT_EQ(ExtractFilePath(n), GetTempPath());
    EXPECT_EQ(ExtractFileName(n).substr(0, 3), "WZB");
    EXPECT_EQ(ExtractFileExt(n), ".tmp");
    // The file already exists with size 0, which keeps its name taken for later calls.
    EXPECT_EQ(FileSizeByName(n), 0);
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 20u);
  // Deleted only after the loop, since a name freed earlier could properly be handed out again.
  for (const AnsiString& n : names) DeleteFile(n);
  EXPECT_THROW(GetTempFileName(GetTempPath() + "no/such/dir", "x"), EInOutError);
}

TEST(RtlFileUtils, FindFirstMasksAttributesAndLinks) {
  const AnsiString dir = TempRoot() + "search/";
  ASSERT_TRUE(ForceDirectories(dir + "sub"));
  WriteFile(dir + "a.txt", "abc");
  WriteFile(dir + "B.TXT", "");
  WriteFile(dir + "c.bmp", "");
  WriteFile(dir + ".hidden.txt", "");
  WriteFile(dir + "表.txt"_sj, "");
  ASSERT_EQ(symlink(vn::SysPath(dir + "sub").c_str(), vn::SysPath(dir + "link").c_str()), 0);

  // Joins the hits with "|", so one comparison checks both the names and their order. FindFirst
  // and FindNext return 0 for a hit, and FindClose also runs when there was none.
  auto list = [&](const AnsiString& mask, int32_t attr) {
    AnsiString out;
    TSearchRec rec;
    for (int r = FindFirst(dir + mask, attr, rec); r == 0; r = FindNext(rec)) out += rec.Name + "|";
    FindClose(rec);
    return out;
  };
  // The expected lists are in name order without regard to case, and the mask ignores case too.
  // With attribute 0, hidden files and folders are left out.
  EXPECT_EQ(list("*.txt", 0), "a.txt|B.TXT|表.txt|"_sj);
  EXPECT_EQ(list("*.txt", faAnyFile), ".hidden.txt|a.txt|B.TXT|表.txt|"_sj);
  EXPECT_EQ(list("?.txt", 0), "a.txt|B.TXT|表.txt|"_sj);  // "?" is one character, double-byte too
  EXPECT_EQ(list("*.*", 0), "a.txt|B.TXT|c.bmp|表.txt|"_sj);
  // faDirectory adds folders to the plain files, including "." and "..", and the link because it
  // leads to a folder. The hidden file stays out.
  EXPECT_EQ(list("*", faDirectory), ".|..|a.txt|B.TXT|c.bmp|link|sub|表.txt|"_sj);
  EXPECT_EQ(list("*.jpg", faAnyFile), "");

  TSearchRec rec;
  ASSERT_EQ(FindFirst(dir + "a.txt", faAnyFile, rec), 0);
  EXPECT_EQ(rec.Name, "a.txt");
  EXPECT_EQ(rec.Size, 3);
  EXPECT_EQ(rec.Attr, faArchive);
  EXPECT_EQ(rec.Time, FileAge(dir + "a.txt"));
  EXPECT_NE(rec.FindData.ftLastWriteTime.Value(), 0u);
  // A mask without wildcards has one hit, so the search ends here.
  EXPECT_NE(FindNext(rec), 0);
  ASSERT_EQ(FindFirst(dir + "link", faAnyFile, rec), 0);
  // A link to a folder carries both bits, so code that walks folders can tell it from a real one.
  EXPECT_EQ(rec.Attr & (faSymLink | faDirectory), faSymLink | faDirectory);
  EXPECT_NE(FindFirst(dir + "missing.txt", faAnyFile, rec), 0);
  // Searching a missing folder is reported like finding no match, not as an exception.
  EXPECT_NE(FindFirst(dir + "nowhere/*.*", faAnyFile, rec), 0);
  FindClose(rec);
}
