#pragma once
// Helpers of the dialogs' tests: pictures under build/test-output/dialogs/,
// and a fixture that starts what the dialogs need.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

class QWidget;

namespace vn::test {

// Writes image as build/test-output/dialogs/<name>.png (at 200 % as
// <name>@2x.png); returns the path.
std::string SaveDialogPicture(const QImage& image, const std::string& name);
// The window's picture, written the same way.
std::string SaveDialogPicture(QWidget* window, const std::string& name);

// The lower modules and the dialogs registered, the program's skin, picture
// formats, macros and settings key, and a settings file and folder of the
// test's own.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // "<suite>-<test>", usable as a file name.
  static std::string TestName();
  // A folder of the test's own (removed afterwards).
  std::filesystem::path root;
};

}  // namespace vn::test
