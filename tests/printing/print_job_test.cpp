// A print job as the user lives it: the progress it shows, a stop that ends
// it after the band being drawn, a failure that leaves nothing printed, and
// the same sheet on a real print queue.
#include <gtest/gtest.h>

#include <cups/ipp.h>

#include "graphics/phased_progress.h"
#include "platform/printing/devmode.h"
#include "printing/print_fixture.h"
#include "printing/print_progress.h"
#include "printing/private_cupsd.h"
#include "platform/vcl/range_controls.h"

namespace {

using namespace vn::test;

// Remembers every position; Action runs at each step.
class RecordingProgress : public TPhasedProgressBase {
 public:
  RecordingProgress() { Start(); }
  void SetPosition(int Value) override { Positions.push_back(Value); }
  void SetRange(int, int, int Position) override { Positions.push_back(Position); }
  void BeginPhase(int Min, int Max) override {
    TPhasedProgressBase::BeginPhase(Min, Max);
    if (OnPhase) OnPhase(Depth(), Max - Min + 1);
  }
  std::vector<int> Positions;
  std::function<void(int Depth, int Steps)> OnPhase;
};

TPrintSpec FixedSheets(int pages) {
  TPrintSpec s;
  s.AllLabels = true;
  s.FixedProfile = true;
  s.PageCount = pages;
  return s;
}

TEST(PrintJob, TheProgressRunsToItsEndOnThePopup) {
  ScopedAppFrame frame;
  const auto dir = TestFolder("vn-progress");
  auto doc = CardDocument(false);
  TPrintSpec spec = FixedSheets(2);
  TfrmPrinting popup;
  TSTDPhasedProgress progress(popup.ProgressBar1);
  RecordingProgress steps;
  {
    PdfPrintScope scope((dir / "p.pdf").string());
    TPrintSite site(doc.get(), &spec, &steps);
    site.Print();
  }
  {
    PdfPrintScope scope((dir / "q.pdf").string());
    TPrintSite site(doc.get(), &spec, &progress);
    site.Print();
  }
  EXPECT_EQ(popup.ProgressBar1->Position(), popup.ProgressBar1->Max());
  EXPECT_EQ(steps.Positions.back(), 10000);
  EXPECT_TRUE(std::is_sorted(steps.Positions.begin(), steps.Positions.end()));
  // Many small steps, not a jump at the end.
  EXPECT_GT(steps.Positions.size(), 20u);
  EXPECT_EQ(popup.Caption(), "印刷中です。少しお待ちください．．．"_sj);
}

TEST(PrintJob, ClosingThePopupAsksAndAConfirmedStopCancels) {
  ScopedAppFrame frame;
  TfrmPrinting popup;
  int cancelled = 0;
  popup.SetOnCancel([&] { ++cancelled; });
  frame.Answer = mrCancel;
  EXPECT_FALSE(popup.CloseQuery());
  EXPECT_EQ(cancelled, 0);
  frame.Answer = mrOk;
  EXPECT_FALSE(popup.CloseQuery()) << "the popup stays until printing has ended";
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(frame.Shown, (std::vector<AnsiString>{"印刷を中断しますか？"_sj, "印刷を中断しますか？"_sj}));
}

// A stop during the first band of a label drawn in three bands: the band
// reaches the paper, the rest of the label and of the job do not, and the
// page done is kept.
TEST(PrintJob, AStopEndsTheJobAfterTheCurrentBand) {
  ScopedAppFrame frame;
  WriteSettingInteger("Banding", 1);
  const auto dir = TestFolder("vn-cancel");
  const std::string out = (dir / "cancel.pdf").string();
  auto doc = CardDocument(false);
  TDOList list;
  auto* low = static_cast<TLORect*>(NewMarker());
  low->SetObjectRect({50, 420, 150, 520});
  list.Add(low);
  list.Add(NewMarker());
  doc->WriteLabelObjects(0, list);
  list.FreeObjects();
  TPrintSpec spec = FixedSheets(2);
  spec.BandDPI = 1200;
  RecordingProgress progress;
  {
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, &progress);
    int bands = 0;
    // Depth 3 is a label's bands, 4 a band's objects.
    progress.OnPhase = [&](int depth, int steps) {
      if (depth == 3) bands = steps;
      if (depth == 4 && bands > 1) site.Cancel();
    };
    site.Print();
    EXPECT_GE(bands, 3);
  }
  ASSERT_EQ(PdfPageCount(out), 1);
  const QImage page = RenderPdfPage(out, 1, 254);
  EXPECT_FALSE(MarkerBox(page, 0).isEmpty()) << "the band being drawn";
  EXPECT_TRUE(DarkBox(page.copy(CardCorner(0).X + 30, CardCorner(0).Y + 400, 150, 140)).isEmpty());
  EXPECT_TRUE(MarkerBox(page, 1).isEmpty());
}

// One sheet, each label with the next of ten records.
TPrintSpec MergedSheet() {
  TPrintSpec s = FixedSheets(1);
  s.FixedProfile = false;
  s.ProfileStart = 1;
  s.ProfileEnd = 10;
  s.LabelsPerProfile = 1;
  return s;
}

// An error while a label is prepared: the job is dropped, not finished.
void FailOnFourthLabel(TPrintSite& site) {
  auto labels = std::make_shared<int>(0);
  site.SetOnFillProfile([labels](TDOList&, int) {
    if (++*labels == 4) throw Exception("injected");
  });
}

TEST(PrintJob, AnErrorMidJobLeavesNoPdf) {
  ScopedAppFrame frame;
  const auto dir = TestFolder("vn-error");
  const std::string out = (dir / "error.pdf").string();
  auto doc = CardDocument(false);
  TPrintSpec spec = MergedSheet();
  {
    PdfPrintScope scope(out);
    TPrintSite site(doc.get(), &spec, nullptr);
    FailOnFourthLabel(site);
    EXPECT_THROW(site.Print(), Exception);
    EXPECT_FALSE(Printer()->Printing());
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no part file either";
}

class CupsSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Cupsd.Running()) GTEST_SKIP() << "no private cupsd could be started: " << Cupsd.Reason();
    std::string error;
    ASSERT_TRUE(Cupsd.AddQueue("vn_label", LabelPrinterPpd(), error)) << error;
    Scope = std::make_unique<ScopedPrinters>(vn::printing::CreateSystemPrinterSource());
    auto driver = vn::printing::OpenPrinter("vn_label");
    ASSERT_TRUE(driver);
    std::vector<uint8_t> mode = driver->DefaultDevMode();
    vn::printing::DevModeA dm(mode);
    dm.SetShort(vn::printing::dmoPaperSize, 9);  // A4
    dm.SetShort(vn::printing::dmoCopies, 2);
    Printer()->SetPrinter("vn_label", "", "", mode);
  }
  PrivateCupsd Cupsd;
  std::unique_ptr<ScopedPrinters> Scope;
};

// The queue's A4 has margins of its own: the labels still land where the
// paper's faces are.
TEST_F(CupsSheet, TheSheetReachesTheQueueWithItsPaperAndCopies) {
  ScopedAppFrame frame;
  WriteSettingInteger("Banding", 0);
  auto doc = CardDocument(false);
  TPrintSpec spec = FixedSheets(2);
  TPrintSite site(doc.get(), &spec, nullptr);
  site.Print();
  const int job = Cupsd.LastJob("vn_label");
  ASSERT_GT(job, 0);
  auto attrs = Cupsd.JobAttributes(job);
  EXPECT_EQ(attrs["PageSize"], "A4");
  EXPECT_EQ(attrs["copies"], "2");
  EXPECT_EQ(attrs["orientation-requested"], "portrait");
  const std::string spooled = Cupsd.SpooledDocument(job);
  const PdfPage info = ReadPdfInfo(spooled);
  EXPECT_EQ(info.Pages, 2);
  EXPECT_NEAR(info.Width, 595.28, 0.5);
  EXPECT_NEAR(info.Height, 841.89, 0.5);
  EXPECT_EQ(info.Rotation, 0);
  const QImage page = RenderPdfPage(spooled, 2, 254);
  for (int j : {0, 9}) {
    const TPoint c = CardCorner(j);
    const QRect box = MarkerBox(page, j);
    EXPECT_NEAR(box.left(), c.X + kMarker.Left, 2) << j;
    EXPECT_NEAR(box.top(), c.Y + kMarker.Top, 2) << j;
  }
}

TEST_F(CupsSheet, AnErrorMidJobQueuesNothing) {
  ScopedAppFrame frame;
  auto doc = CardDocument(false);
  TPrintSpec spec = MergedSheet();
  TPrintSite site(doc.get(), &spec, nullptr);
  FailOnFourthLabel(site);
  EXPECT_THROW(site.Print(), Exception);
  EXPECT_EQ(Cupsd.LastJob("vn_label"), 0);
}

}  // namespace
