// The printer's paper as the print dialog names it, and the form names as
// the printer dialogs list them.
#include <gtest/gtest.h>

#include "paper/paper_info.h"
#include "platform/printing/devmode.h"
#include "printing/printer_fixtures.h"
#include "printing/printer_util.h"
#include "printing/status.h"

using namespace vn::printing;

namespace {

// Installs a printer source with one label printer and opens its configuration. Members are
// destroyed in reverse order, so Config is released while the scoped printers are still in place.
struct LabelConfig {
  std::unique_ptr<vn::test::ScopedPrinters> Scope;
  IPtr<IqPrinterConfiguration> Config;
  // The source must be installed before the configuration is opened, as the printer is looked up
  // by the name Label.
  LabelConfig() {
    auto source = std::make_unique<vn::test::FakePrinterSource>();
    source->Add("Label",
                std::make_shared<vn::test::FilePrinterDriver>("Label",
                                                              PpdFile::FromText(vn::test::LabelPrinterPpd()),
                                                              std::make_shared<vn::test::FileJob>()));
    Scope = std::make_unique<vn::test::ScopedPrinters>(std::move(source));
    OpenPrinterConfiguration("Label", "", Config);
  }
  // The working mode on paper code, with a custom size for code 256.
  void Use(int code, TPoint custom = {}) {
    IPtr<IqDeviceMode> mode;
    CheckStatus(Config->GetDeviceMode(mode));
    std::vector<uint8_t> bytes = DevModeBytes(mode.get());
    // The record works directly on bytes: what is set through dm is in the vector that
    // LoadDevModeBytes writes back below.
    DevModeA dm(bytes);
    dm.SetShort(dmoPaperSize, int16_t(code));
    // Sizes are in tenths of a millimetre, so 550 by 910 is a card of 55 x 91 mm.
    dm.SetShort(dmoPaperWidth, int16_t(custom.X));
    dm.SetShort(dmoPaperLength, int16_t(custom.Y));
    dm.AddFields(DM_PAPERWIDTH | DM_PAPERLENGTH);
    LoadDevModeBytes(mode.get(), bytes);
    // The form list is dropped after the mode has changed, so that the next query sees the new
    // paper code and custom size.
    CheckStatus(Config->ClearForms());
  }
};

AnsiString SizeName(LabelConfig& c, int width, int height, bool landscape = false) {
  TMatrixPaperInfo paper;
  paper.SetWidth(width);
  paper.SetHeight(height);
  paper.SetLandscape(landscape);
  // Starts with a text no paper has, so an empty result shows that the function cleared the name
  // and did not merely leave it alone.
  AnsiString name = "unchanged";
  GetPrintPaperSizeName(c.Config.get(), paper, name);
  return name;
}

TEST(PaperSizeName, TheFormsNameOrTheSizeWhereTheyDiffer) {
  LabelConfig c;
  c.Use(9);
  EXPECT_EQ(SizeName(c, 2100, 2970), "A4");
  // Both sides are 10 units, or 1 mm, larger than A4. The width of 2140 below is 4 mm off, so
  // there the size is spelled out.
  EXPECT_EQ(SizeName(c, 2110, 2980), "A4") << "within 2 mm";
  EXPECT_EQ(SizeName(c, 2100, 2970, true), "A4") << "a turned paper prints on the same form";
  EXPECT_EQ(SizeName(c, 2140, 2970), "214 x 297mm") << "the document paper's size";
  c.Use(DMPAPER_USER, {550, 910});
  EXPECT_EQ(SizeName(c, 550, 910), "55 x 91mm");
  EXPECT_EQ(SizeName(c, 555, 912), "55 x 91mm") << "the form's own size";
  c.Use(8);  // A3: no form of the printer has this code
  EXPECT_EQ(SizeName(c, 2970, 4200), "");
}

TEST(PaperFormNames, OneLinePerFormAndTheUserSizeWithItsSize) {
  LabelConfig c;
  // The custom size has to be in the mode before the forms are fetched, because the last name
  // shows it.
  c.Use(DMPAPER_USER, {550, 910});
  IPtr<IqPrinterForm> forms;
  CheckStatus(c.Config->GetForms(forms));
  TStringList names;
  GetPaperFormNames(forms.get(), &names);
  ASSERT_EQ(names.Count(), 5);
  EXPECT_EQ(names.Strings(0), "A4");
  EXPECT_EQ(names.Strings(4), "ユーザー定義(55 x 91mm)"_sj);
}

}  // namespace
