/*
 * Gives dialog tests a working program around them and a way to answer dialogs that block. SetUp
 * prepares the modules and the application frame once, then gives each test its own folder,
 * settings file, empty undo list and message recorder; TearDown puts the shared state back. A
 * modal dialog holds up its caller, so AnswerModal has to be called before the dialog is opened.
 * It waits for the form from within the event loop, runs the test's step on it and leaves it in
 * the chosen way.
 */
#include "dialogs/dialog_test_support.h"

#include <QGuiApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <regex>

#include "base/app_frame.h"
#include "dialogs/dialogs_init.h"
#include "editor/program.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/resource_images.h"
#include "platform/shell/shell.h"
#include "layout/site/undo.h"
#include "platform/registry/registry.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"
#include "support/widget_test.h"

namespace vn::test {

std::string SaveDialogPicture(const QImage& image, const std::string& name) {
  std::filesystem::create_directories(std::filesystem::path(VN_TEST_OUTPUT_DIR) / "dialogs");
  // A picture taken at double scale gets its own name, so it does not overwrite the one at normal
  // scale.
  const bool doubled = qApp && qGuiApp->devicePixelRatio() > 1.5;
  return SavePicture(image, "dialogs/" + name + (doubled ? "@2x" : ""));
}

std::string SaveDialogPicture(QWidget* window, const std::string& name) {
  return SaveDialogPicture(Grab(window), name);
}

// Each message is stored and answered with its first button, or with OK when it has none, so no
// test hangs on a message box. The hook keeps a reference to Into, which must outlive it. The
// previous hook is returned for the caller to put back.
vn::vcl::TMessageDlgHook RecordMessages(std::vector<vn::vcl::TMessageDlgRequest>& Into) {
  return vn::vcl::SetMessageDlgHook([&Into](const vn::vcl::TMessageDlgRequest& R) {
    Into.push_back(R);
    return R.Buttons.empty() ? mrOk : ModalResultOf(R.Buttons.front());
  });
}

void DialogTest::SetUp() {
  EnsureApp();
  static const bool once = [] {
    InitializeDialogsModule();
    vn::graphics::InitializePictureFormats();
    InstallSkin();
    return true;
  }();
  (void)once;
  // A test of the real main window takes its own frame along when it ends:
  // the tests' frame comes back then.
  static std::unique_ptr<TAppFrame> frame;
  // Looks at the current frame and not at a flag, so that a frame lost to an earlier test is made
  // again.
  if (!AppFrame()) {
    frame = std::make_unique<TAppFrame>(nullptr);
    TStringList macros;
    FillDefaultMacroTable(macros);
    frame->SetMacro(macros);
    frame->Loaded();
  }
  root = std::filesystem::path(std::getenv("TMPDIR")) / ("dialog-" + TestName());
  // Clears what an interrupted run of the same test may have left behind.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  // Settings go to a file in the test's own folder, so tests do not see each other's settings.
  vn::registry::SetStoreFile((root / "settings").string());
  UndoList.Clear();
  FSavedHook = RecordMessages(Messages);
}

void DialogTest::TearDown() {
  vn::vcl::SetMessageDlgHook(FSavedHook);
  UndoList.Clear();
  vn::registry::SetStoreFile("");
  std::error_code ec;
  // With the error code a folder that cannot be removed raises no exception, and the test's result
  // stands.
  std::filesystem::remove_all(root, ec);
}

std::string DialogTest::TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Names of parameterised tests contain slashes, which would make nested folders:
  // "Sizes/Dialog-Opens/0" becomes "Sizes_Dialog-Opens_0".
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

std::filesystem::path HelpPageOf(int Context) {
  const std::filesystem::path folder =
      std::filesystem::path(vn::SysPath(vn::graphics::ModuleFolder())) / "Data" / "help";
  std::ifstream in(folder / "contexts.js");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Matches entries such as 12: "print.html" and captures the number and the page. A context that
  // is not listed, or whose page is not on disk, gives an empty path.
  const std::regex line("(\\d+)\\s*:\\s*\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    if (std::stoi((*it)[1]) == Context && std::filesystem::is_regular_file(folder / (*it)[2].str()))
      return folder / (*it)[2].str();
  return {};
}

TCustomForm* ModalForm() {
  TCustomForm* found = nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    // Later matches replace earlier ones, so with nested dialogs the last in the screen's order is
    // returned. A form already hidden does not count.
    if ((f->FormState() & fsModal) && f->Visible()) found = f;
  }
  return found;
}

namespace {
// Finds the button by its role and not by its caption: the default one for OK, the cancel one
// otherwise. Null if the form has none.
TButton* FindButton(TCustomForm* Form, bool Default) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(Form->Components(i)))
      if (Default ? b->Default() : b->Cancel()) return b;
  return nullptr;
}
}  // namespace

void LeaveModal(TCustomForm* Form, TDialogExit How) {
  switch (How) {
    case TDialogExit::Ok:
    case TDialogExit::Cancel: {
      TButton* b = FindButton(Form, How == TDialogExit::Ok);
      ASSERT_TRUE(b) << ExitName(How);
      QTest::mouseClick(b->Handle(), Qt::LeftButton);
      break;
    }
    case TDialogExit::Escape: {
      QWidget* w = QApplication::focusWidget();
      // The key goes to the focused control, as it would for a user, unless the focus is in
      // another window or nowhere. Then the form itself gets it.
      if (!w || w->window() != Form->Handle()->window()) w = Form->Handle();
      QTest::keyClick(w, Qt::Key_Escape);
      break;
    }
    case TDialogExit::CloseBox: Form->Handle()->window()->close(); break;
  }
}

namespace {
// Waits (a few seconds at most) for the modal loop the caller is about to
// start: anything that runs the event loop before it would otherwise take
// the step too early.
void AnswerWhenShown(TDialogExit How, std::function<void(TCustomForm*)> Step, int TriesLeft) {
  TCustomForm* form = ModalForm();
  if (!form) {
    // Tries again every 5 ms. The 1000 tries given by AnswerModal come to about five seconds,
    // after which the test fails instead of waiting on.
    if (TriesLeft > 0) {
      QTimer::singleShot(5, qApp,
                         [How, Step = std::move(Step), TriesLeft] { AnswerWhenShown(How, Step, TriesLeft - 1); });
      return;
    }
    ADD_FAILURE() << "no dialog showed";
    return;
  }
  if (Step) Step(form);
  // A step may have closed it already.
  if (ModalForm() == form) LeaveModal(form, How);
}
}  // namespace

void AnswerModal(TDialogExit How, std::function<void(TCustomForm*)> Step) {
  WhenModal([How, Step = std::move(Step)] { AnswerWhenShown(How, Step, 1000); });
}

TScopedDesigner::TScopedDesigner(TDODesigner* Designer) : FDesigner(Designer) {
  // The program's editors first, so that this one is asked before them.
  InitializeDialogsModule();
  DODesignerList().Add(Designer);
}
// The designer is taken off the list but not deleted, so it has to live at least as long as this
// object.
TScopedDesigner::~TScopedDesigner() { DODesignerList().Remove(FDesigner); }

}  // namespace vn::test
