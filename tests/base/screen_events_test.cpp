// What the application frame and the global notifier hear from the windows
// themselves: the screen's active control and form, hints, shortcuts and
// actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>

#include "base/app_frame_fixture.h"
#include "base/global_notify.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

namespace {

TEST(ScreenEvents, TheGlobalNotifierHearsTheScreensActiveControlAndForm) {
  vn::vcl::EnsureQtApplication();
  TGlobalNotify notify;
  std::vector<TWinControl*> controls;
  std::vector<TCustomForm*> forms;
  notify.SetOnActiveControlChange([&](TObject*) { controls.push_back(Screen->ActiveControl()); });
  notify.SetOnActiveFormChange([&](TObject*) { forms.push_back(Screen->ActiveForm()); });
  TForm first, second;
  auto* a = new TEdit(&first);
  a->SetParent(&first);
  auto* b = new TEdit(&second);
  b->SetParent(&second);
  first.Show();
  a->SetFocus();
  second.Show();
  b->SetFocus();
  QApplication::processEvents();
  ASSERT_GE(controls.size(), 2u);
  EXPECT_EQ(controls.front(), a);
  EXPECT_EQ(controls.back(), b);
  // Showing a window activates it: the screen's active form follows.
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.back(), &second);
  EXPECT_EQ(Screen->ActiveForm(), &second);
}

TEST_F(AppFrameTest, TheFrameHearsHintsShortcutsAndActions) {
  TForm form;
  form.SetShowHint(true);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetHint("Name|The name on the card");
  auto* list = new TActionList(&form);
  auto* action = new TAction(list);
  action->SetShortCut(ShortCut('P', {ssCtrl}));
  int executed = 0;
  action->SetOnExecute([&](TObject*) { ++executed; });
  std::vector<std::string> heard;
  frame->SetOnHint([&](TObject*) { heard.push_back("hint " + Application->Hint()); });
  frame->SetOnShowHint([&](AnsiString& text, bool&, THintInfo&) { heard.push_back("show " + text); });
  frame->SetOnShortCut([&](TWMKey& msg, bool& handled) {
    heard.push_back("key " + ShortCutToText(ShortCutFromMessage(msg)));
    handled = msg.CharCode == 'Q';  // the frame keeps Ctrl+Q for itself
  });
  frame->SetOnActionUpdate([&](TBasicAction* a, bool&) { heard.push_back(a == action ? "update" : "?"); });
  frame->SetOnActionExecute([&](TBasicAction* a, bool&) { heard.push_back(a == action ? "execute" : "?"); });
  form.Show();
  edit->SetFocus();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(edit->Handle(), &enter);
  QHelpEvent tip(QEvent::ToolTip, QPoint(3, 3), edit->Handle()->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(edit->Handle(), &tip);
  // A shortcut of the form's actions: the form's own lists first, so the
  // frame sees only the action's chain.
  QTest::keyClick(edit->Handle(), Qt::Key_P, Qt::ControlModifier);
  // A key no form takes reaches the frame.
  QTest::keyClick(edit->Handle(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(heard, (std::vector<std::string>{"hint The name on the card", "show Name", "update", "execute",
                                             "key Ctrl+Q"}));
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(edit->Text(), "");  // neither key typed anything
}

}  // namespace
