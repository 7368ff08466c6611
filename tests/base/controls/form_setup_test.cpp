/*
 * Checks how forms are prepared and hosted: InitializeForm on captions, colours, background, help
 * and position, TFormPanel taking forms in and letting them go, and the hourglass cursor tied to a
 * scope. The fixture gives the application frame a macro table, from which the $(Product) texts
 * are expanded. The background pack, the help handler, the main form and the cursor are state
 * shared beyond one test, so the fixture or the test itself puts them back.
 */
#include <gtest/gtest.h>

#include "base/app_frame_fixture.h"
#include "base/controls/form_setup.h"
#include "base/controls/form_panel.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/watch_cursor.h"
#include "controls_fixture.h"
#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

namespace {

class FormSetup : public AppFrameTest {
 protected:
  // The base set-up comes first, since frame is used at the end of this one.
  void SetUp() override {
    AppFrameTest::SetUp();
    vn::test::InitControls();
    TStringList table;
    FillDefaultMacroTable(table);
    // Added after the defaults, and the table is handed over whole, so the standard macros stay
    // available beside this one.
    table.Add("Product=ヴァルデルネスト"_sj);
    frame->SetMacro(table);
  }
  // The tests set a pack and a handler that refer to their own locals; both are cleared here so
  // that nothing later reaches them. The base goes last, the reverse of SetUp.
  void TearDown() override {
    SetDialogBackgroundPack(nullptr);
    SetHelpClickHandler(nullptr);
    Application->SetMainForm(nullptr);
    AppFrameTest::TearDown();
  }
};

TEST_F(FormSetup, ExpandsTextsReplacesColoursAddsTheBackgroundAndHooksHelp) {
  // An empty pack is enough: the test compares only its address and paints nothing.
  TMatrixImagePack pattern;
  SetDialogBackgroundPack(&pattern);
  int helps = 0;
  SetHelpClickHandler([&](TObject*) { ++helps; });
  TForm form;
  form.SetCaption("$(Product)の設定"_sj);
  form.SetColor(TColor(0xAFE7FF));
  auto* panel = new TPanel(&form);
  panel->SetName("pnlBase");
  panel->SetParent(&form);
  panel->SetColor(TColor(0xAFE7FF));
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  label->SetCaption("$(Product)"_sj);
  label->SetHint("$(Product)のヒント"_sj);
  label->SetColor(TColor(0x7F9FDF));
  auto* inherits = new TLabel(&form);
  inherits->SetParent(panel);
  // This label takes its colour from the panel. Afterwards it must hold the replaced colour
  // itself, with ParentColor off.
  inherits->SetParentColor(true);
  // The button gets no OnClick of its own, so the count after the click can come only through the
  // help handler.
  auto* help = new TSpeedButton(&form);
  help->SetName("btnHelp");
  help->SetParent(panel);
  // Called once the controls are in place, since it works on those the form has at that moment.
  InitializeForm(&form);
  EXPECT_EQ(form.Caption(), "ヴァルデルネストの設定"_sj);
  EXPECT_EQ(label->Caption(), "ヴァルデルネスト"_sj);
  EXPECT_EQ(label->Hint(), "ヴァルデルネストのヒント"_sj);
  EXPECT_EQ(panel->Color(), TColor(0xE6E6E6));
  EXPECT_EQ(label->Color(), TColor(0xB4B4B4));
  EXPECT_FALSE(inherits->ParentColor());
  EXPECT_EQ(inherits->Color(), TColor(0xE6E6E6));
  EXPECT_EQ(form.Color(), clWindow);
  // The background lies under everything and tiles the pattern.
  auto* back = dynamic_cast<TFillImage*>(form.Controls(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Align(), alClient);
  EXPECT_EQ(back->ImagePack(), &pattern);
  help->Click();
  EXPECT_EQ(helps, 1);
}

TEST_F(FormSetup, CentresOnTheMainWindowAndStaysOnTheScreen) {
  TForm main;
  main.SetBounds(100, 80, 800, 600);
  main.Show();
  Application->SetMainForm(&main);
  TForm dialog;
  dialog.SetBounds(0, 0, 400, 300);
  InitializeForm(&dialog);
  // Centred on the main form: 100 + (800 - 400) / 2 = 300 across and 80 + (600 - 300) / 2 = 230
  // down.
  EXPECT_EQ(dialog.Left(), 300);
  EXPECT_EQ(dialog.Top(), 230);
  TForm huge;
  // Larger than the screen, so centring would give a negative corner; the position is held at 0
  // instead, which keeps the caption within reach.
  huge.SetBounds(0, 0, Screen->Width() + 500, Screen->Height() + 500);
  InitializeForm(&huge);
  EXPECT_EQ(huge.Left(), 0);
  EXPECT_EQ(huge.Top(), 0);
  EXPECT_EQ(huge.Width(), Screen->Width() + 500);  // moved, never resized
  // A form placed otherwise only gets its texts expanded.
  TForm placed;
  placed.SetPosition(poScreenCenter);
  placed.SetCaption("$(Product)"_sj);
  placed.SetColor(TColor(0xAFE7FF));
  InitializeForm(&placed);
  EXPECT_EQ(placed.Caption(), "ヴァルデルネスト"_sj);
  // The same colour is replaced in the test above, so its survival here shows that the colour step
  // was skipped.
  EXPECT_EQ(placed.Color(), TColor(0xAFE7FF));
  main.Hide();
}

TEST_F(FormSetup, FormPanelHostsWithoutFrameMergesTheMenuAndLendsHelp) {
  TForm host;
  host.SetBounds(0, 0, 400, 300);
  TMainMenu hostMenu(&host);
  host.SetMenu(&hostMenu);
  auto* panel = new TFormPanel(&host);
  panel->SetParent(&host);
  panel->SetAlign(alClient);
  panel->SetTrapHelp(true);
  panel->SetBevelOuter(bvNone);
  TForm sheet;
  TMainMenu sheetMenu(&sheet);
  // Without this flag the sheet's menu would not be merged into the host's when the form is taken
  // in.
  sheetMenu.SetAutoMerge(true);
  sheet.SetMenu(&sheetMenu);
  sheet.SetHelpContext(5001);
  int activated = 0;
  sheet.SetOnActivate([&](TObject* s) { activated += s == &sheet; });
  panel->SetForm(&sheet);
  EXPECT_EQ(sheet.Parent(), panel);
  EXPECT_EQ(sheet.BorderStyle(), bsNone);
  EXPECT_EQ(sheet.Align(), alClient);
  // Filling the client area exactly relies on the outer bevel having been switched off above.
  EXPECT_EQ(sheet.BoundsRect(), panel->ClientRect());
  EXPECT_TRUE(sheet.Visible());
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(hostMenu.Merged(), &sheetMenu);
  EXPECT_EQ(host.HelpContext(), 5001);
  // Another form: the first goes away and its help context with it.
  TForm layout;
  panel->SetForm(&layout);
  EXPECT_EQ(sheet.Parent(), nullptr);
  EXPECT_FALSE(sheet.Visible());
  EXPECT_EQ(host.HelpContext(), 0);  // a form without help context lends none
  EXPECT_EQ(hostMenu.Merged(), nullptr);
  // Lets the second form go while it still exists; as the later local it is destroyed before the
  // host and its panel.
  panel->SetForm(nullptr);
  EXPECT_EQ(layout.Parent(), nullptr);
}

TEST_F(FormSetup, WatchCursorShowsTheHourglassForItsScope) {
  // A cursor other than the default, so that restoring the earlier one can be told from merely
  // resetting it.
  Screen->SetCursor(crCross);
  {
    // The returned object must be held in a variable: its release at the closing brace brings the
    // old cursor back, and an unnamed result would be released at once.
    IPtr<IUnknown> wait = ShowWatchCursor();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
  }
  EXPECT_EQ(Screen->Cursor(), crCross);
  Screen->SetCursor(crDefault);
}

}  // namespace
