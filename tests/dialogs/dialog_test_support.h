#pragma once
// Helpers of the dialogs' tests: pictures under build/test-output/dialogs/,
// a fixture that starts what the dialogs need, the dialog that runs
// modally now and the four ways out of it, and a designer registered for
// one test.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "layout/site/designers.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_dialog.h"
#include "support/widget_test.h"

class QWidget;

namespace vn::test {

// Writes image as build/test-output/dialogs/<name>.png (at 200 % as
// <name>@2x.png); returns the path.
std::string SaveDialogPicture(const QImage& image, const std::string& name);
// The window's picture, written the same way.
std::string SaveDialogPicture(QWidget* window, const std::string& name);

// The lower modules and the dialogs registered, the program's skin, picture
// formats, macros and settings key, and a settings file and folder of the
// test's own; an empty undo list, and message boxes recorded in Messages
// (answered with their first button) instead of shown, so that no box, also
// one an earlier test left queued, blocks a dialog.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // "<suite>-<test>", usable as a file name.
  static std::string TestName();
  // A folder of the test's own (removed afterwards).
  std::filesystem::path root;
  std::vector<vn::vcl::TMessageDlgRequest> Messages;

 private:
  vn::vcl::TMessageDlgHook FSavedHook;
};

// Installs a message box hook that records into Into; returns the previous hook.
vn::vcl::TMessageDlgHook RecordMessages(std::vector<vn::vcl::TMessageDlgRequest>& Into);


// The help page the shipped contexts.js gives Context, when that page is
// shipped too; empty otherwise.
std::filesystem::path HelpPageOf(int Context);

// The innermost form that is showing modally, null when none.
TCustomForm* ModalForm();
template <class T>
T* ModalDialog() {
  return dynamic_cast<T*>(ModalForm());
}

enum class TDialogExit { Ok, Cancel, Escape, CloseBox };
inline const char* ExitName(TDialogExit How) {
  static const char* names[] = {"OK", "Cancel", "Escape", "close box"};
  return names[int(How)];
}
// Leaves the modal form as a user would: its default button, its cancel
// button, the Escape key or the window's close box.
void LeaveModal(TCustomForm* Form, TDialogExit How);

// Once the next modal loop runs: Step with the modal form (when given),
// then leave it by How. Fails the test when no form shows modally.
void AnswerModal(TDialogExit How, std::function<void(TCustomForm*)> Step = {});

// A designer asked before every other while it lives.
class TScopedDesigner {
 public:
  explicit TScopedDesigner(TDODesigner* Designer);
  ~TScopedDesigner();
  TScopedDesigner(const TScopedDesigner&) = delete;
  TScopedDesigner& operator=(const TScopedDesigner&) = delete;

 private:
  TDODesigner* FDesigner;
};

}  // namespace vn::test
