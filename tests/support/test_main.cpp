// Shared test main: every test program runs with its own home, configuration
// and data folders, so no test touches the real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/help_contexts.h"

extern "C" const char* __lsan_default_suppressions() {
  // fontconfig keeps its caches for the life of the process; so does libcups
  // its PPD cache (options made by cupsAddOption, seen no deeper: libcups
  // has no frame pointers) when Qt's print support opens a Gutenprint queue.
  // SANE's test backend never frees some of the option values it was given.
  return "leak:libfontconfig\nleak:cupsAddOption\nleak:libsane-test.so\n";
}

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "vn-test-XXXXXX").string();
  char* dir = mkdtemp(tmpl.data());
  if (!dir) return 2;
  fs::path root(dir);
  for (const char* sub : {"home", "config", "data", "cache", "tmp"}) fs::create_directories(root / sub);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  // Windowless unless a test starts a peer on a real X server.
  const char* qpa = std::getenv("VN_TEST_QPA_PLATFORM");
  setenv("QT_QPA_PLATFORM", qpa ? qpa : "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  vn::test::AddHelpContextCheck();
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
