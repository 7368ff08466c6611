#include "dialogs/dialog_test_support.h"

#include <QGuiApplication>
#include <filesystem>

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

}  // namespace vn::test
