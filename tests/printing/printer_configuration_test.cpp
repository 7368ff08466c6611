// Printer configurations and the printer utilities, over printers of the
// tests' own: the working and default modes, the driver's check of the
// working mode, forms added and cached, the property dialog, applying to the
// application printer, choosing a usable printer and refreshing the choice,
// the printable area per axis, and the base library's printer questions.
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "base/api_replacer.h"
#include "base/system_info.h"
#include "platform/gdi/device_caps_import.h"
#include "platform/printing/devmode.h"
#include "platform/vcl/forms.h"
#include "printing/printer_configuration.h"
#include "printing/printer_fixtures.h"
#include "printing/printer_util.h"
#include "printing/printing_init.h"
#include "printing/status.h"
#include "support/widget_test.h"

using namespace vn::printing;
using vn::test::FakePrinterSource;
using vn::test::FileJob;
using vn::test::FilePrinterDriver;

namespace {

// The nickname is what the printer utilities report as the driver name. If the PPD text no longer
// holds the searched line, find gives npos and replace throws std::out_of_range, so the fixture
// cannot go on with the old name unnoticed.
std::string WithNickName(const std::string& nick) {
  std::string ppd = vn::test::LabelPrinterPpd();
  const std::string from = "*NickName: \"Valdernest Label Printer\"";
  ppd.replace(ppd.find(from), from.size(), "*NickName: \"" + nick + "\"");
  return ppd;
}

struct Printers {
  // Not owned: the source belongs to Scope once it is moved there, and this pointer lets a test
  // change the list, the default or a driver while the source is in use.
  FakePrinterSource* Source;
  std::unique_ptr<vn::test::ScopedPrinters> Scope;
  // Shared by the three drivers, so a job on any of them goes to the same path.
  std::shared_ptr<FileJob> Job = std::make_shared<FileJob>();
  // "Label" (custom sizes), "Fixed" (none), "Epson" and a listed "Broken" that cannot be opened.
  Printers() {
    auto source = std::make_unique<FakePrinterSource>();
    // Taken before the move below leaves source empty.
    Source = source.get();
    Job->Path = (std::filesystem::temp_directory_path() / "vn-config-job.pdf").string();
    // The order of the Add calls is the order of the list, and tests rely on the indexes: Label 0,
    // Fixed 1, Epson 2, Broken 3.
    source->Add("Label",
                std::make_shared<FilePrinterDriver>("Label", PpdFile::FromText(vn::test::LabelPrinterPpd()), Job));
    source->Add("Fixed",
                std::make_shared<FilePrinterDriver>("Fixed", PpdFile::FromText(vn::test::LabelPrinterPpd(false)),
                                                    Job));
    source->Add("Epson",
                std::make_shared<FilePrinterDriver>("Epson", PpdFile::FromText(WithNickName("Epson PX-105")),
                                                    Job));
    source->Add("Broken", nullptr);
    // Deliberately not the first in the list, so choosing the default can be told from choosing
    // the first that opens.
    source->Default = "Fixed";
    Scope = std::make_unique<vn::test::ScopedPrinters>(std::move(source));
  }
};

// Returns the bytes as a vector of their own, so a test can keep them and compare them after the
// configuration has changed.
std::vector<uint8_t> WorkingMode(IqPrinterConfiguration* config) {
  IPtr<IqDeviceMode> mode;
  CheckStatus(config->GetDeviceMode(mode));
  return DevModeBytes(mode.get());
}

// There is no setter: GetDeviceMode hands out the configuration's own working mode, and loading
// bytes into that object changes what later calls validate or apply.
void SetWorkingMode(IqPrinterConfiguration* config, const std::vector<uint8_t>& bytes) {
  IPtr<IqDeviceMode> mode;
  CheckStatus(config->GetDeviceMode(mode));
  LoadDevModeBytes(mode.get(), bytes);
}

TEST(PrinterConfiguration, MadeByNameWithACopyOfTheDriversDefaults) {
  Printers printers;
  IPtr<IqPrinterConfiguration> config;
  OpenPrinterConfiguration("Label", "port", config);
  // The port starts as "x" so that the empty result below can only come from GetPort.
  AnsiString name, port = "x";
  config->GetDeviceName(name);
  config->GetPort(port);
  EXPECT_EQ(name, "Label");
  EXPECT_EQ(port, "") << "a configuration made by name keeps no port";
  void* handle = nullptr;
  config->GetHandle(handle);
  EXPECT_TRUE(handle);
  // The default mode is not reached through the interface, so the test goes to the implementing
  // class.
  auto* own = dynamic_cast<TPrinterConfiguration*>(config.get());
  IPtr<IqDeviceMode> working;
  config->GetDeviceMode(working);
  // Two objects with equal bytes: edits to the working mode must leave the default intact, since
  // ResetDeviceMode goes back to the driver's defaults.
  EXPECT_NE(working.get(), own->DefaultMode());
  EXPECT_EQ(DevModeBytes(working.get()), DevModeBytes(own->DefaultMode()));
  // A plain try instead of EXPECT_THROW, because the message with the printer's name is checked
  // too.
  try {
    OpenPrinterConfiguration("Broken", "", config);
    FAIL() << "a printer that cannot be opened gave a configuration";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(), "プリンタ「Broken」を開けません。"_sj);
  }
}

TEST(PrinterConfiguration, ValidatePassesOnlyMarkedFieldsTheDriverSupports) {
  Printers printers;
  IPtr<IqPrinterConfiguration> config;
  OpenPrinterConfiguration("Label", "", config);
  std::vector<uint8_t> mode = WorkingMode(config.get());
  // A view over the vector, not a copy: what is set through dm lands in mode, which is then loaded
  // into the configuration.
  DevModeA dm(mode);
  dm.SetShort(dmoPaperSize, DMPAPER_USER);
  dm.SetShort(dmoPaperWidth, 550);
  dm.SetShort(dmoPaperLength, 910);
  dm.SetShort(dmoOrientation, DMORIENT_LANDSCAPE);
  // Set last, so the mask holds exactly these three fields. The width of 550 stays in the
  // structure but is not marked.
  dm.SetFields(DM_PAPERSIZE | DM_PAPERLENGTH | DM_ORIENTATION);
  SetWorkingMode(config.get(), mode);
  // Both lists are kept alive until the comparison; were the first one released, a new list could
  // get the same address and look unchanged.
  IPtr<IqPrinterForm> before, after;
  CheckStatus(config->GetForms(before));
  CheckStatus(config->ValidateDeviceMode());
  std::vector<uint8_t> checked = WorkingMode(config.get());
  DevModeA c(checked);
  EXPECT_EQ(c.Short(dmoPaperSize), DMPAPER_USER);
  EXPECT_EQ(c.Short(dmoPaperLength), 910);
  // Sizes are in tenths of a millimetre: 2100 is the 210 mm width of the driver's default A4, kept
  // in place of the unmarked 550.
  EXPECT_EQ(c.Short(dmoPaperWidth), 2100) << "the unmarked width was not passed on";
  EXPECT_EQ(c.Short(dmoOrientation), DMORIENT_LANDSCAPE);
  CheckStatus(config->GetForms(after));
  EXPECT_NE(before.get(), after.get()) << "the forms were built again";
  IPtr<IqPrinterForm> cached;
  CheckStatus(config->GetForms(cached));
  // Validation renewed the forms; with no change in between, a second request returns the same
  // object.
  EXPECT_EQ(cached.get(), after.get());
  CheckStatus(config->ResetDeviceMode());
  // The view needs a vector that outlives it, so the fresh bytes are assigned to checked first.
  // Paper size 9 is A4, the driver's default.
  EXPECT_EQ(DevModeA(checked = WorkingMode(config.get())).Short(dmoPaperSize), 9);
}

TEST(PrinterConfiguration, AddFormAddsACustomSizeWhereThePrinterTakesThem) {
  Printers printers;
  IPtr<IqPrinterConfiguration> label, fixed;
  OpenPrinterConfiguration("Label", "", label);
  OpenPrinterConfiguration("Fixed", "", fixed);
  bool ok = false;
  // The name says A4 but the size is 1 mm larger each way, so finding 2110 x 2980 below shows that
  // the size comes from the argument and not from the name or the standard form.
  CheckStatus(label->AddForm("A4(210 x 297mm) custom", {2110, 2980}, ok));
  EXPECT_TRUE(ok);
  IPtr<IqPrinterForm> forms;
  CheckStatus(label->GetForms(forms));
  int32_t index = -1;
  CheckStatus(forms->IndexOfName("A4(210 x 297mm) custom", index));
  ASSERT_GE(index, 0);
  IPtr<IqFormInfo> form;
  CheckStatus(forms->GetForm(index, form));
  TPoint size;
  form->GetSize(size);
  EXPECT_EQ(size, (TPoint{2110, 2980}));
  CheckStatus(fixed->AddForm("55 x 91mm", {550, 910}, ok));
  // A printer without custom sizes is not an error: the status passes CheckStatus and the refusal
  // is in ok, which still held true from the call above.
  EXPECT_FALSE(ok);
}

TEST(PrinterConfiguration, PropertiesEditTheWorkingModeOnlyOnOk) {
  vn::test::EnsureApp();
  Printers printers;
  IPtr<IqPrinterConfiguration> config;
  OpenPrinterConfiguration("Label", "", config);
  const std::vector<uint8_t> before = WorkingMode(config.get());
  // Has to be called before ShowProperties, which does not return until the dialog closes. Both
  // answers first move the media type one entry down, so Escape has a real change to discard.
  auto answer = [](bool confirm) {
    vn::test::WhenModal([confirm] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog);
      auto* media = dialog->findChild<QComboBox*>("cmbMediaType");
      ASSERT_TRUE(media);
      media->setFocus();
      QTest::keyClick(media, Qt::Key_Down);
      QTest::keyClick(dialog, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
  };
  // Starts as true so that the cancelled dialog must write false.
  bool ok = true;
  answer(false);
  CheckStatus(config->ShowProperties(nullptr, ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(WorkingMode(config.get()), before);
  answer(true);
  CheckStatus(config->ShowProperties(nullptr, ok));
  EXPECT_TRUE(ok);
  std::vector<uint8_t> after = WorkingMode(config.get());
  // The media type is kept in the driver's own bytes of the mode, so it is decoded from there.
  // "Label" is one step down from the default, as the cancelled change did not stick.
  EXPECT_EQ(DecodeDriverOptions(DevModeA(after).DriverBytes()).at("MediaType"), "Label");
}

TEST(PrinterConfiguration, ApplyMakesItTheApplicationsPrinterAndBackAgain) {
  Printers printers;
  IPtr<IqPrinterConfiguration> config;
  OpenPrinterConfiguration("Label", "", config);
  std::vector<uint8_t> mode = WorkingMode(config.get());
  DevModeA(mode).SetShort(dmoOrientation, DMORIENT_LANDSCAPE);
  SetWorkingMode(config.get(), mode);
  CheckStatus(config->ApplyToPrinter());
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "Label");
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  IPtr<IqPrinterConfiguration> current;
  GetPrinterConfiguration(current);
  AnsiString name;
  current->GetDeviceName(name);
  EXPECT_EQ(name, "Label");
  // The bytes are compared whole, so the landscape setting and the driver's part must both survive
  // the way through the application printer.
  EXPECT_EQ(WorkingMode(current.get()), mode) << "a copy of the printer's mode";
}

TEST(PrinterUtilities, NamesDriversAndListingOfPrinters) {
  Printers printers;
  EXPECT_TRUE(CanOpenPrinter("Label"));
  EXPECT_FALSE(CanOpenPrinter("Broken"));
  EXPECT_TRUE(IsPrinterListed("Label"));
  EXPECT_FALSE(IsPrinterListed("label")) << "the comparison is exact";
  EXPECT_EQ(GetListedPrinterName(2), "Epson");
  EXPECT_EQ(GetDefaultPrinterName(), "Fixed");
  TStringList usable;
  GetUsablePrinterNames(&usable);
  // Follows the list's order without "Broken", with a line break after the last name too.
  EXPECT_EQ(usable.Text(), "Label\r\nFixed\r\nEpson\r\n");
  EXPECT_EQ(GetPrinterDriverName("Label"), "Valdernest Label Printer");
  EXPECT_EQ(GetPrinterPortName("Label"), "FILE:");
  EXPECT_TRUE(IsEpsonPrinter("Epson"));
  EXPECT_FALSE(IsEpsonPrinter("Label"));
  EXPECT_THROW(GetPrinterDriverName("Broken"), EOSError);
  SelectPrinterByName("Epson");
  EXPECT_EQ(Printer()->PrinterIndex(), 2);
  // An unknown name is ignored: the selection stays at index 2 and nothing is thrown.
  SelectPrinterByName("Nowhere");
  EXPECT_EQ(Printer()->PrinterIndex(), 2);
}

TEST(PrinterUtilities, AUsablePrinterIsTheDefaultOrTheFirstThatOpens) {
  Printers printers;
  EXPECT_TRUE(SelectUsablePrinter());
  // Index 1 is "Fixed", the default, although "Label" comes first and opens as well.
  EXPECT_EQ(Printer()->PrinterIndex(), 1);
  // A default that is listed but cannot be opened gives the first that can.
  printers.Source->Default = "Broken";
  printers.Source->Order = {"Broken", "Epson", "Label"};
  // Drops the application's printer object, so the next one reads the changed list and default.
  SetPrinter(nullptr);
  EXPECT_TRUE(SelectUsablePrinter());
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "Epson");
  // None usable: False, and the current printer stays.
  printers.Source->Drivers["Epson"] = nullptr;
  // "Fixed" could still be opened, but it is no longer in Order, so no listed printer is left to
  // choose.
  printers.Source->Drivers["Label"] = nullptr;
  EXPECT_FALSE(SelectUsablePrinter());
  EXPECT_FALSE(TrySelectUsablePrinter());
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "Epson");
  // Any error is a plain False.
  struct Failing : vn::printing::PrinterSource {
    // Both questions throw, so it does not matter whether the default or the list is asked for
    // first.
    std::vector<AnsiString> Names() override { throw Exception("no printers"); }
    AnsiString DefaultName() override { throw Exception("no printers"); }
    std::shared_ptr<vn::printing::PrinterDriver> Open(const AnsiString&) override { return nullptr; }
  };
  // Takes the place of the outer source and is destroyed before it, so the two scopes unwind in
  // reverse order.
  vn::test::ScopedPrinters failing(std::make_unique<Failing>());
  EXPECT_FALSE(TrySelectUsablePrinter());
}

TEST(PrinterUtilities, RefreshKeepsAPrinterThatIsStillThere) {
  Printers printers;
  Printer()->SetPrinter("Label", "", "", {});
  // Changes the mode from the driver's default; otherwise the orientation check below could not
  // tell a mode that was carried over from a new one.
  Printer()->SetOrientation(poLandscape);
  TPrinter* before = Printer();
  // False means that the selection did not change, even though the printer object was replaced.
  EXPECT_FALSE(RefreshPrinterSelection());
  EXPECT_NE(Printer(), before) << "a new printer object read the list";
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "Label");
  EXPECT_EQ(Printer()->Orientation(), poLandscape) << "with its device mode";
  // Gone from the list: another printer is chosen and the handler told.
  printers.Source->Order = {"Fixed", "Epson"};
  int told = 0;
  auto old = SetPrinterSelectionChangedHandler([&] { ++told; });
  RefreshPrinterSelectionNow();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "Fixed");
  // During a job the printer object stays.
  Printer()->BeginDoc();
  TPrinter* printing = Printer();
  EXPECT_FALSE(RefreshPrinterSelection());
  EXPECT_EQ(Printer(), printing);
  Printer()->Abort();
  // The handler refers to the local told, so the former one must be back before the test returns.
  SetPrinterSelectionChangedHandler(old);
}

// Asks SystemGetDeviceCaps, because GetDeviceCaps leads back here while the replacement is active.
// Other contexts and other indexes keep their real values.
int Corrected(HDC dc, int index) {
  const int r = SystemGetDeviceCaps(dc, index);
  return dc == Printer()->Handle() && index == PHYSICALOFFSETX ? -71 : r;
}

TEST(PrinterUtilities, ThePrintableRectScalesEachAxisByItsResolution) {
  Printers printers;
  InitializePrintingModule();
  EXPECT_TRUE(HasDefaultPrinter()) << "it selects the default printer with its driver's defaults";
  std::vector<uint8_t> mode =
      vn::test::FilePrinterDriver("Label", PpdFile::FromText(vn::test::LabelPrinterPpd()), printers.Job)
          .DefaultDevMode();
  // Two different resolutions, so a rectangle scaled by one value for both axes would fail: the
  // print quality gives the horizontal 600, YResolution the vertical 1200.
  DevModeA dm(mode);
  dm.SetShort(dmoPrintQuality, 600);
  dm.SetShort(dmoYResolution, 1200);
  Printer()->SetPrinter("Label", "", "", mode);
  // Offsets 100 x 400 and printable 4761 x 13332 device pixels at 600 x 1200 dpi.
  TRect r;
  GetPrintableRect(254, r);
  // Edges are offset plus extent, scaled to 254 per inch and rounded once: left 100 * 254 / 600 =
  // 42.3, top 400 * 254 / 1200 = 84.7, right 4861 * 254 / 600 = 2057.8, bottom 13732 * 254 / 1200
  // = 2906.6. Rounding offset and width apart would give 42 + 2015 = 2057 on the right.
  EXPECT_EQ(r, Rect(42, 85, 2058, 2907));
  TRect viaBase;
  EXPECT_TRUE(PrinterPrintableRect(254, viaBase));
  EXPECT_EQ(viaBase, r);
  // A correction of the capabilities reaches the printer's own context, during a job too.
  {
    // The replacement lasts as long as this object: leaving the block releases it, and the last
    // check reads the driver's 100 again.
    IPtr<IQVAPIReplacer> replacer;
    ReplaceAPI(&GetDeviceCapsImport(), reinterpret_cast<void*>(&Corrected), replacer);
    EXPECT_EQ(GetDeviceCaps(Printer()->Handle(), PHYSICALOFFSETX), -71);
    GetPrintableRect(254, r);
    // -71 * 254 / 600 = -30.06, so a negative offset passes through the scaling without being cut
    // to 0.
    EXPECT_EQ(r.Left, -30);
    Printer()->BeginDoc();
    // Corrected compares with Printer()->Handle(), so this holds only if the canvas draws on that
    // same context during a job.
    EXPECT_EQ(GetDeviceCaps(Printer()->Canvas()->Handle(), PHYSICALOFFSETX), -71);
    Printer()->Abort();
  }
  EXPECT_EQ(GetDeviceCaps(Printer()->Handle(), PHYSICALOFFSETX), 100);
}

}  // namespace
