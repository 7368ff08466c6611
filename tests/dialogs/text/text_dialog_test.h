#pragma once
// For the text dialogs' tests: messages recorded instead of shown, a text
// to edit, a macro changed for a while, and the three ways of leaving a
// dialog without confirming it.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "base/app_frame.h"
#include "dialogs/dialog_test_support.h"
#include "layout/text/profile_text.h"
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

// The dialogs' world, with every message recorded and answered with OK and
// no fill history written.
class TextDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    static const bool once = [] {
      vn::vcl::SetMessageDlgHook([](const vn::vcl::TMessageDlgRequest& r) {
        ShownMessages().push_back(r.Msg);
        return mrOk;
      });
      AppFrame()->SetOnMessageBox([](const AnsiString& Message, const TBitBtnKinds&, int, int) {
        ShownMessages().push_back(Message);
        return mrOk;
      });
      // What earlier tests left queued (a report of a failed history) is
      // shown now, through the recorder, not in a later dialog's loop.
      Settle();
      return true;
    }();
    (void)once;
    WriteSettingBool("UseColorSpecHistory", false);
    ShownMessages().clear();
  }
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
