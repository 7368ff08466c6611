// The application printer and its jobs: pages drawn on its canvas land in
// the PDF where the device context puts them (pdfinfo and pdftoppm read
// them back), the device capabilities follow the job's page, the PDF
// printer's file prompt, and cancelled or aborted jobs leave nothing.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "base/interface_base.h"
#include "platform/gdi/graphic.h"
#include "platform/gdi/text_api.h"
#include "platform/printing/devmode.h"
#include "platform/printing/printer.h"
#include "printing/printer_fixtures.h"

using namespace vn::printing;
using vn::test::DarkBox;
using vn::test::FakePrinterSource;
using vn::test::FileJob;
using vn::test::FilePrinterDriver;
using vn::test::ReadPdfInfo;
using vn::test::RenderPdfPage;
using vn::test::ScopedPdfFile;
using vn::test::ScopedPrinters;

namespace {

// Installs two printers for one test: the label queue at index 0 and the PDF printer at index 1,
// which is the default. Tests that want the queue must select index 0 themselves.
struct Printers {
  std::shared_ptr<FileJob> Job = std::make_shared<FileJob>();
  FakePrinterSource* Source = nullptr;
  std::unique_ptr<ScopedPrinters> Scope;
  explicit Printers(const std::filesystem::path& dir) {
    auto source = std::make_unique<FakePrinterSource>();
    // Taken before the source is moved into Scope, which owns it from then on; the pointer must
    // not be used after Scope ends.
    Source = source.get();
    Job->Path = (dir / "queue.pdf").string();
    source->Add("Label",
                std::make_shared<FilePrinterDriver>("Label", PpdFile::FromText(vn::test::LabelPrinterPpd()), Job));
    source->Add(PdfPrinterName(), CreatePdfPrinter());
    source->Default = PdfPrinterName();
    Scope = std::make_unique<ScopedPrinters>(std::move(source));
  }
};

// A black square of side device pixels at (x, y).
void Mark(int x, int y, int side) {
  // The side is in device pixels, so on a printer with unequal resolutions the mark is not square
  // on paper. FillRect leaves out the right and bottom edges, which makes it exactly side pixels
  // wide.
  TCanvas* c = Printer()->Canvas();
  c->Brush().SetColor(clBlack);
  c->FillRect(Rect(x, y, x + side, y + side));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The box of a mark within a pixel of where it belongs.
void ExpectBox(const QRect& box, int l, int t, int r, int b) {
  // QRect's right and bottom name the last pixel inside, so 1 is added to compare with the
  // exclusive edges given.
  EXPECT_NEAR(box.left(), l, 1);
  EXPECT_NEAR(box.top(), t, 1);
  EXPECT_NEAR(box.right() + 1, r, 1);
  EXPECT_NEAR(box.bottom() + 1, b, 1);
}

TEST(PrintingJob, ThePdfPrinterWritesEachPageWhereTheCanvasDrew) {
  const auto dir = vn::test::TestFolder("vn-pdf-pages");
  Printers printers(dir);
  const std::string out = (dir / vn::SjisToUtf8("カード.pdf"_sj)).string();
  AnsiString asked;
  // Answers the file prompt with out and stores the name the prompt proposed in asked.
  ScopedPdfFile file(out, &asked);
  EXPECT_EQ(Printer()->PrinterIndex(), 1) << "the default printer";
  EXPECT_EQ(GetDeviceCaps(Printer()->Handle(), LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(Printer()->Handle(), PHYSICALOFFSETX), 0);
  // Has to come before BeginDoc, which proposes the title as the file name.
  Printer()->SetTitle("名刺"_sj);
  Printer()->BeginDoc();
  EXPECT_EQ(asked, "名刺"_sj);
  EXPECT_TRUE(Printer()->Printing());
  Mark(600, 600, 600);  // 1 inch in from the corner, 1 inch wide
  Printer()->NewPage();
  EXPECT_EQ(Printer()->PageNumber(), 2);
  // Rendering at 100 dpi divides device pixels by 6, so this mark is expected at (200, 50) to
  // (250, 100).
  Mark(1200, 300, 300);
  Printer()->EndDoc();
  EXPECT_FALSE(Printer()->Printing());
  // The temporary file beside the target must be gone once the document is complete.
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));

  const vn::test::PdfPage info = ReadPdfInfo(out);
  EXPECT_EQ(info.Pages, 2);
  EXPECT_NEAR(info.Width, 595.28, 0.5);
  EXPECT_NEAR(info.Height, 841.89, 0.5);
  ExpectBox(DarkBox(RenderPdfPage(out, 1, 100)), 100, 100, 200, 200);
  ExpectBox(DarkBox(RenderPdfPage(out, 2, 100)), 200, 50, 250, 100);
  EXPECT_NE(vn::test::RunOutput("pdfinfo '" + out + "'").find(vn::SjisToUtf8("名刺"_sj)), std::string::npos)
      << "the job title";
}

TEST(PrintingJob, TextKeptAsTextInThePdfStaysInsideItsClip) {
  // Letters cut by the call's rectangle, by the context's clip, and whole;
  // the PDF keeps them as text.
  const auto dir = vn::test::TestFolder("vn-pdf-text-clip");
  Printers printers(dir);
  const std::string out = (dir / "text.pdf").string();
  ScopedPdfFile file(out);
  Printer()->BeginDoc();
  TCanvas* canvas = Printer()->Canvas();
  canvas->Font().SetSize(72);  // 600 pixels at 600 dpi
  canvas->Brush().SetStyle(bsClear);
  canvas->RequiredState();
  HDC dc = canvas->Handle();
  // The clip ends at x = 900, which is 150 in the 100 dpi rendering and falls inside the first
  // letters.
  const TRect cut{600, 600, 900, 1800};
  ExtTextOut(dc, 600, 600, ETO_CLIPPED, &cut, "WW", 2, nullptr);
  // The band from 2000 to 2300 becomes 333 to 383 in the rendering; the text starts at 1900, above
  // it, so the letters are cut at both ends.
  const vn::Region band = CreateRectRgn(0, 2000, 4000, 2300);
  SelectClipRgn(dc, &band);
  TextOut(dc, 600, 1900, "WW", 2);
  // A null region lifts the clip, so the third text is drawn whole.
  SelectClipRgn(dc, nullptr);
  TextOut(dc, 600, 3000, "WW", 2);
  Printer()->EndDoc();
  const QImage page = RenderPdfPage(out, 1, 100);
  // Looks for ink in one horizontal strip and shifts the box back to page coordinates. The strips
  // split at 300 and 450, between the texts, which start at about 100, 317 and 500.
  auto inkIn = [&](int top, int bottom) {
    return DarkBox(page.copy(0, top, page.width(), bottom - top)).translated(0, top);
  };
  const QRect first = inkIn(0, 300), second = inkIn(300, 450), whole = inkIn(450, page.height());
  ASSERT_FALSE(first.isEmpty());
  EXPECT_LE(first.right() + 1, 150 + 1) << "cut at the rectangle's right edge";
  ASSERT_FALSE(second.isEmpty());
  EXPECT_GE(second.top(), 333 - 1);
  EXPECT_LE(second.bottom() + 1, 383 + 1) << "cut to the clip's band";
  EXPECT_GT(whole.right(), 200) << "both letters, uncut";
  // Finding the letters shows that they were written as text and not as outlines or a picture.
  EXPECT_NE(vn::test::RunOutput("pdftotext '" + out + "' -").find("WW"), std::string::npos);
}

TEST(PrintingJob, APictureIsEmbeddedOnceUntilAPixelOfItChanges) {
  const auto dir = vn::test::TestFolder("vn-pdf-pictures");
  Printers printers(dir);
  const std::string out = (dir / "pictures.pdf").string();
  ScopedPdfFile file(out);
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  // The odd width gives rows of 903 bytes plus one of padding; the loop fills only the pixel
  // bytes.
  picture.SetSize(301, 203);
  for (int y = 0; y < picture.Height(); ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < 3 * picture.Width(); ++x) row[x] = uint8_t(x * 7 + y);
  }
  Printer()->BeginDoc();
  TCanvas* canvas = Printer()->Canvas();
  canvas->Draw(0, 0, &picture);
  canvas->Draw(400, 0, &picture);
  // Flipping a bit guarantees a change, and its place deep inside the picture catches a comparison
  // that looks only at the edges or the size.
  picture.ScanLine(101)[3 * 151 + 1] ^= 0x80;  // one byte in the middle
  canvas->Draw(800, 0, &picture);
  canvas->Draw(1200, 0, &picture);
  Printer()->EndDoc();
  const std::string uses = vn::test::RunOutput("pdfimages -list '" + out + "' | tail -n +3");
  // Column 11 of the listing is the object number, so the unique values count the pictures stored,
  // while the full list counts the times they are used.
  const std::string objects =
      vn::test::RunOutput("pdfimages -list '" + out + "' | tail -n +3 | awk '{print $11}' | sort -u");
  EXPECT_EQ(std::count(uses.begin(), uses.end(), '\n'), 4);
  // One object serves the two draws before the change and another the two after it.
  EXPECT_EQ(std::count(objects.begin(), objects.end(), '\n'), 2) << uses;
}

TEST(PrintingJob, ALandscapePdfHasWidePages) {
  const auto dir = vn::test::TestFolder("vn-pdf-landscape");
  Printers printers(dir);
  const std::string out = (dir / "wide.pdf").string();
  ScopedPdfFile file(out);
  // Fetched before the orientation changes and used again afterwards on purpose.
  TCanvas* canvas = Printer()->Canvas();
  EXPECT_LT(GetDeviceCaps(canvas->Handle(), HORZRES), GetDeviceCaps(canvas->Handle(), VERTRES));
  Printer()->SetOrientation(poLandscape);
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  EXPECT_GT(GetDeviceCaps(canvas->Handle(), HORZRES), GetDeviceCaps(canvas->Handle(), VERTRES))
      << "a canvas kept across the change answers for the new page";
  EXPECT_GT(Printer()->PageWidth(), Printer()->PageHeight());
  Printer()->BeginDoc();
  Mark(0, 0, 600);
  Printer()->EndDoc();
  const vn::test::PdfPage info = ReadPdfInfo(out);
  EXPECT_NEAR(info.Width, 841.89, 0.5);
  EXPECT_NEAR(info.Height, 595.28, 0.5);
  // The page itself must be wide, not a portrait page with a rotation flag.
  EXPECT_EQ(info.Rotation, 0);
  ExpectBox(DarkBox(RenderPdfPage(out, 1, 100)), 0, 0, 100, 100);
}

TEST(PrintingJob, APrinterWithMarginsDrawsFromItsPrintableAreaOnEachAxis) {
  const auto dir = vn::test::TestFolder("vn-queue-margins");
  Printers printers(dir);
  Printer()->SetPrinterIndex(0);
  std::vector<uint8_t> mode;
  AnsiString device, driver, port;
  Printer()->GetPrinter(device, driver, port, mode);
  EXPECT_EQ(driver, "Valdernest Label Printer");
  DevModeA dm(mode);
  dm.SetShort(dmoPrintQuality, 600);
  dm.SetShort(dmoYResolution, 1200);
  dm.SetShort(dmoCopies, 2);
  // GetPrinter filled a local mode, so the edits take effect only once it is handed back.
  Printer()->SetPrinter(device, driver, port, mode);
  HDC dc = Printer()->Handle();
  // The values are points / 72 * dpi, rounded: the left margin gives 12 / 72 * 600 = 100, the top
  // 24 / 72 * 1200 = 400, and the printable width (595.28 - 24) / 72 * 600 = 4761.
  struct Cap {
    int index, value;
  };
  // A4 with 12 pt left and right, 24 pt top and 18 pt bottom unprintable.
  for (const Cap& c : {Cap{LOGPIXELSX, 600}, Cap{LOGPIXELSY, 1200}, Cap{PHYSICALOFFSETX, 100},
                       Cap{PHYSICALOFFSETY, 400}, Cap{PHYSICALWIDTH, 4961}, Cap{PHYSICALHEIGHT, 14032},
                       Cap{HORZRES, 4761}, Cap{VERTRES, 13332}, Cap{TECHNOLOGY, DT_RASPRINTER}})
    EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;

  Printer()->BeginDoc();
  EXPECT_EQ(GetDeviceCaps(Printer()->Handle(), PHYSICALOFFSETY), 400) << "the job's context answers the same";
  Mark(0, 0, 600);  // 1 inch wide, half an inch high at 600 x 1200 dpi
  Printer()->EndDoc();
  // Two copies are still one submission; the number goes along as a job option.
  EXPECT_EQ(printers.Job->Count, 1);
  EXPECT_EQ(printers.Job->Options.at("copies"), "2");
  EXPECT_EQ(printers.Job->Options.at("PageSize"), "A4");
  // Pixel (0, 0) lies at the margins, 12 and 24 pt. The mark then spans 600 / 600 * 72 = 72 pt
  // across and 600 / 1200 * 72 = 36 pt down.
  ExpectBox(DarkBox(RenderPdfPage(printers.Job->Path, 1, 72)), 12, 24, 84, 60);
}

TEST(PrintingJob, LandscapeForAQueueIsTurnedOntoThePortraitPaper) {
  const auto dir = vn::test::TestFolder("vn-queue-landscape");
  Printers printers(dir);
  Printer()->SetPrinterIndex(0);
  Printer()->SetOrientation(poLandscape);
  HDC dc = Printer()->Handle();
  // The portrait bottom margin (18 pt) is the landscape left one, the left (12 pt) its top.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
  // At 300 dpi 12 pt are 50 pixels, and the 18 pt on the left are 75.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 50);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3508);
  Printer()->BeginDoc();
  Mark(0, 0, 300);  // 1 inch at 300 dpi
  Printer()->EndDoc();
  const vn::test::PdfPage info = ReadPdfInfo(printers.Job->Path);
  EXPECT_NEAR(info.Width, 595.28, 0.5);
  EXPECT_NEAR(info.Height, 841.89, 0.5);
  // The drawing is turned and the sheet stays portrait. The mark's x range 18 to 90 is counted up
  // from the bottom edge, so its rows are 842 - 90 = 752 to 842 - 18 = 824.
  EXPECT_EQ(info.Rotation, 0);
  // Landscape (18..90, 12..84) pt turned anticlockwise onto the portrait sheet.
  ExpectBox(DarkBox(RenderPdfPage(printers.Job->Path, 1, 72)), 12, 752, 84, 824);
}

TEST(PrintingJob, DecliningTheFileOrAbortingLeavesNothing) {
  const auto dir = vn::test::TestFolder("vn-pdf-abort");
  Printers printers(dir);
  const std::string out = (dir / "old.pdf").string();
  // The stream is a temporary, closed at the end of the statement, so the content is on disk
  // before printing starts.
  std::ofstream(out) << "older content";
  {
    // An empty optional stands for a user who cancels the prompt; BeginDoc must then throw and
    // leave the printer idle.
    ScopedPdfFile declined(std::nullopt);
    EXPECT_THROW(Printer()->BeginDoc(), EAbort);
    EXPECT_FALSE(Printer()->Printing());
  }
  ScopedPdfFile file(out);
  Printer()->BeginDoc();
  Mark(0, 0, 100);
  Printer()->NewPage();
  Printer()->Abort();
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_TRUE(Printer()->Aborted());
  EXPECT_EQ(Slurp(out), "older content");
  // Only old.pdf may be in the folder, so this also catches leftovers under unexpected names.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no part file is left";
  // The queue gets nothing from an aborted job either.
  Printer()->SetPrinterIndex(0);
  Printer()->BeginDoc();
  Printer()->Abort();
  EXPECT_EQ(printers.Job->Count, 0);
  EXPECT_FALSE(std::filesystem::exists(printers.Job->Path));
  // The next job runs normally.
  Printer()->BeginDoc();
  // The aborted state belongs to the previous job and is cleared when a new one begins.
  EXPECT_FALSE(Printer()->Aborted());
  Printer()->EndDoc();
  EXPECT_EQ(printers.Job->Count, 1);
}

TEST(PrintingJob, CallsOutOfTheirStateAreRefused) {
  const auto dir = vn::test::TestFolder("vn-pdf-state");
  Printers printers(dir);
  EXPECT_THROW(Printer()->NewPage(), EPrinter);
  EXPECT_THROW(Printer()->EndDoc(), EPrinter);
  EXPECT_THROW(Printer()->SetPrinterIndex(5), EPrinter);
  EXPECT_THROW(Printer()->SetPrinter("nowhere", "", "", {}), EPrinter);
  ScopedPdfFile file((dir / "x.pdf").string());
  Printer()->BeginDoc();
  // Caught by hand because the message is checked as well as the type.
  try {
    Printer()->SetOrientation(poLandscape);
    ADD_FAILURE() << "the orientation changed during a job";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), "印刷中です"_sj);
  }
  EXPECT_THROW(Printer()->BeginDoc(), EPrinter);
  // The refused calls must leave the running job intact, so it can still be ended normally.
  Printer()->EndDoc();
}

// Records its creation and destruction in a log that it holds by reference, so the log must
// outlive it.
class Adjuster : public TAutoFreeInterface {
 public:
  Adjuster(std::vector<std::string>& log, std::string name) : FLog(log), FName(std::move(name)) {
    FLog.push_back("+" + FName);
  }
  ~Adjuster() override { FLog.push_back("-" + FName); }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
};

TEST(PrintingJob, JobAdjustersAreReleasedLastInFirstOut) {
  std::vector<std::string> log;
  bool fail = false;
  const int a = AddJobAdjusterFactory([&] { return IPtr<IUnknown>(new Adjuster(log, "canon")); });
  // Reads fail by reference at each call, so the test can make the same registered factory throw
  // later.
  const int b = AddJobAdjusterFactory([&]() -> IPtr<IUnknown> {
    if (fail) throw Exception("no extension");
    return IPtr<IUnknown>(new Adjuster(log, "epson"));
  });
  { TJobAdjusters job; }
  EXPECT_EQ(log, (std::vector<std::string>{"+canon", "+epson", "-epson", "-canon"}));
  log.clear();
  fail = true;
  // A constructor that throws never reaches its own destructor, so the adjuster already made has
  // to be released on the way out.
  EXPECT_THROW(TJobAdjusters(), Exception);
  EXPECT_EQ(log, (std::vector<std::string>{"+canon", "-canon"}));
  // The factories capture locals of this test and must be unregistered before those go out of
  // scope.
  RemoveJobAdjusterFactory(a);
  RemoveJobAdjusterFactory(b);
  log.clear();
  { TJobAdjusters none; }
  EXPECT_TRUE(log.empty());
}

TEST(PrintingJob, ThePdfPrinterIsAlwaysThereAndDefaultWithoutCups) {
  const char* old = std::getenv("CUPS_SERVER");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  // Makes libcups forget the server it has chosen, so that it reads the changed variable; it has
  // to follow setenv, here and at the end.
  cupsSetServer(nullptr);
  ScopedPrinters scope(CreateSystemPrinterSource());
  EXPECT_EQ(EnumPrinterNames(), std::vector<AnsiString>{PdfPrinterName()});
  EXPECT_EQ(DefaultPrinterName(), PdfPrinterName());
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), PdfPrinterName());
  // Without a reachable server an unknown queue name gives no printer, rather than falling back to
  // the PDF one.
  EXPECT_FALSE(OpenPrinter("missing-queue"));
  if (old)
    setenv("CUPS_SERVER", saved.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

}  // namespace
