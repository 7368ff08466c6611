// The windows of the start: the main window with its commands and menus,
// the about box with its staff roll, the program's message box; and their
// pictures under build/test-output/ (at 200 % once more in a process of
// its own).
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QTest>

#include "editor/about_form.h"
#include "editor/hosted_view.h"
#include "editor/main_commands.h"
#include "editor/message_form.h"
#include "editor/sheet_window.h"
#include "editor/waiting_form.h"
#include "editor_fixture.h"
#include "layout/site/rect_ghosts.h"
#include "layout/site/universal_ghosts.h"
#include "platform/vcl/menu_widgets.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/screen.h"

namespace vn::test {
namespace {

using EditorPictures = EditorTest;

// Shows the program's windows, compares their geometry, captions and state with fixed
// expectations, and saves pictures of several of them. Apart from the cursor test, each test
// begins with Start(), and a shown window gets a Settle() before it is measured or grabbed. Modal
// boxes are handled by a step given to WhenModal before the call that opens them, because that
// call returns only after the box has closed. Menus go through a popup presenter that tests swap
// for their own and must put back, since it is shared.
std::string Scaled(const std::string& name) {
  const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  // The suffix keeps the pictures of differently scaled runs apart: a ratio of 2 turns editor-main
  // into editor-main-200, while 1 or 1.5 gives editor-main-100.
  return name + (ratio >= 2 ? "-200" : "-100");
}

// Takes the direct children only, so a submenu needs a call of its own. Separators are listed too,
// with the caption "-", and hidden items are not left out.
std::vector<std::string> Captions(TMenuItem* Menu) {
  std::vector<std::string> out;
  for (int i = 0; i < Menu->Count(); ++i) out.push_back(Utf8(Menu->Items(i)->Caption()));
  return out;
}

TEST_F(EditorTest, TheRotationGripsCursorIsTheSkinsOwn) {
  // The fixture installed the skin as the program does at start.
  ASSERT_NE(Screen->Cursors(crRotate), nullptr);
  // Being different from the default cursor, and not an arrow for Qt, shows that crRotate did not
  // fall back to the standard pointer.
  EXPECT_NE(Screen->Cursors(crRotate), Screen->Cursors(crDefault));
  EXPECT_NE(vn::vcl::CursorForScreen(crRotate).shape(), Qt::ArrowCursor);
}

TEST_F(EditorTest, TheMainWindowIsCentredAt800By600WithTheDocumentTitle) {
  TfrmMain& main = Start();
  main.Show();
  Settle();
  EXPECT_EQ(main.Width(), 800);
  EXPECT_EQ(main.Height(), 600);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Integer halving and QRect::center() round differently, so an exact match cannot be asked for.
  // On a screen 1920 wide starting at 0, a window placed at 560 has its middle at 560 + 400 = 960,
  // while center() gives 959.
  EXPECT_NEAR(main.Left() + main.Width() / 2, screen.center().x(), 2);
  EXPECT_NEAR(main.Top() + main.Height() / 2, screen.center().y(), 2);
  EXPECT_EQ(main.Handle()->windowTitle().toStdString(), Utf8("ヴァルデルネストVer.6 - 新規作成"_sj));
  // The layout window's move ghosts start stepped at 30 degrees.
  EXPECT_EQ(MoveModeOptions().StepAngle, 30);
  EXPECT_TRUE(MoveModeOptions().StepMove);
  EXPECT_TRUE(MoveModeOptions().RotateOnCircum);
  // The hosted view fills the window above the status bar.
  THostedView* view = main.HostedView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Width(), main.ClientWidth());
  EXPECT_EQ(view->Height(), main.ClientHeight() - main.StatusBar->Height());
}

// Closing the main window ends the program, so this runs in a child process.
TEST_F(EditorTest, ClosingTheMainWindowEndsTheProgramAndKeepsItsPlace) {
  // In this style the child starts the binary afresh and runs up to the statement, instead of
  // going on in a fork of a process that already has a GUI running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports on stderr because the pattern is matched against that stream. The bounds
  // differ from the 800 by 600 of a first start, so finding them in the second window shows that
  // closing stored them.
  EXPECT_EXIT(
      {
        TfrmMain& main = Start();
        main.Show();
        Settle();
        main.SetBounds(40, 30, 700, 500);
        main.Close();
        std::fprintf(stderr, "terminated=%d\n", Application->Terminated());
        delete frmMain;
        auto* again = new TfrmMain(nullptr);
        std::fprintf(stderr, "again %d,%d %dx%d\n", again->Left(), again->Top(), again->Width(), again->Height());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "terminated=1.*again 40,30 700x500");
}

TEST_F(EditorTest, EveryCommandIsThereAndOnlyTheBuiltOnesAreEnabled) {
  TfrmMain& main = Start();
  // The equal count catches actions that the command table does not know; the loop below catches
  // table entries that have no action.
  EXPECT_EQ(main.ActionList1->ActionCount(), static_cast<int>(MainCommands().size()));
  for (const TMainCommand& c : MainCommands()) {
    SCOPED_TRACE(c.Name);
    TAction* action = main.FindAction(c.Name);
    ASSERT_NE(action, nullptr);
    // A command is enabled exactly when FindMainCommandWork returns something for its name, so
    // adding the work is what must enable it.
    EXPECT_EQ(action->Enabled(), FindMainCommandWork(c.Name) != nullptr);
  }
  EXPECT_EQ(Utf8(main.FindAction("actExit")->Caption()), Utf8("ヴァルデルネストVer.6の終了(&X)"_sj));
  // A command waiting for its piece does nothing, also when asked.
  TLabelData* doc = main.LabelData();
  main.FindAction("actPaperInfoToPrinter")->Execute();
  main.FindAction("actTemplate")->Execute();
  EXPECT_EQ(main.LabelData(), doc);
  EXPECT_TRUE(shown.empty());
}

TEST_F(EditorTest, TheFileAndHelpMenusHoldEveryItemInOrder) {
  TfrmMain& main = Start();
  TMenuItem* file = main.popupFile->Items();
  EXPECT_EQ(Captions(file), (std::vector<std::string>{Utf8("新規作成(&N)..."_sj),
                                                      Utf8("開く(&O)..."_sj),
                                                      Utf8("最近使ったファイル(&D)"_sj),
                                                      Utf8("保存(&S)"_sj),
                                                      "-",
                                                      Utf8("名前を付けて保存(&A)..."_sj),
                                                      "-",
                                                      Utf8("名前を付けて圧縮保存(&C)..."_sj),
                                                      Utf8("他形式保存(&H)..."_sj),
                                                      Utf8("名刺テンプレートの呼び出し(&T)..."_sj),
                                                      "-",
                                                      Utf8("プロフィールデータ(&M)"_sj),
                                                      "-",
                                                      Utf8("用紙選択(&L)..."_sj),
                                                      "-",
                                                      Utf8("環境設定(&E)..."_sj),
                                                      "-",
                                                      Utf8("プリンタ設定(&R)..."_sj),
                                                      Utf8("印刷(&P)..."_sj),
                                                      "-",
                                                      Utf8("ヴァルデルネストVer.6の終了(&X)"_sj)}));
  // Positions count separators as well: entries 4, 6 and 10 are lines, which puts the two submenus
  // at 8 and 11. Inserting an item above them shifts these numbers.
  EXPECT_EQ(Captions(file->Items(8)), (std::vector<std::string>{Utf8("名刺イメージの出力(&H)..."_sj), "-",
                                                                Utf8("印刷専用形式に出力(&Z)..."_sj)}));
  EXPECT_EQ(Captions(file->Items(11)),
            (std::vector<std::string>{Utf8("CSV形式で入力(&V)..."_sj), "-", Utf8("バックアップ(&B)..."_sj),
                                      Utf8("CSV形式で出力(&P)..."_sj)}));
  EXPECT_EQ(Captions(main.popupHelp->Items()),
            (std::vector<std::string>{Utf8("ヴァルデルネストVer.6の使い方(&C)"_sj),
                                      Utf8("コルヴェダンのホームページ(&H)"_sj), "-",
                                      Utf8("用紙情報の自動更新(&U)..."_sj), "-", Utf8("バージョン情報(&A)..."_sj),
                                      Utf8("用紙選択機能の拡張"_sj), Utf8("アップデートURLの変更"_sj)}));
  // The special items show only with "EnableSpecialMenu"; the recent files
  // only with entries.
  const auto presenter = vn::vcl::GetPopupPresenter();
  // The empty presenter keeps a real menu from opening, while Popup still brings the items up to
  // date.
  vn::vcl::SetPopupPresenter([](TPopupMenu*, int, int) {});
  for (bool special : {false, true}) {
    SCOPED_TRACE(special);
    WriteSettingBool("EnableSpecialMenu", special);
    main.popupFile->Popup(0, 0);
    main.popupHelp->Popup(0, 0);
    // Hidden items keep their place in the list, so the same positions serve for both values of
    // the setting.
    EXPECT_EQ(file->Items(7)->Visible(), special);
    EXPECT_EQ(main.popupHelp->Items()->Items(6)->Visible(), special);
    EXPECT_EQ(main.popupHelp->Items()->Items(7)->Visible(), special);
    EXPECT_FALSE(main.menuRecent->Enabled());
  }
  // Only EXPECT checks stand between the swap and this line, so the old presenter comes back even
  // after a failed one.
  vn::vcl::SetPopupPresenter(presenter);
}

TEST_F(EditorPictures, TheAboutBoxShowsItsVersionAndTheStaffRollRollsOverADarkenedPicture) {
  Start();
  {
    TfrmAbout about(nullptr);
    about.Show();
    Settle();
    EXPECT_TRUE(about.lblVersion->Visible());
    // A "$(" left in the caption would mean that a macro had not been replaced by its value.
    EXPECT_EQ(about.lblVersion->Caption().find("$("), AnsiString::npos);
    EXPECT_FALSE(about.Timer1->Enabled());
    EXPECT_FALSE(about.StaffRoll1->Visible());
    SavePicture(Grab(about.Handle()), Scaled("editor-about"));
  }
  TfrmAbout roll(nullptr);
  roll.StartCredits();
  roll.Show();
  Settle();
  EXPECT_FALSE(roll.lblVersion->Visible());
  // Grabbed before the first tick, while the picture is still undarkened, to have something to
  // compare with.
  const QImage before = Grab(roll.Handle());
  roll.Timer1Timer();  // the first tick, two seconds on
  EXPECT_TRUE(roll.RollStarted());
  EXPECT_TRUE(roll.StaffRoll1->Visible());
  EXPECT_EQ(roll.Timer1->Interval(), 100u);
  const QImage after = Grab(roll.Handle());
  // The point lies two pixels in from the left and bottom edges; its grey value must drop once the
  // roll has begun.
  const QPoint corner(2, after.height() - 3);
  EXPECT_LT(qGray(after.pixel(corner)), qGray(before.pixel(corner)));
  // The text starts at the bottom edge and rolls until its last line has
  // left the top, then starts again.
  const int h = roll.StaffRoll1->ClientHeight() + roll.StaffRoll1->TextHeight();
  EXPECT_EQ(roll.StaffRoll1->Position(), 1);
  int rolled = 0;
  roll.StaffRoll1->OnRolled = [&](TObject*) { ++rolled; };
  // The position runs from 0 to h inclusive and already stands at 1. With a visible height of 300
  // and a text of 500, h is 800: 799 steps lead to 800, and the 800th wraps to 0 and fires
  // OnRolled once.
  for (int i = 1; i <= h; ++i) roll.StaffRoll1->Step();
  EXPECT_EQ(rolled, 1);
  EXPECT_EQ(roll.StaffRoll1->Position(), 0);
  // At position 0 the text is still below the edge, so these steps bring some lines into view for
  // the picture.
  for (int i = 0; i < 120; ++i) roll.StaffRoll1->Step();
  SavePicture(Grab(roll.Handle()), Scaled("editor-about-credits"));
  // The credits name no people: the team, the libraries and the fonts.
  TStringList credits;
  GetCreditsText(credits);
  EXPECT_GT(credits.Count(), 5);
}

// The about command, again and again, while the splash is still up.
TEST_F(EditorTest, AKeyOrAClickClosesTheAboutBoxAtAnyTime) {
  TfrmMain& main = Start();
  ASSERT_NE(main.Splash(), nullptr);
  for (bool credits : {false, true}) {
    for (bool key : {false, true}) {
      // The trace gives credits first and key second, so 01 stands for the plain box closed by a
      // key.
      SCOPED_TRACE(std::to_string(credits) + std::to_string(key));
      bool closed = false;
      WhenModal([&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName().toStdString(), "frmAbout");
        // The click goes to the child at (100, 100) if there is one, as a real click would hit
        // that child and not the box behind it; the box must close from there too.
        if (key)
          QTest::keyClick(box, Qt::Key_Space);
        else
          QTest::mouseClick(box->childAt(100, 100) ? box->childAt(100, 100) : box, Qt::LeftButton, {},
                            QPoint(5, 5));
        closed = true;
      });
      main.ShowAbout(credits);
      // The flag only tells that the step ran to its end; that no modal widget remains shows that
      // the box is really gone.
      EXPECT_TRUE(closed);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
  }
}

TEST_F(EditorTest, TheSplashClosesItselfOnItsTimer) {
  TfrmMain& main = Start();
  TfrmAbout* splash = main.Splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->Timer1->Enabled());
  EXPECT_FALSE(splash->lblVersion->Visible());
  // Calling the handler directly saves waiting for the timer. The main window gives up its splash
  // here, so the local pointer is not used again.
  splash->Timer1Timer();
  Settle();
  EXPECT_EQ(main.Splash(), nullptr);
}

TEST_F(EditorPictures, TheMessageBoxCentresOneOrTwoButtonsAndKeepsThreeInPlace) {
  Start();
  struct Case {
    TBitBtnKinds kinds;
    std::vector<std::string> captions;
    std::vector<int> lefts;
  };
  // The lone button's left edge of 140 is the midpoint of 88 and 192, the edges of the pair, so
  // both layouts share one centre. Three buttons have fixed places, and their last gap is wider
  // than the first.
  const std::vector<Case> cases = {
      {{bkOK}, {Utf8("はい"_sj)}, {140}},
      {{bkOK, bkCancel}, {Utf8("はい"_sj), Utf8("いいえ"_sj)}, {88, 192}},
      {{bkYes, bkNo, bkCancel},
       {Utf8("はい(&Y)"_sj), Utf8("いいえ(&N)"_sj), Utf8("キャンセル"_sj)},
       {16, 120, 260}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captions.front());
    TfrmMessage box(nullptr);
    box.Label1->SetCaption("データが修正されています\r\n保存しますか？"_sj);
    box.SetButtons(c.kinds, 0, static_cast<int>(c.kinds.size()) - 1);
    box.Show();
    Settle();
    TBitBtn* buttons[] = {box.BitBtn1, box.BitBtn2, box.BitBtn3};
    // All three buttons are visited, so that those not asked for are checked to be hidden;
    // captions and lefts have no entries for them, hence the continue.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(buttons[i]->Visible(), i < c.kinds.size());
      if (i >= c.kinds.size()) continue;
      EXPECT_EQ(Utf8(buttons[i]->Caption()), c.captions[i]);
      EXPECT_EQ(buttons[i]->Left(), c.lefts[i]);
    }
    EXPECT_TRUE(box.BitBtn1->Default());
    EXPECT_EQ(Utf8(box.Caption()), Utf8("ヴァルデルネストVer.6"_sj));
    SavePicture(Grab(box.Handle()), Scaled("editor-message-" + std::to_string(c.kinds.size())));
  }
}

TEST_F(EditorPictures, TheSheetNameAndPositionDialogs) {
  Start();
  // Each dialog is drawn while it waits, then cancelled: nothing changes.
  auto shootAndCancel = [](const std::string& name, const AnsiString& caption) {
    // The strings are captured by value because the step runs only when a dialog opens, after this
    // lambda has returned and its arguments may be gone.
    WhenModal([=] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle().toStdString(), Utf8(caption));
      SavePicture(Grab(box), Scaled(name));
      QTest::keyClick(box, Qt::Key_Escape);
    });
  };
  AnsiString name = "シート1"_sj;
  shootAndCancel("sheet-name", "ラベルシート名の設定"_sj);
  // The callback accepts any name, so the false result comes from the Escape key and not from a
  // refused name.
  EXPECT_FALSE(ShowSheetNameDialog(nullptr, name, [](const AnsiString&) { return true; }));
  EXPECT_EQ(name, "シート1"_sj);
  TStringList names;
  names.Add("シート1"_sj);
  names.Add("シート2"_sj);
  int position = 0;
  shootAndCancel("sheet-position", "ﾗﾍﾞﾙｼｰﾄの複写"_sj);
  EXPECT_FALSE(ShowSheetPositionDialog(nullptr, names, true, position));
  EXPECT_EQ(position, 0);
}

TEST_F(EditorPictures, TheWaitingPopup) {
  Start();
  TfrmWaiting waiting(nullptr);
  waiting.ProgressBar1->SetPosition(40);
  waiting.Show();
  Settle();
  EXPECT_EQ(Utf8(waiting.Caption()), Utf8("処理中です。少しお待ちください．．．"_sj));
  EXPECT_EQ(waiting.ClientWidth(), 399);
  EXPECT_EQ(waiting.ClientHeight(), 142);
  // The bar sits flush with the lower edge of the popup and, as the next check shows, spans its
  // whole width.
  EXPECT_EQ(waiting.ProgressBar1->Top() + waiting.ProgressBar1->Height(), waiting.ClientHeight());
  EXPECT_EQ(waiting.ProgressBar1->Width(), waiting.ClientWidth());
  EXPECT_EQ(waiting.ProgressBar1->Position(), 40);
  EXPECT_LE(waiting.ShadowPanel1->Top() + waiting.ShadowPanel1->Height(), waiting.ProgressBar1->Top());
  SavePicture(Grab(waiting.Handle()), Scaled("editor-waiting"));
}

TEST_F(EditorPictures, TheMainWindowAndItsMenus) {
  TfrmMain& main = Start();
  main.Show();
  Settle();
  SavePicture(Grab(main.Handle()), Scaled("editor-main"));
  // The file menu as it drops down from the hosted window's menu bar.
  const auto presenter = vn::vcl::GetPopupPresenter();
  // Instead of opening a menu, this presenter builds it as a QMenu and saves its picture under the
  // popup's own component name, which keeps the two menus in separate files.
  vn::vcl::SetPopupPresenter([](TPopupMenu* Menu, int, int) {
    QMenu menu;
    vn::vcl::FillQMenu(&menu, Menu->Items());
    // The menu is never shown, so it has to be given its size before it is grabbed.
    menu.adjustSize();
    SavePicture(menu.grab().toImage(), Scaled(std::string("editor-") + Menu->Name().c_str()));
  });
  main.popupFile->Popup(0, 0);
  main.popupHelp->Popup(0, 0);
  vn::vcl::SetPopupPresenter(presenter);
}

}  // namespace
}  // namespace vn::test
