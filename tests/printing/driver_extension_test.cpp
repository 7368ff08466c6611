// The makers' extensions over driver functions of the tests' own, and the
// borderless adjusters: their corrections, the printer context alone, and
// the release in reverse order.
#include <gtest/gtest.h>

#include "platform/devices/borderless.h"
#include "platform/gdi/device_caps_import.h"
#include "platform/printing/printer.h"
#include "platform/rtl/numerics.h"
#include "printing/driver_fakes.h"
#include "printing/printer_fixtures.h"
#include "printing/printer_setting_borderless.h"
#include "printing/printer_setting_drivers.h"

using namespace vn::printing;
using vn::test::FakeConfiguration;

namespace {

const std::vector<FakeConfiguration::Form> kA4{{"A4", {2100, 2970}, 9}};

// Writes the paper source into the configuration's mode before opening, since the mode is where
// the extension takes its current source from.
IPtr<IqEpsonEPDI> Epson(FakeConfiguration* config, int source) {
  std::vector<uint8_t> bytes = DevModeBytes(config->Mode.get());
  DevModeA(bytes).SetShort(dmoDefaultSource, int16_t(source));
  LoadDevModeBytes(config->Mode.get(), bytes);
  IPtr<IqEpsonEPDI> e;
  CreateEPDI(config, e);
  return e;
}

TEST(EpsonExtension, MediaNamesQualityProbeAndBorderlessSources) {
  EXPECT_EQ(EpsonBuiltInMediaName(283), "CD-R ﾚｰﾍﾞﾙ"_sj);
  EXPECT_EQ(EpsonBuiltInMediaName(999), "不明な用紙種類(999)"_sj);

  auto state = std::make_shared<vn::test::FakeEpsonState>();
  state->Sources = {4, 7, 256, 257, 259, 270, 15};
  // The driver offers quality levels up to 5 but takes just 1, 2 and 3 with medium 283.
  state->QualityMax = 5;
  state->Accepted[283] = {1, 2, 3};
  vn::test::ScopedDriverFakes fakes(nullptr, state);
  IPtr<FakeConfiguration> config(new FakeConfiguration(kA4));
  {
    IPtr<IqEpsonEPDI> e = Epson(config.get(), 7);
    AnsiString name;
    e->GetMediaName(283, name);
    EXPECT_EQ(name, "CD-R ﾚｰﾍﾞﾙ"_sj) << "the driver has no name for it";
    ASSERT_EQ(e->SetRecommendedSetting({1, 1, 283, 2}), S_OK);
    // The settings go into the mode first, so the snapshot that follows differs later only if the
    // probe has changed something.
    ASSERT_EQ(e->UpdateDevMode(), S_OK);
    const std::vector<uint8_t> before = DevModeBytes(config->Mode.get());
    int levels = 0;
    ASSERT_EQ(e->GetQualityLevels(levels), S_OK);
    EXPECT_EQ(levels, 3) << "offered 5, taken up to 3 for the disc media";
    EXPECT_EQ(DevModeBytes(config->Mode.get()), before) << "the probe leaves the mode as it was";
  }
  struct Case {
    int From, To, Flags;
  };
  // 7, 256 and 4 move to their borderless partners 259, 257 and 270; the step to 257 also sets
  // flag 4. 15 has no partner: the call succeeds and the source stays.
  for (const Case& c : {Case{7, 259, 0}, Case{256, 257, 4}, Case{4, 270, 0}, Case{15, 15, 0}}) {
    // The state is shared by the cases, so the flag of one must not show in the next.
    state->Flags205 = 0;
    IPtr<IqEpsonEPDI> e = Epson(config.get(), c.From);
    ASSERT_EQ(e->SetBorderless(true), S_OK) << c.From;
    EXPECT_EQ(config->Record().Short(dmoDefaultSource), c.To) << c.From;
    EXPECT_EQ(state->Flags205, c.Flags) << c.From;
    bool borderless = false;
    IPtr<IqEpsonEPDI> again = Epson(config.get(), c.To);
    again->IsBorderlessSource(borderless);
    EXPECT_EQ(borderless, c.To != 15) << c.From;
  }
}

TEST(EpsonExtension, AConfigurationWithoutAPortOpensOnTheSpoolersPort) {
  auto state = std::make_shared<vn::test::FakeEpsonState>();
  vn::test::ScopedDriverFakes fakes(nullptr, state);
  // The configuration is given this driver's address; declared first, the driver outlives it.
  vn::test::FilePrinterDriver driver("Fake", PpdFile::FromText(vn::test::LabelPrinterPpd()),
                                     std::make_shared<vn::test::FileJob>());
  IPtr<FakeConfiguration> config(new FakeConfiguration(kA4, true, &driver));
  config->Port = "";
  IPtr<IqEpsonEPDI> e = Epson(config.get(), 7);
  bool open = false;
  e->IsOpen(open);
  EXPECT_TRUE(open);
  EXPECT_EQ(state->OpenPorts, (std::vector<AnsiString>{"", "FILE:"}));
}

TEST(EpsonExtension, APrinterWithoutTheLibraryIsNotOpen) {
  vn::test::ScopedDriverFakes fakes(nullptr, nullptr);
  IPtr<FakeConfiguration> config(new FakeConfiguration(kA4));
  IPtr<IqEpsonEPDI> e = Epson(config.get(), 7);
  // The starting values differ from the expected ones, so a call that wrote nothing would fail the
  // test.
  bool open = true;
  int level = 0;
  e->IsOpen(open);
  e->GetCommandLevel(70, level);
  EXPECT_FALSE(open);
  EXPECT_EQ(level, -1);
  std::vector<int> range{1};
  EXPECT_EQ(e->GetMediaRange(range), S_OK);
  EXPECT_TRUE(range.empty());
  EXPECT_NE(e->SetRecommendedSetting({1, 1, 1, 2}), S_OK);
}

// A Canon driver with three settings: 4 for media, 5 for quality and 21 for borderless. Values
// lists what each accepts and Current what is set; the three resolutions go with the three values
// of 5.
std::shared_ptr<vn::test::FakeCanonState> Canon() {
  auto s = std::make_shared<vn::test::FakeCanonState>();
  s->Values = {{4, {1, 2}}, {5, {1, 2, 9}}, {21, {0, 1}}};
  s->QualityDpi = {600, 300, 150};
  s->Current = {{4, 1}, {5, 2}, {21, 1}};
  s->Margins = {10, 20, 300, 400};
  return s;
}

TEST(CanonExtension, ProbeValuesNamesResolutionAndMargins) {
  IPtr<FakeConfiguration> config(new FakeConfiguration(kA4));
  auto state = Canon();
  {
    state->Version = 0x00020000;
    vn::test::ScopedDriverFakes fakes(state, nullptr);
    IPtr<IqCanonExtDDI> ext;
    CreateCanonExtDDI(config.get(), ext);
    bool available = true;
    ext->IsAvailable(available);
    EXPECT_FALSE(available) << "version 2 is not the extension we know";
    int result = 0;
    ext->Call(2, 4, nullptr, 0, result);
    // Call still gets through although the extension is reported as unavailable: result moves from
    // 0 to 1.
    EXPECT_EQ(result, 1);
  }
  state->Version = 0x00010000;
  vn::test::ScopedDriverFakes fakes(state, nullptr);
  IPtr<IqCanonExtDDI> ext;
  CreateCanonExtDDI(config.get(), ext);
  int dpi = 0;
  ext->GetResolution(dpi);
  // The current quality is 2, the second listed, so the second resolution applies.
  EXPECT_EQ(dpi, 300);
  TRect margins;
  ext->GetMargins(margins);
  // The driver's four numbers are left, top, width and height: 10 + 300 is 310 and 20 + 400 is
  // 420.
  EXPECT_EQ(margins, Rect(10, 20, 310, 420));
  AnsiString names;
  ext->GetQualityNames(names);
  EXPECT_EQ(names, "きれい\r\n標準\r\nカスタム\r\n"_sj);
  WideString media;
  ext->GetNames(4, media);
  EXPECT_EQ(media, u"V1\r\nV2\r\n");
  bool ok = true;
  ext->SetValue(5, 3, true, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(state->Sets.empty()) << "a value not listed never reaches the driver";
  // Indexes count from 0: index 1 of setting 4 is the value 2, and reading it back gives index 1.
  ext->SetValueByIndex(4, 1, ok);
  EXPECT_TRUE(ok);
  int index = -1;
  ext->IndexOfValue(4, index);
  EXPECT_EQ(index, 1);
}

TEST(BorderlessAdjusters, TheCorrectionsOfBothMakers) {
  using vn::devices::CanonBorderlessCaps;
  const auto portrait = CanonBorderlessCaps({-300, -300, 21300, 30000}, 2100, 2970, 600, 600, false);
  // Margins are in hundredths of a millimetre, paper sizes in tenths. 3 mm over the edge is -300 *
  // 600 / 2540 = -70.87, rounded to -71; 2100 * 600 / 254 gives 4961 pixels.
  EXPECT_EQ(portrait.OffsetX, -71);
  EXPECT_EQ(portrait.OffsetY, -71);
  EXPECT_EQ(portrait.Resolution, 600);
  EXPECT_EQ(portrait.PhysicalWidth, 4961);
  const auto landscape = CanonBorderlessCaps({-300, -300, 21300, 30000}, 2100, 2970, 600, 600, true);
  EXPECT_EQ(landscape.OffsetX, -71) << "the top overhang";
  // The right edge lies at 21300 and the paper ends at 21000, which makes 300 or 3 mm.
  EXPECT_EQ(landscape.OffsetY, -71) << "the right overhang of 3 mm";
  // 40 tenths are the surplus of both sides together, so each gets half: -40 * 720 / 508 = -56.69,
  // cut towards zero to -56.
  EXPECT_EQ(vn::devices::EpsonBorderlessOffsets({40, 40}, 720), (TPoint{-56, -56}));
  EXPECT_EQ(vn::devices::EpsonBorderlessOffsets({0, 0}, 720), (TPoint{0, 0}));
}

// The application's printer is a label printer whose second bin is the roll's borderless source 257.
class AdjusterPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    auto source = std::make_unique<vn::test::FakePrinterSource>();
    Job->Path = (std::filesystem::temp_directory_path() / "vn-adjuster-job.pdf").string();
    source->Add("Label", std::make_shared<vn::test::FilePrinterDriver>(
                             "Label", PpdFile::FromText(vn::test::LabelPrinterPpd()), Job));
    Scope = std::make_unique<vn::test::ScopedPrinters>(std::move(source));
    std::vector<uint8_t> mode;
    Printer()->SetPrinter("Label", "", "", mode);
    AnsiString d, dr, p;
    // The empty mode given above comes back filled in, which gives a complete record to edit
    // before it is set again.
    Printer()->GetPrinter(d, dr, p, mode);
    DevModeA dm(mode);
    // A field counts in a device mode when its bit is set, so the source needs the flag as well as
    // the value.
    dm.AddFields(DM_DEFAULTSOURCE);
    dm.SetShort(dmoDefaultSource, 257);
    Printer()->SetPrinter("Label", "", "", mode);
  }
  std::shared_ptr<vn::test::FileJob> Job = std::make_shared<vn::test::FileJob>();
  std::unique_ptr<vn::test::ScopedPrinters> Scope;
};

TEST_F(AdjusterPrinting, OnlyThePrinterContextIsCorrectedUntilRelease) {
  const HDC printer = Printer()->Handle();
  const HDC screen = GetDC(nullptr);
  // Read before anything is installed; these are the values that must be back at the end.
  const int offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX), dpi = GetDeviceCaps(printer, LOGPIXELSX);
  const int screenDpi = GetDeviceCaps(screen, LOGPIXELSX), screenOffset = GetDeviceCaps(screen, PHYSICALOFFSETX);
  auto canon = Canon();
  canon->Margins = {-300, -300, 21600, 30300};
  canon->QualityDpi = {1200, 600, 300};
  auto epson = std::make_shared<vn::test::FakeEpsonState>();
  epson->Sources = {7, 256, 257};
  epson->PaperSize = {2140, 3010};
  {
    vn::test::ScopedDriverFakes fakes(canon, nullptr);
    IPtr<IUnknown> none;
    canon->Current[21] = 0;
    CreateCanonEdgeToEdgeAdjuster(none);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), offsetX) << "not borderless: nothing installed";
  }
  vn::test::ScopedDriverFakes fakes(canon, epson);
  canon->Current[21] = 1;
  IPtr<IUnknown> c, e;
  CreateCanonEdgeToEdgeAdjuster(c);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 600) << "the standard quality's resolution";
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), MulDiv(-300, dpi, 2540));
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), MulDiv(2100, 600, 254));
  CreateEpsonEdgeToEdgeAdjuster(e);
  // Integer division cuts towards zero here, unlike MulDiv, which rounds.
  const int epsonOffset = (-40 * dpi) / 508;
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), epsonOffset) << "the later adjuster answers first";
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600) << "what it does not correct comes from the earlier";
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), screenDpi);
  EXPECT_EQ(GetDeviceCaps(screen, PHYSICALOFFSETX), screenOffset);
  // Released in reverse order, the adjuster installed last first, so each hands back to the state
  // it found.
  e = nullptr;
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), MulDiv(-300, dpi, 2540));
  c = nullptr;
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), offsetX);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), dpi);
  // With both released the import points at the system function again, not at a hook that happens
  // to give the same numbers.
  EXPECT_EQ(GetDeviceCapsImport().Target(), GetDeviceCapsImport().SystemProc());
  ReleaseDC(nullptr, screen);
}

}  // namespace
