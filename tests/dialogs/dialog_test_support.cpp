#include "dialogs/dialog_test_support.h"

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "base/app_frame.h"
#include "dialogs/dialogs_init.h"
#include "editor/program.h"
#include "graphics/formats/picture_registry.h"
#include "platform/registry/registry.h"
#include "support/widget_test.h"

namespace vn::test {

std::string SaveDialogPicture(const QImage& image, const std::string& name) {
  std::filesystem::create_directories(std::filesystem::path(VN_TEST_OUTPUT_DIR) / "dialogs");
  const bool doubled = qApp && qGuiApp->devicePixelRatio() > 1.5;
  return SavePicture(image, "dialogs/" + name + (doubled ? "@2x" : ""));
}

std::string SaveDialogPicture(QWidget* window, const std::string& name) {
  return SaveDialogPicture(Grab(window), name);
}

void DialogTest::SetUp() {
  EnsureApp();
  static const bool once = [] {
    InitializeDialogsModule();
    vn::graphics::InitializePictureFormats();
    InstallSkin();
    if (!AppFrame()) {
      static TAppFrame frame(nullptr);
      TStringList macros;
      FillDefaultMacroTable(macros);
      frame.SetMacro(macros);
      frame.Loaded();
    }
    return true;
  }();
  (void)once;
  root = std::filesystem::path(std::getenv("TMPDIR")) / ("dialog-" + TestName());
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  vn::registry::SetStoreFile((root / "settings").string());
}

void DialogTest::TearDown() {
  vn::registry::SetStoreFile("");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

std::string DialogTest::TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace vn::test
