// Printing to a real print queue: a private cupsd with a queue on a file:
// device and the label printer's PPD. The job's IPP attributes and the
// document the server spooled show what the printing layer sent.
#include <gtest/gtest.h>

#include <QTimer>
#include <cups/ipp.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/printing/devmode.h"
#include "platform/printing/printer.h"
#include "printing/printer_fixtures.h"
#include "printing/private_cupsd.h"

using namespace vn::printing;

namespace {

// Draws on the current page in device pixels, so it belongs between BeginDoc and EndDoc.
void Mark(int x, int y, int side) {
  TCanvas* c = Printer()->Canvas();
  c->Brush().SetColor(clBlack);
  c->FillRect(Rect(x, y, x + side, y + side));
}

// Each test gets a fixture and with it a server of its own, so LastJob sees just the jobs of that
// test.
class CupsPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Cupsd.Running()) GTEST_SKIP() << "no private cupsd could be started: " << Cupsd.Reason();
    std::string error;
    ASSERT_TRUE(Cupsd.AddQueue("vn_label", vn::test::LabelPrinterPpd(), error)) << error;
    Scope = std::make_unique<vn::test::ScopedPrinters>(CreateSystemPrinterSource());
  }
  // Declared before Scope so that it is destroyed after it: the printers go while the server still
  // runs.
  vn::test::PrivateCupsd Cupsd;
  std::unique_ptr<vn::test::ScopedPrinters> Scope;
};

TEST_F(CupsPrinting, AQueueGetsTheDocumentAndTheOptionsOfTheJob) {
  EXPECT_EQ(EnumPrinterNames(), (std::vector<AnsiString>{"vn_label", PdfPrinterName()}));
  EXPECT_EQ(DefaultPrinterName(), PdfPrinterName()) << "the server names no default";
  auto driver = OpenPrinter("vn_label");
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->DriverName(), "Valdernest Label Printer");
  EXPECT_EQ(driver->Port(), "file:" + Cupsd.DeviceFile("vn_label"));

  std::vector<uint8_t> mode = driver->DefaultDevMode();
  // dm works on the bytes of this vector, so the settings made through it are what SetPrinter
  // receives.
  DevModeA dm(mode);
  dm.SetShort(dmoPaperSize, 43);  // postcard
  dm.SetShort(dmoCopies, 2);
  dm.SetShort(dmoOrientation, DMORIENT_LANDSCAPE);
  // Print quality carries the horizontal dpi and dmoYResolution the vertical one; together they
  // come out as 600x1200dpi.
  dm.SetShort(dmoPrintQuality, 600);
  dm.SetShort(dmoYResolution, 1200);
  // The label medium goes by option name in the private driver bytes and arrives as the job's
  // MediaType.
  dm.SetDriverBytes(EncodeDriverOptions({{"MediaType", "Label"}}));
  Printer()->SetPrinter("vn_label", "", "", mode);
  Printer()->SetTitle("ラベル"_sj);
  Printer()->BeginDoc();
  Mark(0, 0, 1200);
  Printer()->NewPage();
  Mark(600, 600, 1200);
  Printer()->EndDoc();

  const int job = Cupsd.LastJob("vn_label");
  ASSERT_GT(job, 0);
  auto attrs = Cupsd.JobAttributes(job);
  EXPECT_EQ(attrs["PageSize"], "Postcard");
  // Copies stay an option for the server: the spooled document has the two pages drawn, not four.
  EXPECT_EQ(attrs["copies"], "2");
  EXPECT_EQ(attrs["orientation-requested"], "portrait") << "the pages come laid out on the paper as it is fed";
  EXPECT_EQ(attrs["print-scaling"], "none");
  EXPECT_EQ(attrs["Resolution"], "600x1200dpi");
  EXPECT_EQ(attrs["MediaType"], "Label");
  EXPECT_EQ(attrs["job-name"], vn::SjisToUtf8("ラベル"_sj));
  // The landscape pages were turned onto the portrait postcard.
  const vn::test::PdfPage spooled = vn::test::ReadPdfInfo(Cupsd.SpooledDocument(job));
  EXPECT_EQ(spooled.Pages, 2);
  // A postcard is 100 x 148 mm: 100 / 25.4 * 72 is 283.46 points and 148 gives 419.53. Rotation 0
  // means the turn is in the page content, not in a viewer flag.
  EXPECT_NEAR(spooled.Width, 283.46, 0.5);
  EXPECT_NEAR(spooled.Height, 419.53, 0.5);
  EXPECT_EQ(spooled.Rotation, 0);
  // The server's filters print it through to the device.
  EXPECT_EQ(Cupsd.WaitForJob(job, 30), IPP_JSTATE_COMPLETED);
  const vn::test::PdfPage printed = vn::test::ReadPdfInfo(Cupsd.DeviceFile("vn_label"));
  EXPECT_EQ(printed.Pages, 2);
  EXPECT_NEAR(printed.Width, 283.46, 0.5);
}

TEST_F(CupsPrinting, AnAbortedJobNeverReachesTheQueue) {
  // An empty mode stands for the queue's defaults, A4 here.
  Printer()->SetPrinter("vn_label", "", "", {});
  Printer()->BeginDoc();
  Mark(0, 0, 300);
  // One page is finished before the abort, so there is output that could have been sent.
  Printer()->NewPage();
  Printer()->Abort();
  EXPECT_EQ(Cupsd.LastJob("vn_label"), 0);
  // A later job goes through with the queue's defaults.
  Printer()->BeginDoc();
  Mark(0, 0, 300);
  Printer()->EndDoc();
  const int job = Cupsd.LastJob("vn_label");
  ASSERT_GT(job, 0);
  EXPECT_EQ(Cupsd.JobAttributes(job)["PageSize"], "A4");
  EXPECT_NEAR(vn::test::ReadPdfInfo(Cupsd.SpooledDocument(job)).Height, 841.89, 0.5);
}

// Events while EndDoc hands the job over: each tick of a timer that fires on
// every pass of the event loop, counted when the printer was delivering.
struct DeliveryTicks {
  QTimer Timer;
  int WhileDelivering = 0;
  explicit DeliveryTicks(std::function<void()> onFirst = {}) {
    Timer.setInterval(0);
    // The handler holds this, so the object has to stay where it was built; destroying Timer ends
    // the connection.
    QObject::connect(&Timer, &QTimer::timeout, [this, onFirst] {
      if (!Printer()->Delivering()) return;
      // The count rises before onFirst runs, so onFirst is called once even if it lets further
      // ticks in.
      if (WhileDelivering++ == 0 && onFirst) onFirst();
    });
    Timer.start();
  }
};

TEST_F(CupsPrinting, TheWindowsKeepTheirEventsWhileTheQueueTakesTheJob) {
  Printer()->SetPrinter("vn_label", "", "", {});
  Printer()->BeginDoc();
  Mark(0, 0, 300);
  DeliveryTicks ticks;
  Printer()->EndDoc();
  EXPECT_GT(ticks.WhileDelivering, 0) << "the event loop ran during the delivery";
  EXPECT_FALSE(Printer()->Delivering());
  const int job = Cupsd.LastJob("vn_label");
  ASSERT_GT(job, 0);
  EXPECT_EQ(vn::test::ReadPdfInfo(Cupsd.SpooledDocument(job)).Pages, 1);
  EXPECT_EQ(Cupsd.WaitForJob(job, 30), IPP_JSTATE_COMPLETED);
}

TEST_F(CupsPrinting, AJobTakenBackDuringDeliveryLeavesNothingQueued) {
  Printer()->SetPrinter("vn_label", "", "", {});
  Printer()->BeginDoc();
  Mark(0, 0, 300);
  DeliveryTicks ticks([] { Printer()->WithdrawDelivery(); });
  EXPECT_NO_THROW(Printer()->EndDoc()) << "the user's own decision";
  EXPECT_GT(ticks.WhileDelivering, 0);
  const int job = Cupsd.LastJob("vn_label");
  // The withdrawal may come before or after the server made a job: no job is fine, and one that
  // exists has to end as cancelled.
  if (job > 0) EXPECT_EQ(Cupsd.WaitForJob(job, 30), IPP_JSTATE_CANCELED);
}

TEST_F(CupsPrinting, AFailedDeliveryIsReportedAfterwardsAndLeavesNoSpoolFile) {
  Printer()->SetPrinter("vn_label", "", "", {});
  Printer()->BeginDoc();
  Mark(0, 0, 300);
  // The queue is removed after BeginDoc, so the job starts normally and the failure comes at
  // delivery.
  const std::string remove = "lpadmin -h 127.0.0.1:" + std::to_string(Cupsd.Port()) + " -x vn_label";
  ASSERT_EQ(std::system(remove.c_str()), 0);
  const auto spool = std::filesystem::temp_directory_path();
  auto jobFiles = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(spool))
      n += e.path().filename().string().rfind("vn-job-", 0) == 0;
    return n;
  };
  // The count goes by prefix over the whole temporary folder, so exactly one is found as long as
  // no other job runs there.
  EXPECT_EQ(jobFiles(), 1);
  try {
    Printer()->EndDoc();
    ADD_FAILURE() << "no error for a queue that is gone";
  } catch (const EPrinter& e) {
    EXPECT_NE(e.Message().find("vn_label"), AnsiString::npos) << e.Message();
  }
  EXPECT_EQ(jobFiles(), 0);
  EXPECT_FALSE(Printer()->Printing());
}

}  // namespace
