// Scanning against the real SANE library with its "test" backend, through a
// configuration folder of our own that lists nothing else.
#include "dialogs/pictures/twain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "base/controls/panels.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/pictures/acquisition.h"
#include "dialogs/pictures/source_dialogs.h"
#include "dialogs/pictures/twain_form.h"
#include "graphics/picture_ex.h"
#include "platform/gdi/graphic.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Before the library's first start: its backends come from our folder only.
void UsePrivateSaneConfiguration() {
  // The static initialiser runs once per process, so later fixtures change nothing. The two
  // devices declared in test.conf are the test:0 and test:1 that the scans below open.
  static const bool done = [] {
    const std::filesystem::path dir = std::filesystem::path(std::getenv("TMPDIR")) / "vn-sane-config";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "dll.conf") << "test\n";
    std::ofstream(dir / "test.conf") << "number_of_devices 2\nmode Color\ntest-picture \"Color pattern\"\n";
    // Never with a trailing ":", which would add the system's backends.
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    return true;
  }();
  (void)done;
}

// Tests the condition before processing anything, then polls in slices of about 10 ms instead of
// waiting for events, so the limit is noticed even when none arrive.
bool PumpUntil(const std::function<bool()>& Done, int Ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!Done()) {
    if (clock.elapsed() > Ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// What the callbacks of one acquisition reported. Cancellations are counted apart from pages, so a
// test can tell a cancelled scan from one that just ended without a picture.
struct TScan {
  std::vector<vn::Dib> Pages;
  int Cancels = 0;
  bool Ended = false;
};

class SaneScanning : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    UsePrivateSaneConfiguration();
    DialogTest::SetUp();
    InstallAcquisition();
    // The test device keeps its options from one opening to the next.
    Scan({});
  }
  // The source is closed and the manager has to be idle first; the events processed after that let
  // callbacks already posted run before the base fixture is taken down.
  void TearDown() override {
    TwainManager().CloseSource();
    TwainManager().WaitIdle();
    QApplication::processEvents();
    DialogTest::TearDown();
  }
  // Opening is asynchronous: the callback brings the status and PumpUntil runs the loop until it
  // has. A failed ASSERT leaves only this method, not the Scan that called it.
  void Open(const std::string& Device) {
    bool opened = false;
    int status = -1;
    auto guard = std::make_shared<int>();
    TwainManager().OpenSource(Device, guard, [&](const vn::devices::SaneOptions&, int St) {
      opened = true;
      status = St;
    });
    ASSERT_TRUE(PumpUntil([&] { return opened; }));
    ASSERT_EQ(status, SANE_STATUS_GOOD);
  }
  // One acquisition from Device as the acquisition window runs it.
  TScan Scan(const Options& With, bool Multiple = false, const std::string& Device = "test:0",
             std::function<void()> Meanwhile = {}, double Resolution = 50) {
    TScan scan;
    Open(Device);
    TTwain twain;
    twain.SetMultipleTransfer(Multiple);
    twain.OnTransferFromStream = [&](TObject*, TStream* Stream, bool Cancelled) {
      if (Cancelled) return void(++scan.Cancels);
      TBitmap b;
      b.LoadFromStream(*Stream);
      scan.Pages.push_back(b.Image());
    };
    twain.OnDisableSource = [&](TObject*) { scan.Ended = true; };
    TScanSettings s;
    s.Resolution = Resolution;
    // Defaults come first and With is appended, so an option can occur twice, for instance mode
    // Color and then mode Gray; the tests count on the later entry winning. Naming the defaults
    // here also undoes what an earlier scan left set in the device.
    s.Options = {{"mode", "Color"},
                 {"depth", "8"},
                 {"three-pass", "false"},
                 {"hand-scanner", "false"},
                 {"test-picture", "Color pattern"},
                 {"read-return-value", "Default"},
                 {"read-limit", "false"},
                 {"read-delay", "false"},
                 {"source", "Flatbed"}};
    s.Options.insert(s.Options.end(), With.begin(), With.end());
    twain.Acquire(s);
    // Runs after the acquisition was started but before this method pumps events, so it can
    // interfere with a scan under way.
    if (Meanwhile) Meanwhile();
    EXPECT_TRUE(PumpUntil([&] { return scan.Ended; }));
    return scan;
  }
};

struct TModeCase {
  const char* Name;
  Options With;
  int BitCount;
  COLORREF Colour;  // of every pixel
};

TEST_F(SaneScanning, EveryModeOfTheTestDeviceBecomesTheRightBitmap) {
  const COLORREF black = 0x000000, white = 0xFFFFFF;
  // Grey at one bit stays a 1-bit bitmap and 16-bit grey comes down to 8; colour becomes 24 bits
  // whatever the depth per channel, and so do three separate passes.
  const TModeCase cases[] = {
      {"line art black", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid black"}}, 1, black},
      {"line art white", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid white"}}, 1, white},
      {"grey 8 white", {{"mode", "Gray"}, {"depth", "8"}, {"test-picture", "Solid white"}}, 8, white},
      {"grey 16 white", {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "Solid white"}}, 8, white},
      {"grey 16 black", {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "Solid black"}}, 8, black},
      {"colour 1 white", {{"mode", "Color"}, {"depth", "1"}, {"test-picture", "Solid white"}}, 24, white},
      {"colour 8 black", {{"mode", "Color"}, {"depth", "8"}, {"test-picture", "Solid black"}}, 24, black},
      {"colour 16 white", {{"mode", "Color"}, {"depth", "16"}, {"test-picture", "Solid white"}}, 24, white},
      {"three-pass white",
       {{"mode", "Color"}, {"depth", "8"}, {"three-pass", "true"}, {"test-picture", "Solid white"}},
       24,
       white},
  };
  for (const TModeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TScan scan = Scan(c.With);
    ASSERT_EQ(scan.Pages.size(), 1u);
    const vn::Dib& d = scan.Pages[0];
    EXPECT_EQ(d.BitCount(), c.BitCount);
    // 80 x 100 mm at 50 dpi.
    EXPECT_NEAR(d.Width(), 157, 1);
    // 100 / 25.4 * 50 = 196.9 rows, and 80 / 25.4 * 50 = 157.5 columns; the tolerance of 1 covers
    // either way of rounding.
    EXPECT_NEAR(d.Height(), 197, 1);
    for (auto [x, y] : {std::pair{0, 0}, {d.Width() - 1, d.Height() - 1}, {d.Width() / 2, d.Height() / 3}})
      EXPECT_EQ(d.PixelColor(x, y), c.Colour) << x << "," << y;
  }
}

TEST_F(SaneScanning, ThePatternIsTheSameInOnePassAndInThreeOfAnyOrder) {
  auto pattern = [this](Options With) {
    With.insert(With.begin(), {{"mode", "Color"}});
    With.push_back({"test-picture", "Color pattern"});
    TScan scan = Scan(With);
    EXPECT_EQ(scan.Pages.size(), 1u);
    // Brought to 24 bits so that the comparison is between like formats; without a page an empty
    // bitmap is returned instead of reading Pages[0].
    return scan.Pages.empty() ? vn::Dib() : scan.Pages[0].Converted(24);
  };
  const vn::Dib single = pattern({{"depth", "8"}, {"three-pass", "false"}});
  ASSERT_FALSE(single.Empty());
  // The pattern must vary, or bands put together in the wrong place could still compare equal
  // below.
  EXPECT_NE(single.PixelColor(0, 0), single.PixelColor(single.Width() / 2, single.Height() / 2));
  for (const char* order : {"RGB", "GBR", "BRG"})
    EXPECT_TRUE(pattern({{"depth", "8"}, {"three-pass", "true"}, {"three-pass-order", order}}) == single) << order;
}

TEST_F(SaneScanning, AHandScannerGivesTheHeightItRead) {
  const TScan scan =
      Scan({{"mode", "Gray"}, {"depth", "8"}, {"hand-scanner", "true"}, {"test-picture", "Solid white"}});
  ASSERT_EQ(scan.Pages.size(), 1u);
  // 110 / 25.4 * 50 = 216.5. The height is only required to be positive, since no length is laid
  // down for a hand-moved scan.
  EXPECT_NEAR(scan.Pages[0].Width(), 216, 1);  // 11 cm
  EXPECT_GT(scan.Pages[0].Height(), 0);
}

TEST_F(SaneScanning, StatusesEndTheTransferAsTheyShould) {
  // Cancelled by the device: the cancellation is reported, no picture.
  TScan cancelled = Scan({{"read-return-value", "SANE_STATUS_CANCELLED"}});
  EXPECT_TRUE(cancelled.Pages.empty());
  EXPECT_EQ(cancelled.Cancels, 1);
  // No documents: the acquisition just ends.
  TScan empty = Scan({{"read-return-value", "SANE_STATUS_NO_DOCS"}});
  EXPECT_TRUE(empty.Pages.empty());
  EXPECT_EQ(empty.Cancels, 0);
  // Neither of these two endings is told to the user; with the list empty here, the single message
  // below belongs to the failing scan.
  EXPECT_TRUE(Messages.empty());
  // Anything else is a device error, told after the source was closed.
  TScan failed = Scan({{"read-return-value", "SANE_STATUS_IO_ERROR"}});
  EXPECT_TRUE(failed.Pages.empty());
  EXPECT_FALSE(TwainManager().SourceOpen());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].Msg.find(TwainErrorMessage(SANE_STATUS_IO_ERROR)), std::string::npos) << Messages[0].Msg;
}

TEST_F(SaneScanning, AFeederDeliversOnePageWithoutMultipleTransfersAndAllWithThem) {
  const Options feeder = {{"source", "Automatic Document Feeder"},
                          {"mode", "Gray"},
                          {"test-picture", "Solid white"}};
  EXPECT_EQ(Scan(feeder, false, "test:1").Pages.size(), 1u);
  // The rest were reset: the next acquisition starts at the next page, and
  // with multiple transfers the feeder runs empty.
  const TScan all = Scan(feeder, true, "test:1");
  // More than one page proves that the feeder was followed beyond the first. The count is left
  // open up to 10, because it depends on where the previous acquisition left the feeder.
  EXPECT_GE(all.Pages.size(), 2u);
  EXPECT_LE(all.Pages.size(), 10u);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(SaneScanning, StoppingDuringAScanEndsItAtOnceAndTheWindowKeepsRunning) {
  // Some 30 megabytes: a scan that a blocked loop would show as one long gap.
  const Options slow = {};
  // At 900 dpi, 80 x 100 mm is about 2835 x 3543 pixels, and 3 bytes for each make 30.1 million
  // bytes.
  const double dpi = 900;
  int64_t longestGap = 0;
  QElapsedTimer sinceTick;
  QTimer ticker;
  ticker.setInterval(10);
  // Timeouts are delivered by the event loop, so the time between two of them shows how long the
  // loop was held up; restart returns it and begins the next measurement.
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longestGap = std::max<int64_t>(longestGap, sinceTick.restart()); });
  sinceTick.start();
  ticker.start();
  QElapsedTimer reading;
  reading.start();
  const TScan whole = Scan(slow, false, "test:0", {}, dpi);
  // Sets the limit below: a scan of 3000 ms may show gaps under 1000 ms, one of 900 ms gaps under
  // 500 ms.
  const int64_t took = reading.elapsed();
  ticker.stop();
  ASSERT_EQ(whole.Pages.size(), 1u);
  // A check that the loop is never blocked, not a speed figure: a blocked loop
  // shows the whole scan as one gap; a busy machine may delay a tick a little.
  EXPECT_LT(longestGap, std::max<int64_t>(500, took / 3))
      << "the event loop stalled during a scan of " << took << " ms";

  QElapsedTimer stopping;
  const TScan stopped = Scan(
      slow, false, "test:0",
      [&] {
        // Started here and not before Scan, so that opening the device and starting the
        // acquisition are not counted.
        stopping.start();
        TwainManager().CloseSource();  // as "中止" does
      },
      dpi);
  EXPECT_TRUE(stopped.Pages.empty());
  EXPECT_LT(stopping.elapsed(), 5000);
  EXPECT_FALSE(TwainManager().SourceOpen());
}

TEST(SaneLibraryMissing, TheDriverIsNotFound) {
  // A separate manager, so the shared TwainManager() and its loaded library are left alone.
  TTwainManager manager("libsane-that-is-not-there.so.1");
  try {
    manager.LoadSourceManager();
    FAIL() << "loaded";
  } catch (const ETwain& e) {
    EXPECT_EQ(e.Message(), "TWAINドライバが見つかりません"_sj);
  }
  EXPECT_THROW(manager.SetProductName("again"), ETwain);  // the title was taken once
}

// The acquisition window once it is ready: devices listed, options read.
TfrmTwain* ReadyTwainWindow() {
  TfrmTwain* form = nullptr;
  PumpUntil([&] {
    // Looked up on each turn, since the window may not exist yet when the polling starts.
    form = vn::test::ModalDialog<TfrmTwain>();
    return form && !form->Busy() && TwainManager().SourceOpen();
  });
  return form && !form->Busy() ? form : nullptr;
}

TEST_F(SaneScanning, APictureComesFromTheTestDeviceThroughTheChooser) {
  TfrmIllust2 dialog(nullptr);
  dialog.ShowPage(spTwain);
  bool scanned = false;
  // Queued before the click below, because btnTwainClick returns only when the acquisition window
  // is done; the lambda runs in the event loop of that window.
  QTimer::singleShot(0, [&] {
    TfrmTwain* form = ReadyTwainWindow();
    if (!form) return ADD_FAILURE() << "no acquisition window";
    EXPECT_GE(form->lbDevices->Items()->Count(), 2);
    EXPECT_EQ(form->cmbMode->Items()->Strings(form->cmbMode->ItemIndex()), "Color");
    scanned = true;
    form->btnScan->Click();
  });
  dialog.btnTwainClick();
  ASSERT_TRUE(scanned);
  ASSERT_TRUE(dialog.OKEnabled());
  dialog.actOKExecute();
  TPictureEx result;
  EXPECT_EQ(dialog.GetResult(&result), isTwain);
  ASSERT_NE(result.Graphic(), nullptr);
  EXPECT_GT(result.Width(), 10);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(SaneScanning, CancellingTheAcquisitionWindowGivesNoPicture) {
  TPictureEx picture;
  QTimer::singleShot(0, [&] {
    if (TfrmTwain* form = ReadyTwainWindow()) form->btnCancel->Click();
  });
  EXPECT_EQ(AcquirePicture(nullptr, picture), mrCancel);
  EXPECT_EQ(picture.Graphic(), nullptr);
  EXPECT_FALSE(TwainManager().SourceOpen());
}

class SaneScanningPictures : public SaneScanning {};

TEST_F(SaneScanningPictures, TheAcquisitionWindowWithAPreview) {
  TfrmTwain form(nullptr);
  form.Show();
  // The window is shown without a modal loop, so the test calls FormReady itself and pumps events
  // for the work it starts.
  form.FormReady();
  ASSERT_TRUE(PumpUntil([&] { return !form.Busy() && TwainManager().SourceOpen(); }));
  form.btnPreviewClick();
  // PumpUntil looks at the condition at once, so this wait relies on btnPreviewClick having set
  // Busy before it returns.
  ASSERT_TRUE(PumpUntil([&] { return !form.Busy(); }));
  const TGraphic* preview = form.ipPreview->Picture().Graphic();
  ASSERT_TRUE(preview && !preview->Empty());
  vn::test::Settle();
  vn::test::SaveDialogPicture(form.Handle(), "frmTwain");
}

}  // namespace
