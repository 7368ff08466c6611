// Whole-file saves: the new file is made beside the target with the
// target's permission bits, and only the rename replaces the target.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/durable_save.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(DurableSave, ReplacementsKeepTheOldBitsAndReplaceOnlyByRename) {
  const std::string folder = (fs::temp_directory_path() / "durable").string();
  fs::create_directories(folder);
  const std::string target = folder + "/file.dat";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);

  std::string temp, second;
  int fd = vn::CreateReplacementFile(target, temp);
  ASSERT_GE(fd, 0);
  int fd2 = vn::CreateReplacementFile(target, second);
  ASSERT_GE(fd2, 0);
  EXPECT_NE(temp, second);
  EXPECT_EQ(fs::path(temp).parent_path(), fs::path(folder));
  EXPECT_EQ(ModeOf(temp), 0604u);
  ASSERT_EQ(::write(fd, "new", 3), 3);
  ::close(fd);
  ::close(fd2);
  ::unlink(second.c_str());

  // A rename that cannot be made leaves both files.
  EXPECT_NE(vn::CommitReplacement(temp, folder + "/missing/file.dat"), 0);
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_EQ(vn::CommitReplacement(temp, target), 0);
  EXPECT_FALSE(fs::exists(temp));
  std::string text;
  std::ifstream(target) >> text;
  EXPECT_EQ(text, "new");
  EXPECT_EQ(ModeOf(target), 0604u);

  // Without an old file the new one gets the usual bits.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  fd = vn::CreateReplacementFile(folder + "/fresh.dat", temp);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(ModeOf(temp), 0666u & ~mask);
  EXPECT_TRUE(vn::SyncFolderOf(target));
  EXPECT_FALSE(vn::SyncFolderOf(folder + "/missing/file.dat"));
}

}  // namespace
