// Forms on Qt: controls as widgets inside a shown form, modal results, the
// close box and CloseQuery, dialog keys, KeyPreview and shortcuts.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include "platform/vcl/actions.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/widget_link.h"
#include "support/widget_test.h"

namespace {

using vn::test::Settle;

// Builds a 300 x 200 form with a panel that fills it, an edit, and an OK and a Cancel button on
// the panel. SetUp leaves it unshown, so handlers can be set first and each test picks Show or
// ShowModal. The form owns all the controls.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    vn::test::EnsureApp();
    form = new TForm(nullptr);
    // The names matter: tests look widgets up by them with findChild.
    form->SetName("frmTest");
    form->SetClientSize(300, 200);
    panel = new TPanel(form);
    panel->SetName("pnlBase");
    panel->SetParent(form);
    panel->SetAlign(alClient);
    edit = new TEdit(form);
    edit->SetName("edtName");
    edit->SetParent(panel);
    edit->SetBounds(10, 10, 120, 24);
    ok = new TButton(form);
    ok->SetName("btnOK");
    ok->SetCaption("OK");
    ok->SetParent(panel);
    ok->SetBounds(140, 160, 70, 25);
    ok->SetModalResult(mrOk);
    // Default and Cancel tie the buttons to Return and Escape. The modal result set with each is
    // what ShowModal returns once that button is pressed.
    ok->SetDefault(true);
    cancel = new TButton(form);
    cancel->SetName("btnCancel");
    cancel->SetCaption("キャンセル"_sj);
    cancel->SetParent(panel);
    cancel->SetBounds(220, 160, 70, 25);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
  }
  // Frees the controls along with the form. A test whose form has already freed itself sets the
  // pointer to null, which makes this delete do nothing.
  void TearDown() override { delete form; }

  TForm* form = nullptr;
  TPanel* panel = nullptr;
  TEdit* edit = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
};

TEST_F(FormsTest, ControlsBecomeNamedWidgetsInTheFormsClientArea) {
  form->Show();
  Settle();
  QWidget* window = form->Handle();
  EXPECT_TRUE(window->isVisible());
  auto* line = window->findChild<QLineEdit*>("edtName");
  ASSERT_NE(line, nullptr);
  // Geometry is relative to the parent widget, here the panel, so it equals the bounds given in
  // SetUp.
  EXPECT_EQ(line->geometry(), QRect(10, 10, 120, 24));
  EXPECT_EQ(line->parentWidget(), panel->Handle());
  EXPECT_EQ(panel->Handle()->geometry(), QRect(0, 0, 300, 200));
  auto* button = window->findChild<QPushButton*>("btnCancel");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QString::fromUtf8(u8"キャンセル"));
  // The model follows a resize of the window, and realigns.
  window->resize(400, 250);
  // The resize reaches the model through window events, which have to be handled before the sizes
  // are read.
  Settle();
  EXPECT_EQ(form->Width(), 400);
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 400, 250));
  // Hidden in the model, hidden on screen.
  edit->Hide();
  EXPECT_FALSE(line->isVisible());
  // A control made later joins at once.
  auto* late = new TCheckBox(form);
  late->SetName("chkLate");
  late->SetParent(panel);
  // No Settle comes first: the widget has to exist as soon as SetParent returns.
  EXPECT_NE(window->findChild<QWidget*>("chkLate"), nullptr);
}

TEST_F(FormsTest, AButtonWithAResultEndsTheModalLoop) {
  // ShowModal blocks until there is a result, so the click has to be queued before the call.
  vn::test::WhenModal([&] { QTest::mouseClick(ok->Handle(), Qt::LeftButton); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  // The end of the loop hides the form but keeps it alive, which is why it can be shown again
  // below.
  EXPECT_FALSE(form->Visible());
  // The close box gives mrCancel.
  vn::test::WhenModal([&] { form->Handle()->close(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormsTest, CloseQueryKeepsTheModalFormOpen) {
  int asked = 0;
  // The first question gives 1 > 1, a refusal; the second gives 2 > 1 and lets the form close.
  form->SetOnCloseQuery([&](TObject*, bool& canClose) { canClose = ++asked > 1; });
  vn::test::WhenModal([&] {
    form->Close();  // refused
    // The checks wait for a later turn of the event loop, so a form that wrongly accepted the
    // close would have had its chance to end.
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(form->Visible());
      // A refused close must leave no result behind, or the modal loop would end on it.
      EXPECT_EQ(form->ModalResult(), mrNone);
      // Ending by a result asks CloseQuery too, which makes the second of the two questions
      // counted below.
      form->SetModalResult(mrYes);
    });
  });
  EXPECT_EQ(form->ShowModal(), mrYes);
  EXPECT_EQ(asked, 2);
}

TEST_F(FormsTest, ReturnAndEscapePressTheDefaultAndCancelButtons) {
  std::string clicks;
  ok->SetOnClick([&](TObject*) { clicks += "ok "; });
  cancel->SetOnClick([&](TObject*) { clicks += "cancel "; });
  vn::test::WhenModal([&] {
    edit->SetFocus();
    // The key goes to the edit, not to a button; the form passes it on to the default button.
    QTest::keyClick(edit->Handle(), Qt::Key_Return);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  vn::test::WhenModal([&] { QTest::keyClick(edit->Handle(), Qt::Key_Escape); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // A focused button takes Return itself, even when another is the default.
  vn::test::WhenModal([&] {
    cancel->SetFocus();
    QTest::keyClick(cancel->Handle(), Qt::Key_Return);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // One click for each of the three loops: the handler runs as well as the modal result being set,
  // and not twice.
  EXPECT_EQ(clicks, "ok cancel cancel ");
}

TEST_F(FormsTest, KeyPreviewSeesKeysFirstAndMayTakeThem) {
  form->SetKeyPreview(true);
  std::string seen;
  form->SetOnKeyPress([&](TObject*, char& key) {
    // Logged before any change, so seen holds the characters as typed, while the edit gets what
    // the handler leaves in key.
    seen += key;
    if (key == 'x')
      key = 0;  // swallowed
    else if (key == 'a')
      key = 'b';  // changed
  });
  uint16_t formKey = 0;
  form->SetOnKeyDown([&](TObject*, uint16_t& key, TShiftState) { formKey = key; });
  form->Show();
  edit->SetFocus();
  QTest::keyClicks(edit->Handle(), "axc");
  EXPECT_EQ(seen, "axc");
  // From "axc", a turns into b, x is dropped as 0 and c passes unchanged.
  EXPECT_EQ(edit->Text(), "bc");
  // OnKeyDown gets the code of the key, not the character, hence the capital for a typed c.
  EXPECT_EQ(formKey, 'C');
  // Typing stops at MaxLength, counted in Shift-JIS bytes.
  edit->SetText("");
  // Each kana takes two bytes. The first fits in 3, the second would make 4 and is refused whole,
  // so no half character is left in the text.
  edit->SetMaxLength(3);
  form->SetKeyPreview(false);
  vn::test::TypeText(edit->Handle(), QString::fromUtf8(u8"あいう"));
  EXPECT_EQ(edit->Text(), "あ"_sj);
}

TEST_F(FormsTest, ShortcutsReachOnShortCutThenTheFormsActions) {
  auto* list = new TActionList(form);
  auto* save = new TAction(list);
  save->SetShortCut(ShortCut('S', {ssCtrl}));
  int saved = 0;
  save->SetOnExecute([&](TObject*) { ++saved; });
  bool takeIt = true;
  // Asked before the action list. Setting handled stops the search, so the action does not run
  // while takeIt is true.
  form->SetOnShortCut([&](TWMKey& msg, bool& handled) {
    if (msg.CharCode == 'S' && takeIt) handled = true;
  });
  form->Show();
  edit->SetFocus();
  QTest::keyClick(edit->Handle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saved, 0);
  takeIt = false;
  QTest::keyClick(edit->Handle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saved, 1);
  // A disabled action lets the key through.
  save->SetEnabled(false);
  QTest::keyClick(edit->Handle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saved, 1);
  // Ctrl+S leaves no text in the edit, whether the handler took it, the action ran or neither did.
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(FormsTest, CloseActionsHideFreeOrKeepTheForm) {
  form->Show();
  TCloseAction action = caNone;
  // Captures action by reference, so each step below picks the answer by changing the variable.
  form->SetOnClose([&](TObject*, TCloseAction& a) { a = action; });
  form->Close();
  EXPECT_TRUE(form->Visible());
  action = caHide;
  // Closing the widget takes the same path as Close, including OnClose.
  form->Handle()->close();  // the close box
  EXPECT_FALSE(form->Visible());
  // caFree frees the form once the events waiting now are handled.
  form->Show();
  action = caFree;
  // QPointer turns null when its widget is destroyed, so the moment of freeing can be seen without
  // touching freed memory.
  QPointer<QWidget> window = form->Handle();
  form->Close();
  EXPECT_FALSE(window.isNull());
  vn::test::Settle();
  EXPECT_TRUE(window.isNull());
  // Without this, TearDown would delete the form a second time.
  form = nullptr;  // gone with its controls
}

TEST_F(FormsTest, TheMenuBarShowsTheMainMenuAndItsShortcutsWork) {
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption("ファイル(&F)"_sj);
  menu->Items()->Add(file);
  auto* print = new TMenuItem(form);
  print->SetCaption("印刷(&P)..."_sj);
  print->SetShortCut(ShortCut('P', {ssCtrl}));
  int printed = 0;
  print->SetOnClick([&](TObject*) { ++printed; });
  file->Add(print);
  form->SetMenu(menu);
  form->Show();
  vn::test::Settle();
  auto* bar = form->Handle()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), QString::fromUtf8(u8"ファイル(&F)"));
  // SetUp asked for a client height of 200. The menu bar must add to the window's height and not
  // eat into that.
  EXPECT_EQ(form->ClientHeight(), 200);  // the bar came on top of the client area
  edit->SetFocus();
  // The key is sent to the edit, and the menu item still gets it, though its menu was not opened.
  QTest::keyClick(edit->Handle(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(printed, 1);
  // A change of the menu reaches the bar once the changes are done.
  print->SetCaption("Print");
  file->SetCaption("File");
  // The bar is updated later through the event loop, so without this it could still show the old
  // captions.
  vn::test::Settle();
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("File"));
}

TEST_F(FormsTest, WindowsFontsBecomeTheInstalledFaces) {
  // The faces forms name are the IPA ones on screen, not a glyph-by-glyph fallback.
  TFont font;
  for (const AnsiString& face : {"MS UI Gothic"_sj, "ＭＳ Ｐゴシック"_sj, "ＭＳ 明朝"_sj}) {
    font.SetName(face);
    EXPECT_TRUE(vn::vcl::ToQFont(font).family().startsWith(QStringLiteral("IPA"))) << face;
  }
  // A negative height gives the character height in pixels, without the leading, so -12 becomes a
  // pixel size of 12.
  font.SetHeight(-12);
  EXPECT_EQ(vn::vcl::ToQFont(font).pixelSize(), 12);
  // Changing the control's own font object must reach the widget with no further call.
  edit->Font()->SetName("MS UI Gothic");
  EXPECT_TRUE(edit->Handle()->font().family().startsWith(QStringLiteral("IPA")));
  EXPECT_TRUE(QApplication::font().family().startsWith(QStringLiteral("IPA")));
}

TEST_F(FormsTest, FocusMovesReachOnEnterAndOnExit) {
  std::string log;
  edit->SetOnEnter([&](TObject*) { log += "+edit "; });
  edit->SetOnExit([&](TObject*) { log += "-edit "; });
  ok->SetOnEnter([&](TObject*) { log += "+ok "; });
  form->Show();
  edit->SetFocus();
  ok->SetFocus();
  // The old control's exit comes before the new one's enter.
  EXPECT_EQ(log, "+edit -edit +ok ");
  EXPECT_EQ(form->ActiveControl(), ok);
  EXPECT_TRUE(ok->Focused());
}

}  // namespace
