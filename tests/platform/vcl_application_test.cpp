/*
 * Drives the application object, message boxes and window placement through a running Qt event
 * loop. Errors are thrown from timers and idle handlers and must arrive at the exception handler
 * or, without one, at the message hook, which the fixture installs so that no box opens. The
 * dialog test instead lets a real box open and answers it from a timer posted beforehand. Most of
 * the placement checks are plain arithmetic on rectangles.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/application.h"
#include "platform/vcl/message_dialog.h"
#include "platform/vcl/placement.h"

namespace {

VN_DECLARE_EXCEPTION(ETestFailure, Exception)

class VclApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::vcl::EnsureQtApplication();
    // The hook captures the fixture, so TearDown has to put the old one back before the fixture is
    // destroyed.
    oldHook = vn::vcl::SetMessageDlgHook([this](const vn::vcl::TMessageDlgRequest& r) {
      shown.push_back(r.Msg);
      return mrOk;
    });
  }
  void TearDown() override { vn::vcl::SetMessageDlgHook(oldHook); }
  // Runs the loop until the posted work has had its turn.
  void Spin() {
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  }
  vn::vcl::TMessageDlgHook oldHook;
  std::vector<AnsiString> shown;
};

TEST_F(VclApplication, ExceptionsOfEventHandlersReachTheHandler) {
  TApplicationEvents events;
  std::vector<AnsiString> seen;
  events.SetOnException(
      [&](TObject*, const Exception& e) { seen.push_back(vn::vcl::ExceptionClassName(e) + ":" + e.Message()); });
  // The three errors leave their timer callbacks inside the event loop. The abort is dropped,
  // which is why two entries are expected from three throws.
  QTimer::singleShot(0, [] { throw ETestFailure("boom"); });
  QTimer::singleShot(0, [] { throw EAbort(); });
  QTimer::singleShot(0, [] { throw std::runtime_error("plain"); });
  Spin();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "ETestFailure:boom");
  // A standard exception arrives wrapped as the base class, with its text kept.
  EXPECT_EQ(seen[1], "Exception:plain");
  EXPECT_TRUE(shown.empty());
}

TEST_F(VclApplication, WithoutHandlersTheErrorIsShownButAbortStaysSilent) {
  Application->HandleException(EAbort());
  EXPECT_TRUE(shown.empty());
  Application->HandleException(ETestFailure("shown"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "shown");
}

TEST_F(VclApplication, IdleReachesEverySubscriberAndRoutesItsErrors) {
  TApplicationEvents events;
  int exceptions = 0;
  events.SetOnException([&](TObject*, const Exception&) { ++exceptions; });
  int a = 0, b = 0;
  QEventLoop loop;
  // Leaving done false asks for another idle call. The second handler throws on each of its calls,
  // so this one reaching 3 also shows that a failing subscriber does not end the idle calls for
  // the others.
  int idA = Application->AddIdleHandler([&](TObject*, bool& done) {
    ++a;
    done = a >= 3;  // asks to be called again twice
    if (done) loop.quit();
  });
  int idB = Application->AddIdleHandler([&](TObject*, bool&) {
    ++b;
    throw ETestFailure("idle");
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // only against a hang
  loop.exec();
  // Both handlers hold references to locals and must be gone before the test returns.
  Application->RemoveIdleHandler(idA);
  Application->RemoveIdleHandler(idB);
  EXPECT_EQ(a, 3);
  EXPECT_GE(b, 1);
  EXPECT_EQ(exceptions, b);
}

TEST(VclApplicationLoop, TerminateBeforeRunReturnsAtOnce) {
  vn::vcl::EnsureQtApplication();
  // An application of its own: the global one stays terminated once told, and
  // would end every modal loop of the tests that follow.
  TApplication app;
  app.Terminate();
  EXPECT_TRUE(app.Terminated());
  app.Run();  // would block otherwise
  SUCCEED();
}

TEST(VclMessageDialog, ButtonsGiveTheirModalResults) {
  vn::vcl::EnsureQtApplication();
  struct Case {
    TMsgDlgButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: close the box
    TModalResult expected;
  };
  const Case cases[] = {
      {{mbYes, mbNo}, QMessageBox::No, mrNo},
      {{mbOK, mbCancel}, QMessageBox::Ok, mrOk},
      {{mbOK, mbCancel}, QMessageBox::NoButton, mrCancel},
      {{mbAbort, mbRetry, mbIgnore}, QMessageBox::Retry, mrRetry},
  };
  for (const Case& c : cases) {
    // Posted first because MessageDlg blocks in its own loop, where the timer then fires. The
    // reference to c stays valid, as the call returns within the same turn of the loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      if (c.press == QMessageBox::NoButton)
        box->reject();
      else
        box->button(c.press)->click();
    });
    EXPECT_EQ(MessageDlg("question", mtInformation, c.buttons, 0), c.expected);
  }
}

TEST(VclPlacement, OffScreenRectanglesComeBackKeepingTheirSize) {
  using vn::vcl::TWindowRect;
  const std::vector<TWindowRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    TWindowRect in, out;
  };
  // The third case ends at the right edge of the second screen: 1920 + 1280 - 800 = 2400. In the
  // last one the width cannot fit, so the left edge goes to 0, and the top becomes 1080 - 600 =
  // 480.
  const Case cases[] = {
      {{100, 100, 800, 600}, {100, 100, 800, 600}},    // on a screen
      {{1800, 50, 800, 600}, {1800, 50, 800, 600}},    // across two screens
      {{5000, 200, 800, 600}, {2400, 200, 800, 600}},  // right of the second
      {{-3000, -900, 800, 600}, {0, 0, 800, 600}},     // above and left
      {{100, 2000, 3000, 600}, {0, 480, 3000, 600}},   // wider than the screen
  };
  for (const Case& c : cases) EXPECT_EQ(vn::vcl::KeepOnScreens(c.in, screens), c.out) << c.in.Left;
  // Left is 10 + (301 - 100) / 2 = 110 with the half dropped, top is 10 + (200 - 50) / 2 = 85.
  EXPECT_EQ(vn::vcl::CenterOn({0, 0, 100, 50}, {10, 10, 301, 200}), (TWindowRect{110, 85, 100, 50}));
}

TEST(VclPlacement, NormalRectRoundTrips) {
  vn::vcl::EnsureQtApplication();
  QWidget w;
  w.setObjectName("frmTest");
  vn::vcl::SetNormalRect(&w, {40, 30, 320, 240});
  EXPECT_EQ(vn::vcl::NormalRect(&w), (vn::vcl::TWindowRect{40, 30, 320, 240}));
  EXPECT_EQ(vn::vcl::WindowName(&w), "frmTest");
}

}  // namespace
