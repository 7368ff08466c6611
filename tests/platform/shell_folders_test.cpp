#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shell/shell.h"

namespace {

TEST(ShellFolders, FollowTheXdgVariables) {
  EXPECT_EQ(vn::shell::SpecialFolderPath(vn::shell::CSIDL_APPDATA), std::getenv("XDG_DATA_HOME"));
  EXPECT_EQ(vn::shell::ConfigFolder(), std::getenv("XDG_CONFIG_HOME"));
  EXPECT_EQ(vn::shell::SpecialFolderPath(vn::shell::CSIDL_PERSONAL),
            std::string(std::getenv("HOME")) + "/Documents");
  EXPECT_EQ(vn::shell::SpecialFolderPath(12345), "");
}

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    old = vn::shell::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override { vn::shell::SetUrlOpener(old); }
  vn::shell::TUrlOpener old;
  std::vector<std::string> opened;
};

TEST_F(ShellOpen, OnlyWebPagesAreOpened) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://example.com/a?b=c", true},
      {"HTTPS://example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"example.com", false},
      {"http://", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vn::shell::OpenURL(c.url), c.ok) << c.url;
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ShellOpen, HelpOpensTheContentAtItsContext) {
  std::filesystem::path help = std::filesystem::path(std::getenv("TMPDIR")) / "help.html";
  std::ofstream(help) << "<html></html>";
  EXPECT_TRUE(vn::shell::ShowHelp(help.string(), vn::shell::HELP_CONTEXT, 42));
  EXPECT_TRUE(vn::shell::ShowHelp(help.string(), vn::shell::HELP_FINDER, 0));
  EXPECT_FALSE(vn::shell::ShowHelp(help.string() + ".missing", vn::shell::HELP_CONTEXT, 1));
  EXPECT_FALSE(vn::shell::ShowHelp("", vn::shell::HELP_CONTEXT, 1));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "file://" + help.string() + "#context-42");
  EXPECT_EQ(opened[1], "file://" + help.string());
  std::filesystem::remove(help);
}

}  // namespace
