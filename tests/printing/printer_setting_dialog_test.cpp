// The printer setting dialog over printers of the tests' own: a Canon and an
// Epson printer with makers' functions of the tests' own, and a plain one.
// Its pages go to build/test-output/printing at 100 % (and 200 % in a
// second process).
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "base/app_frame_fixture.h"
#include "platform/printing/printer.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"
#include "printing/driver_fakes.h"
#include "printing/printer_fixtures.h"
#include "printing/printer_setting_dialog.h"
#include "support/widget_test.h"

using namespace vn::printing;
namespace fs = std::filesystem;

namespace {

// The search text must match LabelPrinterPpd's line exactly: if it is not found, replace gets npos
// and throws. The leading "*" keeps the search from stopping at *ShortNickName.
std::string Nick(const std::string& nick) {
  std::string ppd = vn::test::LabelPrinterPpd();
  const std::string from = "*NickName: \"Valdernest Label Printer\"";
  ppd.replace(ppd.find(from), from.size(), "*NickName: \"" + nick + "\"");
  return ppd;
}

// The fake makers' states are shared between the test and the functions that the loaders create,
// so a test can set a state before Open and read afterwards what the dialog sent to the driver.
// The three printers share one Job.
class PrinterSettingDialog : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    auto source = std::make_unique<vn::test::FakePrinterSource>();
    // The source itself moves into the Scope below. This plain pointer lets a test change the list
    // of printers while the dialog is open, and is good until Scope is reset.
    Source = source.get();
    Job->Path = (fs::temp_directory_path() / "vn-printer-setting-job.pdf").string();
    for (const char* name : {"Plain", "Canon", "Epson"})
      source->Add(name, std::make_shared<vn::test::FilePrinterDriver>(name, PpdFile::FromText(Nick(name)), Job));
    source->Default = "Plain";
    Scope = std::make_unique<vn::test::ScopedPrinters>(std::move(source));
    Canon = std::make_shared<vn::test::FakeCanonState>();
    // The dialog's boxes index into these lists: item 2 of the media box stands for 12 under key
    // 4, and item 2 of the quality box for 3 under key 5.
    Canon->Values = {{3, {1, 2}}, {4, {10, 11, 12}}, {5, {1, 2, 3}}, {21, {0, 1}}, {24, {10, 11}}};
    Canon->QualityDpi = {600, 300, 150};
    Canon->Current = {{3, 1}, {4, 10}, {5, 2}, {21, 0}};
    Epson = std::make_shared<vn::test::FakeEpsonState>();
    Epson->Sources = {7, 256, 257, 259};
    Epson->Media = {1, 272, 283};
    // Each maker's function only on its printer.
    OldCanon = vn::devices::SetBjdmLoader([this](PrinterDriver* d) -> std::unique_ptr<vn::devices::BjdmFunction> {
      // A null function means that the printer has no extension of this maker, and the dialog then
      // shows its "Other" page.
      if (!d || d->Name() != "Canon") return nullptr;
      return std::make_unique<vn::test::FakeCanonFunction>(Canon);
    });
    OldEpson =
        vn::devices::SetEpdmLibraryLoader([this](PrinterDriver* d) -> std::unique_ptr<vn::devices::EpdmLibrary> {
          if (!d || d->Name() != "Epson") return nullptr;
          return std::make_unique<vn::test::FakeEpsonLibrary>(Epson);
        });
    // Starts each test from a known printer, which the cancel test expects to find again.
    Printer()->SetPrinter("Plain", "", "", {});
  }
  // The form goes first, while the printers and loaders it works with are still there. The loaders
  // capture this fixture, so the old ones must be back before it is destroyed.
  void TearDown() override {
    Form.reset();
    vn::devices::SetBjdmLoader(std::move(OldCanon));
    vn::devices::SetEpdmLibraryLoader(std::move(OldEpson));
    Scope.reset();
    AppFrameTest::TearDown();
  }
  // The rules lead from the paper's name to a maker's code in two steps: Card is Gloss and Gloss
  // is 11 for Canon, Card is Photo and Photo is 272 for Epson. To open a second dialog, reset Form
  // first; otherwise the new form is built while the old one still exists.
  void Open(bool allowBorderless = true, bool roll = false) {
    Form = std::make_unique<TfrmPrinterSetting>();
    TStringList rules;
    rules.SetText(
        "[Canon.Paper.ID]\nGloss=11\n[Canon.Paper.0]\nCard=Gloss\n[Epson.Paper.ID]\nPhoto=272\n"
        "[Epson.Paper.0]\nCard=Photo\n");
    CreatePaperPrintSetting(rules, 0, Setting);
    TPrintSettingData data;
    data.Width = 2100;
    data.Height = 2970;
    data.PaperName = "Card";
    data.RollPaper = roll;
    Form->SetPaperSetting(Setting.get(), data, allowBorderless);
  }
  // DoChange runs the change handler after the index is set, so that the dialog reacts as it would
  // to a user's choice.
  void Pick(const char* name) {
    Form->cmbPrinter->SetItemIndex(Form->cmbPrinter->Items()->IndexOf(name));
    Form->cmbPrinter->DoChange();
  }
  // The pixel ratio tells the scaled process from the normal one, and the "@2x" suffix keeps its
  // pictures from overwriting the others.
  void Picture(const std::string& name) {
    fs::create_directories(fs::path(VN_TEST_OUTPUT_DIR) / "printing");
    Form->Show();
    const QImage shot = vn::test::Grab(Form->Handle());
    vn::test::SavePicture(shot, "printing/" + name + (shot.devicePixelRatio() > 1.5 ? "@2x" : ""));
  }
  // Asks the application's printer, not the form, so it shows what has really been applied.
  AnsiString Current() {
    AnsiString device, driver, port;
    std::vector<uint8_t> mode;
    Printer()->GetPrinter(device, driver, port, mode);
    return device;
  }
  vn::test::FakePrinterSource* Source = nullptr;
  std::shared_ptr<vn::test::FileJob> Job = std::make_shared<vn::test::FileJob>();
  std::unique_ptr<vn::test::ScopedPrinters> Scope;
  std::shared_ptr<vn::test::FakeCanonState> Canon;
  std::shared_ptr<vn::test::FakeEpsonState> Epson;
  vn::devices::BjdmLoader OldCanon;
  vn::devices::EpdmLibraryLoader OldEpson;
  IPtr<IqPaperPrintSetting> Setting;
  std::unique_ptr<TfrmPrinterSetting> Form;
};

TEST_F(PrinterSettingDialog, ListsThePrintersAndShowsTheMakersPage) {
  Open();
  EXPECT_EQ(Form->Caption(), "プリンタの設定"_sj);
  EXPECT_EQ(Form->HelpContext(), 5065);
  // The source gives Plain first, so this order shows that the dialog sorts the names.
  EXPECT_EQ(Form->cmbPrinter->Items()->Text(), "Canon\r\nEpson\r\nPlain\r\n");
  EXPECT_EQ(Form->cmbPrinter->Items()->Strings(Form->cmbPrinter->ItemIndex()), "Plain");
  EXPECT_EQ(Form->lblPort->Caption(), "FILE:");
  EXPECT_EQ(Form->Notebook1->ActivePage(), "Other");
  EXPECT_GT(Form->cmbPaper->Items()->Count(), 3);
  EXPECT_TRUE(Form->rbPortrait->Checked());
  Picture("printer_setting_other");

  Pick("Canon");
  EXPECT_EQ(Form->Notebook1->ActivePage(), "Canon");
  // The fake began with 10 under key 4; 11 is the rule's Gloss.
  EXPECT_EQ(Canon->Current[4], 11) << "the paper's rule applied to the picked printer";
  EXPECT_EQ(Form->frameCanon->cmbMediaType->ItemIndex(), 1);
  EXPECT_EQ(Form->frameCanon->cmbQuality->Items()->Text(), "きれい\r\n標準\r\nはやい\r\n"_sj);
  // The fake began with 2 under key 5, which is item 1, so item 0 shows that the paper's quality
  // replaced the driver's own.
  EXPECT_EQ(Form->frameCanon->cmbQuality->ItemIndex(), 0) << "fine, as the paper asks";
  EXPECT_TRUE(Form->frameCanon->chkEdgeToEdge->Visible());
  EXPECT_TRUE(Form->frameCanon->chkEdgeToEdge->Enabled());
  Picture("printer_setting_canon");

  // A change of a control goes to the driver.
  Form->frameCanon->cmbMediaType->SetItemIndex(2);
  // Item 2 of the list 10, 11, 12 is the disc medium, 12.
  Form->frameCanon->cmbMediaType->DoChange();
  EXPECT_EQ(Canon->Current[4], 12);
  EXPECT_FALSE(Form->frameCanon->chkEdgeToEdge->Enabled()) << "the disc medium takes no borderless printing";

  Pick("Epson");
  EXPECT_EQ(Form->Notebook1->ActivePage(), "Epson");
  // The rule's Photo is 272, the second of the fake's media.
  EXPECT_EQ(Form->frameEpson->cmbMedia->Items()->Strings(Form->frameEpson->cmbMedia->ItemIndex()),
            "PM写真用紙"_sj);
  EXPECT_TRUE(Form->frameEpson->pnlQuality->Visible());
  EXPECT_EQ(Form->frameEpson->tbarQuality->Max(), 3);
  EXPECT_EQ(Form->frameEpson->tbarQuality->Position(), 1);
  Picture("printer_setting_epson");
}

TEST_F(PrinterSettingDialog, CanonsExtensionCanBeSwitchedOff) {
  // Must be written before the printer is picked. With the extension off, Canon is treated like a
  // plain printer, and the empty Sets shows that nothing was sent to its driver.
  WriteSettingBool("EnableExtDDI", false);
  Open();
  Pick("Canon");
  EXPECT_EQ(Form->Notebook1->ActivePage(), "Other");
  EXPECT_TRUE(Canon->Sets.empty());
}

TEST_F(PrinterSettingDialog, ARollPaperHidesOnlyCanonsBorderlessBox) {
  Open(true, true);
  Pick("Canon");
  EXPECT_FALSE(Form->frameCanon->chkEdgeToEdge->Visible());
  Pick("Epson");
  EXPECT_TRUE(Form->frameEpson->chkEdgeToEdge->Visible()) << "Epson follows the allowance alone";
  // The second dialog withholds the allowance without a roll, which shows that the allowance is
  // what hides Epson's box.
  Form.reset();
  Open(false, false);
  Pick("Epson");
  EXPECT_FALSE(Form->frameEpson->chkEdgeToEdge->Visible());
}

TEST_F(PrinterSettingDialog, EpsonsCustomModeAndASingleQuality) {
  // Mode 0 is the driver's custom setting: the page then names the medium in a label and offers no
  // quality slider.
  Epson->Mode = 0;
  Open();
  Pick("Epson");
  EXPECT_TRUE(Form->frameEpson->pnlCustomSetting->Visible());
  EXPECT_FALSE(Form->frameEpson->pnlQuality->Visible());
  EXPECT_EQ(Form->frameEpson->lblMedia->Caption(),
            Form->frameEpson->cmbMedia->Items()->Strings(Form->frameEpson->cmbMedia->ItemIndex()));
  // Taken before the box is moved, so that the shown state can be compared with it after the
  // refused change.
  const int media = Form->frameEpson->Shown().MediaIndex;
  Form->frameEpson->cmbMedia->SetItemIndex(0);
  Form->frameEpson->cmbMedia->DoChange();
  EXPECT_EQ(Form->frameEpson->Shown().MediaIndex, media) << "the detailed setting takes no change from the page";

  Epson->Mode = 1;
  // With a maximum of 1 there is nothing to slide between, so a message takes the place of the
  // quality panel even outside the custom mode.
  Epson->QualityMax = 1;
  Form.reset();
  Open();
  Pick("Epson");
  EXPECT_FALSE(Form->frameEpson->pnlQuality->Visible());
  EXPECT_FALSE(Form->frameEpson->pnlCustomSetting->Visible());
  EXPECT_TRUE(Form->frameEpson->lblNoSelection->Visible());
  EXPECT_EQ(Form->frameEpson->lblNoSelection->Caption(), "この用紙種類には選択できる推奨設定がありません"_sj);
}

TEST_F(PrinterSettingDialog, OkAppliesTheChoiceAndCancelChangesNothing) {
  Open();
  Pick("Canon");
  Form->rbLandscape->SetChecked(true);
  // The click is arranged before ShowModal, because ShowModal does not return until the form is
  // closed.
  vn::test::WhenModal([&] { Form->btnCancel->Click(); });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_EQ(Current(), "Plain");
  EXPECT_EQ(Printer()->Orientation(), poPortrait);

  Form.reset();
  Open();
  Pick("Canon");
  Form->rbLandscape->SetChecked(true);
  // Item 2 of the qualities 1, 2, 3 is 3, the value looked for in the driver after OK.
  Form->frameCanon->cmbQuality->SetItemIndex(2);
  Form->frameCanon->cmbQuality->DoChange();
  vn::test::WhenModal([&] { Form->btnOK->Click(); });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(Current(), "Canon");
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  EXPECT_EQ(Canon->Current[5], 3);
}

TEST_F(PrinterSettingDialog, APrinterRemovedWhileShownGivesWayToTheSystemsPrinter) {
  Open();
  Pick("Epson");
  // The name leaves the list and the driver leaves the map, so the printer can be neither listed
  // nor opened.
  Source->Order.erase(std::find(Source->Order.begin(), Source->Order.end(), "Epson"));
  Source->Drivers.erase("Epson");
  // The application's printer is refreshed before the form is told, so that the form rebuilds its
  // list from the new names. The choice then falls to the source's default, Plain.
  Printer()->Refresh();
  Form->DevicesChanged();
  EXPECT_EQ(Form->cmbPrinter->Items()->Text(), "Canon\r\nPlain\r\n");
  AnsiString device;
  Form->Configuration()->GetDeviceName(device);
  EXPECT_EQ(device, "Plain");
  EXPECT_EQ(Form->Notebook1->ActivePage(), "Other");
}

TEST_F(PrinterSettingDialog, TheSamePicturesAtTwiceTheSize) {
  // The scaled process carries this variable, so a full run under a scale factor does not start a
  // further process.
  if (std::getenv("QT_SCALE_FACTOR")) GTEST_SKIP() << "this process is the scaled one";
  // Qt takes the scale factor when the application starts, so the larger pictures need a new
  // process of this same program.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = "QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '" + self +
                          "' --gtest_filter='PrinterSettingDialog.ListsThePrinters*' >/dev/null 2>&1";
  // The test program ends with a status other than 0 when an expectation fails, so a failure in
  // the scaled run also fails here, though its output is thrown away.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
