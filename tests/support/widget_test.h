#pragma once
// Helpers of the window tests: a Qt application, the widget of a control,
// pictures of windows under build/test-output, and a modal dialog driven
// from inside its own loop.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"

namespace vn::test {

inline void EnsureApp() { vn::vcl::EnsureQtApplication(); }

// Waits for what is queued (paints, deferred clicks) to be handled.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The window's picture in device pixels.
inline QImage Grab(QWidget* w) {
  Settle();
  return w->grab().toImage();
}

// Writes image as build/test-output/<name>.png; returns the path.
inline std::string SavePicture(const QImage& image, const std::string& name) {
  const std::filesystem::path dir = VN_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".png")).string();
  image.save(QString::fromStdString(path));
  return path;
}

// Types text character by character (any script), as an input method would.
inline void TypeText(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// Runs step once the modal loop that is about to start runs.
inline void WhenModal(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

}  // namespace vn::test
