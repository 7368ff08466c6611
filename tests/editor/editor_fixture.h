#pragma once
// The program's start in the test process: a user folder and a settings
// file of the test's own, a single-instance name of its own, and every
// message box recorded and answered from a script instead of shown. The
// test binary lives beside the program, so the program's content folder
// ("$(ExeDir)Data/"), its packs and its help are the real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/file_version.h"
#include "editor/data_module.h"
#include "editor/main_form.h"
#include "editor/profile_dialog_hook.h"
#include "editor/program.h"
#include "label/document.h"
#include "platform/registry/registry.h"
#include "platform/vcl/application.h"
#include "support/widget_test.h"

namespace vn::test {

struct TShownMessage {
  AnsiString Text;
  TBitBtnKinds Buttons;
  int Default, Cancel;
};

inline std::string Utf8(const AnsiString& s) { return vn::SjisToUtf8(s); }

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    InitializeProgramModules();
    static bool skin = (InstallSkin(), true);
    (void)skin;
    root = std::filesystem::path(std::getenv("TMPDIR")) / ("editor-" + TestName());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    vn::registry::SetStoreFile((root / "settings").string());
    // The first start presses the profile command; a test that wants the
    // dialog takes this answer away.
    ProfileDialogHook() = [this](TComponent*, TProfileInfo2&, const GUID*) {
      ++profileDialogs;
      return TProfileChoice{};  // pcKept
    };
  }

  void TearDown() override {
    ProfileDialogHook() = nullptr;
    delete dataMain;
    vn::registry::SetStoreFile("");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  static std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    return name;
  }

  // The data module as its "form" makes it, with the test's hooks in place.
  TdataMain& MakeDataModule() {
    auto* data = new TdataMain(nullptr);
    data->AppFrame1->Macro().SetValues("SysMutexID", AnsiString("valdernest-test.") + TestName());
    data->AppFrame1->SetOnMessageBox(
        [this](const AnsiString& text, const TBitBtnKinds& buttons, int def, int cancel) {
          shown.push_back({text, buttons, def, cancel});
          if (answers.empty()) return def >= 0 && def < int(buttons.size()) ? ResultOf(buttons[def]) : mrOk;
          const TModalResult r = answers.front();
          answers.pop_front();
          return r;
        });
    data->OnStartStep = [this](const char* step) { steps.push_back(step); };
    return *data;
  }

  // The whole start, then the first idle moment.
  TfrmMain& Start(std::vector<AnsiString> commandLine = {}) {
    TdataMain& data = MakeDataModule();
    data.CommandLine = std::move(commandLine);
    EXPECT_TRUE(data.DataModule1Create());
    EXPECT_NE(frmMain, nullptr);
    data.GlobalNotify1Idle(nullptr);
    return *frmMain;
  }

  static TModalResult ResultOf(TBitBtnKind kind) {
    switch (kind) {
      case bkYes: return mrYes;
      case bkNo: return mrNo;
      case bkCancel: return mrCancel;
      default: return mrOk;
    }
  }

  // "$(UserPreferenceFolder)", known before any frame exists.
  std::string UserFolder() const {
    TProductVersion v;
    const std::string version = TFileVer(Application->ExeName()).GetProductVersion(v)
                                    ? std::to_string(v.Major) + "." + std::to_string(v.Minor)
                                    : "1.0";
    return (root / "data" / "valdernest" / version).string() + "/";
  }
  AnsiString UserFile(const std::string& name) const { return vn::Utf8ToSjis(UserFolder() + name); }

  std::filesystem::path root;
  std::vector<TShownMessage> shown;
  std::deque<TModalResult> answers;
  std::vector<std::string> steps;
  int profileDialogs = 0;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vn::test
