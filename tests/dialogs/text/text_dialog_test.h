#pragma once
// For the text dialogs' tests: the program's modules, skin and macros (the
// content folder beside the test is the program's), a settings file of the
// test's own, a text to edit, its stream bytes, and the three ways of
// leaving a dialog without confirming it.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "base/app_frame.h"
#include "dialogs/dialogs_init.h"
#include "editor/program.h"
#include "layout/text/profile_text.h"
#include "platform/registry/registry.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_dialog.h"
#include "support/shape_site.h"
#include "support/widget_test.h"

namespace vn::test {

// The messages the program showed, answered with OK.
inline std::vector<AnsiString>& ShownMessages() {
  static std::vector<AnsiString> messages;
  return messages;
}

// One macro of the program with another value while it lives.
class TMacroOverride {
 public:
  TMacroOverride(const AnsiString& Name, const AnsiString& Value)
      : FName(Name), FOld(AppFrame()->Macro().Values(Name)) {
    AppFrame()->Macro().SetValues(Name, Value);
  }
  ~TMacroOverride() { AppFrame()->Macro().SetValues(FName, FOld); }

 private:
  AnsiString FName, FOld;
};

inline void EnsureTextDialogWorld() {
  EnsureApp();
  InitializeDialogsModule();
  static bool ready = [] {
    InstallSkin();
    if (!AppFrame()) {
      static TAppFrame frame(nullptr);
      TStringList macros;
      FillDefaultMacroTable(macros);
      frame.SetMacro(macros);
      frame.Loaded();
    }
    vn::vcl::SetMessageDlgHook([](const vn::vcl::TMessageDlgRequest& r) {
      ShownMessages().push_back(r.Msg);
      return mrOk;
    });
    AppFrame()->SetOnMessageBox([](const AnsiString& Message, const TBitBtnKinds&, int, int) {
      ShownMessages().push_back(Message);
      return mrOk;
    });
    const auto dir = std::filesystem::temp_directory_path() / "text-dialogs";
    std::filesystem::create_directories(dir);
    vn::registry::SetStoreFile((dir / "settings").string());
    WriteSettingBool("UseColorSpecHistory", false);
    // What earlier tests left queued (a report of a failed history) is
    // shown here, through the recorder, not in a later dialog's loop.
    Settle();
    ShownMessages().clear();
    return true;
  }();
  (void)ready;
}

class TextDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTextDialogWorld(); }
};

// A text of two lines with a shadow, an outline and a custom spacing.
inline std::unique_ptr<TLOTextVardelV3> SampleText() {
  auto t = std::make_unique<TLOTextVardelV3>();
  TStringList lines;
  lines.Add("Valdernest");
  lines.Add("ヴァルデルネスト"_sj);
  t->SetText(lines);
  t->SetObjectRect(TRect{100, 100, 900, 400});
  t->SetShadowOffsetX(20);
  t->SetShadowOffsetY(-12);
  t->SetOutline(true);
  t->SetOutLineWidth(15);
  t->SetCharSpacing(5);
  t->ShadowColor().SetColor(TColor(0x3366CC));
  return t;
}

// A speed button pressed by the user: down, then its click.
inline void Press(TSpeedButton* Button) {
  Button->SetDown(true);
  Button->Click();
}

// The form's picture as build/test-output/dialogs/<name>.png ("@2x" at 200 %).
inline void SaveDialogPicture(TForm* Form, const std::string& Name) {
  std::filesystem::create_directories(std::filesystem::path(VN_TEST_OUTPUT_DIR) / "dialogs");
  const QImage shot = Grab(Form->Handle());
  SavePicture(shot, "dialogs/" + Name + (shot.devicePixelRatio() > 1.5 ? "@2x" : ""));
}

enum class TLeave { Cancel, Escape, CloseBox };
constexpr TLeave kLeaveWays[] = {TLeave::Cancel, TLeave::Escape, TLeave::CloseBox};
inline const char* LeaveName(TLeave w) {
  return w == TLeave::Cancel ? "Cancel" : w == TLeave::Escape ? "Escape" : "close box";
}

// Leaves the shown form the given way.
inline void Leave(TForm* Form, TLeave Way) {
  switch (Way) {
    case TLeave::Cancel:
      if (auto* b = dynamic_cast<TButton*>(Form->FindComponent("btnCancel")))
        QTest::mouseClick(b->Handle(), Qt::LeftButton);
      break;
    case TLeave::Escape: QTest::keyClick(Form->Handle(), Qt::Key_Escape); break;
    case TLeave::CloseBox: Form->Close(); break;
  }
}

}  // namespace vn::test
