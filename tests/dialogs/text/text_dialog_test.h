#pragma once
// For the text dialogs' tests: a text to edit, a speed button pressed, a
// macro changed for a while, and the three ways of leaving a dialog without
// confirming it.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/app_frame.h"
#include "dialogs/dialog_test_support.h"
#include "layout/text/profile_text.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "support/shape_site.h"
#include "support/widget_test.h"

namespace vn::test {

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

// The dialogs' world without a fill history.
class TextDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WriteSettingBool("UseColorSpecHistory", false);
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

// Cancel, Escape and the close box.
constexpr TDialogExit kLeaveWays[] = {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox};

}  // namespace vn::test
