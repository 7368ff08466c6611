// The installation: cmake --install into a prefix of the test's own gives
// the program with its content under lib/valdernest, a link to it in bin,
// the desktop entry, the document type and the icons under share; the
// program started through the link finds its content beside itself.
#include <sys/stat.h>

#include "child_process.h"
#include "editor_fixture.h"
#include "graphics/resource_images.h"

namespace vn::test {
namespace {

namespace fs = std::filesystem;

TEST_F(EditorTest, TheInstallationHoldsTheProgramItsContentAndItsDesktopFiles) {
  const fs::path prefix = root / "prefix";
  const std::string command = std::string("'") + VN_CMAKE_COMMAND + "' --install '" + VN_BINARY_DIR +
                              "' --prefix '" + prefix.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const fs::path lib = prefix / "lib" / "valdernest";
  const fs::path built = vn::SysPath(vn::graphics::ModuleFolder());
  for (const char* file : {"valdernest", "Images.res", "Program.res", "VN6Ex", "VN6Pr", "Data/valdernest.ppr",
                           "Data/help/index.html", "Data/help/contexts.js"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(fs::is_regular_file(lib / file));
  }
  EXPECT_FALSE(fs::exists(lib / "Data" / "help" / ".copied"));
  // The stub keeps its appended table: it is the built one, byte for byte.
  EXPECT_EQ(ReadBytes(lib / "VN6Ex"), ReadBytes(built / "VN6Ex"));
  for (const char* program : {"valdernest", "VN6Ex", "VN6Pr"})
    EXPECT_NE(fs::status(lib / program).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  ASSERT_TRUE(fs::is_symlink(prefix / "bin" / "valdernest"));
  EXPECT_EQ(fs::read_symlink(prefix / "bin" / "valdernest"), fs::path("../lib/valdernest/valdernest"));
  for (const char* file : {"applications/valdernest.desktop", "mime/packages/valdernest.xml",
                           "icons/hicolor/scalable/apps/valdernest.svg", "icons/hicolor/48x48/apps/valdernest.png",
                           "icons/hicolor/256x256/apps/valdernest.png"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / file));
  }
  const std::string desktop = ReadBytes(prefix / "share" / "applications" / "valdernest.desktop");
  EXPECT_NE(desktop.find("Exec=valdernest %f"), std::string::npos);
  EXPECT_NE(desktop.find("MimeType=application/x-valdernest-document;"), std::string::npos);
  EXPECT_NE(ReadBytes(prefix / "share" / "mime" / "packages" / "valdernest.xml").find("*.kd6"), std::string::npos);

  // Started through the link, the program takes its paper database from
  // lib/valdernest/Data: the first start copies it into the user's folder.
  for (const char* d : {"home", "config", "data", "run"}) fs::create_directories(root / "user" / d);
  fs::permissions(root / "user" / "run", fs::perms::owner_all);
  Child program({(prefix / "bin" / "valdernest").string()},
                ChildEnvironment({"QT_QPA_PLATFORM=", "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
                                  "XDG_RUNTIME_DIR="},
                                 {"QT_QPA_PLATFORM=offscreen", "HOME=" + (root / "user" / "home").string(),
                                  "XDG_CONFIG_HOME=" + (root / "user" / "config").string(),
                                  "XDG_DATA_HOME=" + (root / "user" / "data").string(),
                                  "XDG_RUNTIME_DIR=" + (root / "user" / "run").string()}));
  ASSERT_TRUE(program.Started());
  fs::path copied;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (copied.empty() && std::chrono::steady_clock::now() < deadline && !program.Wait(100ms))
    for (const auto& entry : fs::recursive_directory_iterator(root / "user" / "data"))
      if (entry.path().filename() == "valdernest.vkp") copied = entry.path();
  ASSERT_FALSE(copied.empty()) << "the installed program did not start";
  EXPECT_EQ(ReadBytes(copied.parent_path() / "valdernest.ppr"), ReadBytes(lib / "Data" / "valdernest.ppr"));
}

}  // namespace
}  // namespace vn::test
