// The makers' extensions over the drivers installed with the system: from
// the private server's list of models, an Epson ESC/P-R printer with disc
// media and a Gutenprint Canon printer with a disc medium; the shipped media
// rules applied to them, and the options their jobs carry.
#include <gtest/gtest.h>

#include <cups/cups.h>
// The server's PPD of a model is fetched the one way the library offers.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <fstream>
#include <sstream>

#include "platform/printing/printer.h"
#include "printing/paper_print_setting.h"
#include "printing/printer_configuration.h"
#include "printing/printer_fixtures.h"
#include "printing/printer_setting_borderless.h"
#include "printing/printer_setting_drivers.h"
#include "printing/private_cupsd.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The PPD the server makes of a model.
std::string ModelPpd(const std::string& model) {
  const char* file = cupsGetServerPPD(CUPS_HTTP_DEFAULT, model.c_str());
  if (!file) return {};
  std::string text = ReadText(file);
  std::remove(file);
  return text;
}

// The first model of the server's list whose description has the mark and
// whose PPD has every one of the lines.
std::string FindModel(const std::string& mark, const std::vector<std::string>& lines, std::string& ppd) {
  std::istringstream list(vn::test::RunOutput("lpinfo -m 2>/dev/null"));
  for (std::string line; std::getline(list, line);) {
    if (line.find(mark) == std::string::npos) continue;
    const std::string model = line.substr(0, line.find(' '));
    ppd = ModelPpd(model);
    if (std::all_of(lines.begin(), lines.end(),
                    [&](const std::string& l) { return ppd.find(l) != std::string::npos; }))
      return model;
  }
  return {};
}

class DriverPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Cupsd.Running()) GTEST_SKIP() << "no private cupsd could be started: " << Cupsd.Reason();
    Scope = std::make_unique<vn::test::ScopedPrinters>(vn::printing::CreateSystemPrinterSource());
    TStringList lines;
    lines.SetText(vn::Utf8ToSjis(ReadText(VN_SOURCE_DIR "/data/papers/printer_setting.ini")));
    ASSERT_GT(lines.Count(), 10);
    CreatePaperPrintSetting(lines, 0, Setting);
  }

  // The paper applied to the queue, made the printer, and one page printed: the job's options.
  std::map<std::string, std::string> PrintWith(const std::string& queue, const AnsiString& paper, bool fullPaint) {
    IPtr<IqPrinterConfiguration> config;
    OpenPrinterConfiguration(queue, "", config);
    TPrintSettingData data;
    data.Width = 2100;
    data.Height = 2970;
    data.PaperName = paper;
    data.FullPaint = fullPaint;
    EXPECT_EQ(Setting->Apply(config.get(), data), S_OK);
    EXPECT_EQ(config->ApplyToPrinter(), S_OK);
    {
      vn::printing::TJobAdjusters adjusters;
      Printer()->BeginDoc();
      Printer()->Canvas()->FillRect(Rect(0, 0, 100, 100));
      Printer()->EndDoc();
    }
    const int job = Cupsd.LastJob(queue);
    EXPECT_GT(job, 0);
    return Cupsd.JobAttributes(job);
  }

  vn::test::PrivateCupsd Cupsd;
  std::unique_ptr<vn::test::ScopedPrinters> Scope;
  IPtr<IqPaperPrintSetting> Setting;
};

TEST_F(DriverPrinting, AnEscprPrinterGetsTheDiscMediaAndTheBorderlessPage) {
  std::string ppd;
  const std::string model =
      FindModel("(ESC/P-R)", {"*MediaType CDDVD_HIGH/", "*PageSize TA4/", "*MediaType PLAIN_NORMAL/"}, ppd);
  ASSERT_FALSE(model.empty())
      << "no ESC/P-R model with disc media and borderless A4 (is printer-driver-escpr installed?)";
  std::string error;
  ASSERT_TRUE(Cupsd.AddQueue("vn_epson", ppd, error)) << error;
  RegisterEdgeToEdgeAdjusters();

  // The disc media go with the disc tray's page, the borderless A4.
  auto disc = PrintWith("vn_epson", "CD/DVDラベル 2面 フチなし"_sj, true);
  EXPECT_EQ(disc["MediaType"].rfind("CDDVD", 0), 0u) << model << ": " << disc["MediaType"];
  EXPECT_EQ(disc["MediaType"].substr(disc["MediaType"].size() - 5), "_HIGH") << "the finest quality";
  EXPECT_EQ(disc["PageSize"], "TA4");
  auto sheet = PrintWith("vn_epson", "CD/DVDラベル 2面 標準"_sj, false);
  EXPECT_EQ(sheet["PageSize"], "A4");
  EXPECT_EQ(sheet["MediaType"].rfind("CDDVD", 0), std::string::npos) << "no disc media on a sheet: the next rule";
  EXPECT_NE(sheet["MediaType"], "PLAIN_NORMAL") << "a rule, not the driver's default";

  auto card = PrintWith("vn_epson", "名刺 10面 フチなし"_sj, true);
  EXPECT_EQ(card["PageSize"], "TA4") << "the borderless source is the borderless page";
  EXPECT_TRUE(card["MediaType"] == "MMEISHI_HIGH" || card["MediaType"] == "PMMATT_HIGH" ||
              card["MediaType"] == "SFINE_HIGH")
      << card["MediaType"];

  // The printer setting page's view of the same printer.
  IPtr<IqPrinterConfiguration> config;
  GetPrinterConfiguration(config);
  IPtr<IqEpsonEPDI> epson;
  CreateEPDI(config.get(), epson);
  bool open = false, borderless = false;
  epson->IsOpen(open);
  ASSERT_TRUE(open);
  epson->IsBorderlessSource(borderless);
  EXPECT_TRUE(borderless);
  AnsiString name;
  epson->GetMediaName(283, name);
  EXPECT_EQ(name.rfind("CD", 0), 0u) << name;
  epson->SetBorderless(false);
  int16_t source = 0;
  epson->GetPaperSource(source);
  EXPECT_EQ(source, 7);
  EXPECT_EQ(vn::printing::OpenPrinter("vn_epson")
                ->Choices(DevModeBytes([&] {
                  IPtr<IqDeviceMode> m;
                  config->GetDeviceMode(m);
                  return m;
                }()
                                           .get()))["PageSize"],
            "A4");
}

TEST_F(DriverPrinting, AGutenprintCanonGetsTheDiscTrayQualityAndBorderless) {
  std::string ppd;
  const std::string model =
      FindModel("Canon",
                {"*MediaType DiscCompat/", "*InputSlot CD/", "*StpFullBleed True/", "*StpQuality Standard/"}, ppd);
  ASSERT_FALSE(model.empty())
      << "no Gutenprint Canon model with a disc medium (is printer-driver-gutenprint installed?)";
  std::string error;
  ASSERT_TRUE(Cupsd.AddQueue("vn_canon", ppd, error)) << error;
  RegisterEdgeToEdgeAdjusters();

  auto disc = PrintWith("vn_canon", "CD/DVDラベル 2面 標準"_sj, false);
  EXPECT_EQ(disc["MediaType"], "DiscCompat") << model;
  EXPECT_EQ(disc["InputSlot"], "CD");
  EXPECT_EQ(disc["StpQuality"], "Standard") << "fine is not offered: standard is the next";
  EXPECT_EQ(disc["StpFullBleed"], "false");
  EXPECT_EQ(disc["PageSize"], "A4");

  auto card = PrintWith("vn_canon", "名刺 10面 フチなし"_sj, true);
  EXPECT_EQ(card["MediaType"], "PhotopaperMatte");
  EXPECT_NE(card["InputSlot"], "CD") << "paper never comes from the disc tray";
  EXPECT_EQ(card["StpFullBleed"], "true");
  EXPECT_EQ(card["PageSize"], "A4");
}

}  // namespace
