#pragma once
// Helpers of the dialogs' tests: pictures under build/test-output/dialogs/.
#include <QImage>
#include <string>

class QWidget;

namespace vn::test {

// Writes image as build/test-output/dialogs/<name>.png (at 200 % as
// <name>@2x.png); returns the path.
std::string SaveDialogPicture(const QImage& image, const std::string& name);
// The window's picture, written the same way.
std::string SaveDialogPicture(QWidget* window, const std::string& name);

}  // namespace vn::test
