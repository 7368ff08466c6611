// Printer forms: the searches by name, exact and near size (2 mm) and code,
// the name text, and the list a printer's driver gives.
#include <gtest/gtest.h>

#include "printing/printer_fixtures.h"
#include "printing/printer_form.h"
#include "printing/status.h"

namespace {

// Sizes are in tenths of a millimetre, so {2100, 2970} is 210 x 297 mm. A form's place in the list
// is the index that the searches answer.
IPtr<TPrinterForm> Forms(std::initializer_list<std::tuple<const char*, TPoint, int>> list) {
  IPtr<TPrinterForm> forms(new TPrinterForm);
  for (auto& [name, size, id] : list) forms->Add(name, size, id);
  return forms;
}

// The index starts at -2, not the -1 that stands for no match, so a search that returned S_OK
// without writing its result could not pass for one that found nothing.
int Near(IqPrinterForm* forms, TPoint size) {
  int32_t index = -2;
  EXPECT_EQ(forms->IndexOfNearSize(size, index), S_OK);
  return index;
}

TEST(PrinterForm, SearchesFindTheFirstMatchingForm) {
  auto forms = Forms({{"A4", {2100, 2970}, 9}, {"Letter", {2159, 2794}, 1}, {"User", {550, 910}, 256}});
  struct Case {
    TPoint size;
    int index;
  };
  // The tolerance of 20 tenths counts for each side and includes its limit: 2120 x 2950 is off by
  // 20 both ways and matches A4, while 2121 x 2970 and 2100 x 2991 each miss by one tenth.
  for (const Case& c :
       {Case{{2110, 2960}, 0}, Case{{2100, 2970}, 0}, Case{{2130, 2970}, -1}, Case{{2120, 2950}, 0},
        Case{{2121, 2970}, -1}, Case{{2100, 2991}, -1}, Case{{2159, 2794}, 1}})
    EXPECT_EQ(Near(forms.get(), c.size), c.index) << c.size.X << " x " << c.size.Y;
  int32_t index = -2;
  EXPECT_EQ(forms->IndexOfSize({2110, 2960}, index), S_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(forms->IndexOfName("a4", index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(forms->IndexOfName("A5", index), S_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(forms->IndexOfID(256, index), S_OK);
  EXPECT_EQ(index, 2);
  AnsiString names;
  EXPECT_EQ(forms->GetNames(names), S_OK);
  EXPECT_EQ(names, "A4\r\nLetter\r\nUser\r\n");
  IPtr<IqFormInfo> form;
  EXPECT_EQ(forms->GetForm(1, form), S_OK);
  int32_t id = 0;
  form->GetID(id);
  EXPECT_EQ(id, 1);
  // Three forms have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_TRUE(FAILED(forms->GetForm(3, form)));
}

// "Near" is 10 tenths too wide, within the tolerance, so a search that stopped at the first near
// form would answer 0.
TEST(PrinterForm, AnExactSizeLaterBeatsANearOneEarlier) {
  auto forms = Forms({{"Near", {2110, 2970}, 300}, {"A4", {2100, 2970}, 9}});
  EXPECT_EQ(Near(forms.get(), {2100, 2970}), 1);
  auto empty = Forms({});
  EXPECT_EQ(Near(empty.get(), {2100, 2970}), -1);
  AnsiString names = "x";
  EXPECT_EQ(empty->GetNames(names), S_OK);
  EXPECT_EQ(names, "");
}

TEST(PrinterForm, APrinterListsItsDriversFormsAndAnUnknownOneNone) {
  const auto dir = vn::test::TestFolder("vn-forms");
  auto source = std::make_unique<vn::test::FakePrinterSource>();
  source->Add("FormsLabel", std::make_shared<vn::test::FilePrinterDriver>(
                                "FormsLabel", vn::printing::PpdFile::FromText(vn::test::LabelPrinterPpd()),
                                std::make_shared<vn::test::FileJob>()));
  vn::test::ScopedPrinters scope(std::move(source));
  IPtr<IqPrinterForm> forms;
  CreatePrinterForm("FormsLabel", "", nullptr, forms);
  AnsiString names;
  vn::printing::CheckStatus(forms->GetNames(names));
  // The names are the PPD's texts after the slash, hence "US Letter" for the keyword Letter. The
  // user-defined size comes last.
  EXPECT_EQ(names, "A4\r\nUS Letter\r\nPostcard\r\nCard 60x90\r\n"_sj + "ユーザー定義サイズ\r\n"_sj);
  CreatePrinterForm("Nowhere", "", nullptr, forms);
  vn::printing::CheckStatus(forms->GetNames(names));
  EXPECT_EQ(names, "");
}

}  // namespace
