// The printing layer's printer model: device-mode records, PPDs read with
// libcups, and a driver's forms, bins, default mode, merge and page setup.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/printing/devmode.h"
#include "platform/printing/printer_driver.h"
#include "platform/printing/printer_source.h"
#include "printing/printer_fixtures.h"

using namespace vn::printing;

namespace {

// The expectation records a failed parse but does not stop the test, so a null pointer can still
// be returned. Passing false gives a PPD without custom page sizes.
std::shared_ptr<PpdFile> LabelPpd(bool custom = true) {
  auto ppd = PpdFile::FromText(vn::test::LabelPrinterPpd(custom));
  EXPECT_TRUE(ppd);
  return ppd;
}

std::shared_ptr<vn::test::FilePrinterDriver> LabelPrinter(const AnsiString& name = "Label", bool custom = true) {
  return std::make_shared<vn::test::FilePrinterDriver>(name, LabelPpd(custom),
                                                       std::make_shared<vn::test::FileJob>());
}

// The result points into the caller's vector, so that vector must outlive it and stay unchanged.
// The name has to match exactly; no match gives null.
const PaperForm* FormNamed(const std::vector<PaperForm>& forms, const AnsiString& name) {
  for (const PaperForm& f : forms)
    if (f.Name == name) return &f;
  return nullptr;
}

// DevModeA is a view: what it sets appears in the vector it was built on, which is how the byte
// checks below work.
TEST(PrintingDevMode, FieldsStayInsideTheRecord) {
  std::vector<uint8_t> bytes = EmptyDevModeA();
  DevModeA dm(bytes);
  EXPECT_EQ(bytes.size(), 156u);
  EXPECT_EQ(dm.Word(dmoSize), 156);
  EXPECT_EQ(dm.Word(dmoSpecVersion), DM_SPECVERSION);
  dm.SetShort(dmoPaperSize, -2);
  EXPECT_EQ(dm.Short(dmoPaperSize), -2);
  // Fields are little-endian: -2 is 0xFFFE, so its low byte 0xFE comes first.
  EXPECT_EQ(bytes[dmoPaperSize], 0xFE);
  dm.SetDWord(dmoMediaType, 0x01020304);
  EXPECT_EQ(bytes[dmoMediaType], 4);
  // Offsets past the bytes read 0 and write nothing.
  std::vector<uint8_t> shortRecord(40, 0);
  // The 40 bytes end before the orientation field, so the write is dropped and the record does not
  // grow.
  DevModeA s(shortRecord);
  s.SetShort(dmoOrientation, 2);
  EXPECT_EQ(s.Short(dmoOrientation), 0);
  EXPECT_EQ(shortRecord.size(), 40u);
  EXPECT_TRUE(s.DriverBytes().empty());
}

TEST(PrintingDevMode, NamesAreCutAtACharacterAndReadWithinTheirField) {
  std::vector<uint8_t> bytes = EmptyDevModeA();
  DevModeA dm(bytes);
  // 16 double-byte characters are 32 bytes: the 16th does not fit with the zero.
  AnsiString long16;
  for (int i = 0; i < 16; ++i) long16 += "あ"_sj;
  dm.SetName(dmoDeviceName, long16);
  // 31 bytes would fit beside the zero, but the 31st would be half a character, so the name stops
  // after 15 whole ones.
  EXPECT_EQ(dm.Name(dmoDeviceName).size(), 30u);
  EXPECT_EQ(bytes[dmoSpecVersion], DM_SPECVERSION & 0xFF) << "the name ran into the next field";
  // Three bytes would take in the lead byte of the second character, so the cut falls back to 2.
  EXPECT_EQ(CutSjis("ab"_sj + "あ"_sj, 3), "ab");
  // A field without its zero is read no further than its 32 bytes.
  std::fill(bytes.begin() + dmoFormName, bytes.begin() + dmoFormName + 32, 'x');
  EXPECT_EQ(dm.Name(dmoFormName), std::string(32, 'x'));
}

// Options travel in the private bytes after the public record: encoded, attached, and decoded
// again they must be the same map.
TEST(PrintingDevMode, DriverOptionsTakeOnlyWellFormedPairs) {
  const PrinterOptions options{{"MediaType", "Label"}, {"Duplex", "None"}};
  const std::vector<uint8_t> bytes = EncodeDriverOptions(options);
  EXPECT_EQ(DecodeDriverOptions(bytes), options);

  std::vector<uint8_t> record = EmptyDevModeA();
  DevModeA dm(record);
  dm.SetDriverBytes(bytes);
  EXPECT_EQ(dm.Word(dmoDriverExtra), bytes.size());
  EXPECT_EQ(DecodeDriverOptions(dm.DriverBytes()), options);

  struct Case {
    std::string text;
    PrinterOptions expected;
  };
  // A bad line is skipped by itself and the rest still count. In the third case the lines without
  // "=", with a space in the keyword, or with an empty keyword or choice are dropped, while the
  // first pair and the last one, which has no line end, are kept.
  const Case cases[] = {
      {"", {}},
      {"XXXXA=B\n", {}},  // no signature
      {"VNDMA=B\nbroken\nC D=E\n=F\nG=\nH=I", {{"A", "B"}, {"H", "I"}}},
      {"VNDMK=V\x01\nL=M\n", {{"L", "M"}}},          // control byte in a choice
      {"VNDM" + std::string(70, 'k') + "=v\n", {}},  // keyword too long
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeDriverOptions(std::vector<uint8_t>(c.text.begin(), c.text.end())), c.expected) << c.text;
  // A private block that claims more bytes than the record holds.
  std::vector<uint8_t> lying = EmptyDevModeA();
  DevModeA l(lying);
  // The record has no bytes after its public part, so a claim of 5000 yields an empty block rather
  // than a read past the end.
  l.SetWord(dmoDriverExtra, 5000);
  EXPECT_TRUE(l.DriverBytes().empty());
}

TEST(PrintingPpd, PapersOptionsAndCustomSizesFromThePpd) {
  auto ppd = LabelPpd();
  ASSERT_TRUE(ppd);
  EXPECT_EQ(ppd->NickName(), "Valdernest Label Printer");
  ASSERT_EQ(ppd->Media().size(), 4u);
  const MediaSize* a4 = ppd->FindMedia("A4");
  ASSERT_TRUE(a4);
  EXPECT_NEAR(a4->Width, 595.28, 0.01);
  EXPECT_NEAR(a4->Left, 12, 0.01);
  // The top is measured up from the bottom edge of the sheet: 841.89 - 817.89 leaves the 24 pt top
  // margin that the page setup reports.
  EXPECT_NEAR(a4->Top, 817.89, 0.01);
  // Papers are looked up by PPD keyword; Text is the name shown to the user.
  EXPECT_EQ(ppd->FindMedia("Letter")->Text, "US Letter");
  EXPECT_TRUE(ppd->Custom().Supported);
  // 141.73 pt is 50 mm, the limit behind the rejected custom sizes in the tests below.
  EXPECT_NEAR(ppd->Custom().MinWidth, 141.73, 0.01);
  EXPECT_NEAR(ppd->Custom().Left, 6, 0.01);
  std::vector<std::string> keys;
  for (const PrinterOption& o : ppd->Options()) keys.push_back(o.Key);
  // The order counts as well as the content, since the vectors are compared element by element.
  EXPECT_EQ(keys, (std::vector<std::string>{"PageSize", "InputSlot", "Resolution", "MediaType"}));
  EXPECT_EQ(ppd->FindOption("InputSlot")->Choices[1].Text, "Manual Feed");
  EXPECT_FALSE(LabelPpd(false)->Custom().Supported);
}

TEST(PrintingPpd, ResolveKeepsOfferedChoicesAndSettlesConstraints) {
  auto ppd = LabelPpd();
  // Choices the printer does not offer fall back to its defaults.
  PrinterOptions r = ppd->Resolve({{"PageSize", "A3"}, {"MediaType", "Glossy"}, {"Nonsense", "1"}});
  EXPECT_EQ(r.at("PageSize"), "A4");
  EXPECT_EQ(r.at("MediaType"), "Plain");
  // A keyword the PPD does not have is left out instead of being passed on.
  EXPECT_FALSE(r.count("Nonsense"));
  r = ppd->Resolve({{"PageSize", "Postcard"}, {"Resolution", "600x1200dpi"}});
  EXPECT_EQ(r.at("PageSize"), "Postcard");
  EXPECT_EQ(r.at("Resolution"), "600x1200dpi");
  // Manual feed does not take label sheets: the conflict is resolved.
  r = ppd->Resolve({{"InputSlot", "Manual"}, {"MediaType", "Label"}});
  // Only the forbidden pair is checked; which of the two options gives way is left open.
  EXPECT_FALSE(r.at("InputSlot") == "Manual" && r.at("MediaType") == "Label");
  // Custom sizes inside the range only.
  EXPECT_EQ(ppd->Resolve({{"PageSize", CustomPageSizeChoice(200, 300)}}).at("PageSize"),
            CustomPageSizeChoice(200, 300));
  // 20 pt is under the minimum width, so the whole choice falls back to the default paper instead
  // of being clamped.
  EXPECT_EQ(ppd->Resolve({{"PageSize", CustomPageSizeChoice(20, 300)}}).at("PageSize"), "A4");
  EXPECT_EQ(LabelPpd(false)->Resolve({{"PageSize", CustomPageSizeChoice(200, 300)}}).at("PageSize"), "A4");
  double w = 0, l = 0;
  // Both dimensions must be present and positive. In the accepted text the first dot ends the
  // prefix and the second is a decimal point.
  EXPECT_FALSE(ParseCustomPageSize("Custom.12x", w, l));
  EXPECT_FALSE(ParseCustomPageSize("Custom.-3x4", w, l));
  EXPECT_TRUE(ParseCustomPageSize("Custom.100.5x200", w, l));
  EXPECT_DOUBLE_EQ(w, 100.5);
}

// Form sizes are in tenths of a millimetre, so A4 is 2100 x 2970. Papers with a standard Windows
// code carry it; the card has none and gets kFirstPpdPaperCode plus its position, 3.
TEST(PrintingDriver, FormsCarryStandardCodesAndTheUserSize) {
  auto printer = LabelPrinter();
  // The mode is passed in because the size of the user-defined entry comes from it.
  const std::vector<PaperForm> forms = printer->Forms(printer->DefaultDevMode());
  struct Expect {
    const char* name;
    int code;
    TPoint size;
  };
  const Expect expected[] = {{"A4", 9, {2100, 2970}},
                             {"US Letter", 1, {2159, 2794}},
                             {"Postcard", 43, {1000, 1480}},
                             {"Card 60x90", kFirstPpdPaperCode + 3, {600, 900}}};
  // Four papers from the PPD plus the user-defined entry, which comes last.
  ASSERT_EQ(forms.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(forms[i].Name, expected[i].name);
    EXPECT_EQ(forms[i].Code, expected[i].code) << expected[i].name;
    EXPECT_EQ(forms[i].Size, expected[i].size) << expected[i].name;
  }
  EXPECT_EQ(forms[4].Code, DMPAPER_USER);
  EXPECT_EQ(forms[4].Name, "ユーザー定義サイズ"_sj);
  // The user-defined size shows the mode's custom size.
  std::vector<uint8_t> custom = printer->DefaultDevMode();
  DevModeA dm(custom);
  dm.SetShort(dmoPaperSize, DMPAPER_USER);
  dm.SetShort(dmoPaperWidth, 550);
  dm.SetShort(dmoPaperLength, 910);
  EXPECT_EQ(printer->Forms(custom).back().Size, (TPoint{550, 910}));
  // The width field still holds 550, but without its flag the A4 width stands in, while the marked
  // length of 910 is kept.
  dm.SetFields(dm.Fields() & ~DM_PAPERWIDTH);
  EXPECT_EQ(printer->Forms(custom).back().Size, (TPoint{2100, 910})) << "an unmarked width is not the mode's";
  EXPECT_EQ(LabelPrinter("NoCustom", false)->Forms(custom).size(), 4u);

  const std::vector<PaperBin> bins = printer->Bins();
  ASSERT_EQ(bins.size(), 2u);
  EXPECT_EQ(bins[1].Name, "Manual Feed");
  // Bins are numbered from DMBIN_USER in PPD order, so the second slot gets + 1.
  EXPECT_EQ(bins[1].Code, DMBIN_USER + 1);
}

// Merge starts from the printer's defaults and takes over a field only when it is marked and its
// value can be used. The same buffer is edited and merged several times here, so values from
// earlier steps stay in it unless overwritten.
TEST(PrintingDriver, DefaultModeAndMergeKeepWhatThePrinterOffers) {
  auto printer = LabelPrinter();
  std::vector<uint8_t> def = printer->DefaultDevMode();
  DevModeA d(def);
  EXPECT_EQ(d.Name(dmoDeviceName), "Label");
  EXPECT_EQ(d.Short(dmoPaperSize), 9);
  EXPECT_EQ(d.Name(dmoFormName), "A4");
  EXPECT_EQ(d.Short(dmoPaperWidth), 2100);
  EXPECT_EQ(d.Short(dmoOrientation), DMORIENT_PORTRAIT);
  EXPECT_EQ(d.Short(dmoDefaultSource), DMBIN_USER);
  EXPECT_EQ(d.Short(dmoPrintQuality), 300);
  EXPECT_EQ(d.Short(dmoCopies), 1);
  EXPECT_TRUE(d.Has(DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY));
  EXPECT_EQ(DecodeDriverOptions(d.DriverBytes()).at("MediaType"), "Plain");

  // Marked fields are taken where offered.
  std::vector<uint8_t> want = def;
  DevModeA w(want);
  w.SetShort(dmoPaperSize, 43);
  w.SetShort(dmoOrientation, DMORIENT_LANDSCAPE);
  w.SetShort(dmoPrintQuality, 600);
  w.SetShort(dmoYResolution, 1200);
  w.SetShort(dmoCopies, 3);
  // This replaces the whole mask, so only these five fields count in the merge.
  w.SetFields(DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COPIES);
  // The driver options have no flag in the mask; the merge takes them from the private bytes.
  w.SetDriverBytes(EncodeDriverOptions({{"MediaType", "Label"}}));
  std::vector<uint8_t> merged = printer->Merge(want);
  DevModeA m(merged);
  EXPECT_EQ(m.Short(dmoPaperSize), 43);
  EXPECT_EQ(m.Name(dmoFormName), "Postcard");
  EXPECT_EQ(m.Short(dmoOrientation), DMORIENT_LANDSCAPE);
  EXPECT_EQ(m.Short(dmoPrintQuality), 600);
  EXPECT_EQ(m.Short(dmoYResolution), 1200);
  EXPECT_EQ(m.Short(dmoCopies), 3);
  EXPECT_EQ(DecodeDriverOptions(m.DriverBytes()).at("MediaType"), "Label");

  // Unmarked fields, and values the printer lacks, keep the defaults.
  w.SetFields(DM_ORIENTATION);
  w.SetShort(dmoOrientation, 7);
  merged = printer->Merge(want);
  EXPECT_EQ(DevModeA(merged).Short(dmoPaperSize), 9);
  EXPECT_EQ(DevModeA(merged).Short(dmoOrientation), DMORIENT_PORTRAIT);
  // Three marked values that cannot be used: each falls back on its own to A4, 300 dpi and one
  // copy.
  w.SetFields(DM_PAPERSIZE | DM_PRINTQUALITY | DM_COPIES);
  w.SetShort(dmoPaperSize, 8);  // A3
  w.SetShort(dmoPrintQuality, 1200);
  w.SetShort(dmoCopies, -4);
  merged = printer->Merge(want);
  EXPECT_EQ(DevModeA(merged).Short(dmoPaperSize), 9);
  EXPECT_EQ(DevModeA(merged).Short(dmoPrintQuality), 300);
  EXPECT_EQ(DevModeA(merged).Short(dmoCopies), 1);

  // A custom size within the range is kept; without a marked code the form name counts.
  w.SetFields(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
  w.SetShort(dmoPaperSize, DMPAPER_USER);
  w.SetShort(dmoPaperWidth, 550);
  w.SetShort(dmoPaperLength, 910);
  merged = printer->Merge(want);
  EXPECT_EQ(DevModeA(merged).Short(dmoPaperSize), DMPAPER_USER);
  EXPECT_EQ(DevModeA(merged).Short(dmoPaperWidth), 550);
  // The size field still holds DMPAPER_USER, but only the form name is marked, so the name decides
  // and gives Letter's code 1.
  w.SetFields(DM_FORMNAME);
  w.SetName(dmoFormName, "US Letter");
  merged = printer->Merge(want);
  EXPECT_EQ(DevModeA(merged).Short(dmoPaperSize), 1);
}

TEST(PrintingDriver, AddFormNeedsCustomSizesAndAFreeName) {
  auto printer = LabelPrinter("AddForms");
  EXPECT_TRUE(printer->AddForm("55 x 91mm", {550, 910}));
  const std::vector<PaperForm> forms = printer->Forms(printer->DefaultDevMode());
  // Points into forms, which has to stay alive because the code is read again further down.
  const PaperForm* added = FormNamed(forms, "55 x 91mm");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->Code, kFirstAddedFormCode);
  EXPECT_EQ(added->Size, (TPoint{550, 910}));
  // Names are compared without regard to case, so a different size does not make this one free.
  EXPECT_FALSE(printer->AddForm("55 X 91MM", {600, 900})) << "the name is taken";
  // 100 is 10 mm, well under the 50 mm minimum width.
  EXPECT_FALSE(printer->AddForm("tiny", {100, 100})) << "below the custom range";
  EXPECT_FALSE(printer->AddForm("", {600, 900}));
  EXPECT_FALSE(LabelPrinter("Fixed", false)->AddForm("55 x 91mm", {550, 910}));
  // A device mode naming the added form prints on its size.
  std::vector<uint8_t> mode = printer->DefaultDevMode();
  DevModeA dm(mode);
  dm.SetShort(dmoPaperSize, added->Code);
  // With only the paper code marked, the size must be found through the added form.
  dm.SetFields(DM_PAPERSIZE);
  const PageSetup s = printer->Setup(mode);
  EXPECT_NEAR(s.PaperWidth, 550 * 72.0 / 254, 0.01);
  // The margin of 6 pt is the one the PPD gives for custom sizes, not the 12 pt of A4.
  EXPECT_NEAR(s.MarginLeft, 6, 0.01);
  std::vector<uint8_t> merged = printer->Merge(mode);
  EXPECT_EQ(DevModeA(merged).Short(dmoPaperSize), added->Code);
}

// The mode is edited through the view and passed again, so the second setup differs from the first
// by orientation alone.
TEST(PrintingDriver, SetupTurnsMarginsAndResolutionsWithTheOrientation) {
  auto printer = LabelPrinter();
  std::vector<uint8_t> mode = printer->DefaultDevMode();
  DevModeA dm(mode);
  dm.SetShort(dmoPrintQuality, 600);
  dm.SetShort(dmoYResolution, 1200);
  PageSetup s = printer->Setup(mode);
  EXPECT_NEAR(s.PaperWidth, 595.28, 0.01);
  EXPECT_NEAR(s.MarginLeft, 12, 0.01);
  EXPECT_NEAR(s.MarginBottom, 18, 0.01);
  EXPECT_NEAR(s.MarginRight, 12, 0.01);
  EXPECT_NEAR(s.MarginTop, 24, 0.01);
  EXPECT_FALSE(s.Landscape);
  EXPECT_EQ(s.ResX, 600);
  EXPECT_EQ(s.ResY, 1200);
  dm.SetShort(dmoOrientation, DMORIENT_LANDSCAPE);
  s = printer->Setup(mode);
  EXPECT_TRUE(s.Landscape);
  // In landscape the page's x axis runs along the length of the sheet, so it takes the 1200 dpi of
  // the feed direction and the two values swap.
  EXPECT_EQ(s.ResX, 1200);
  EXPECT_EQ(s.ResY, 600);

  const PrinterOptions job = printer->JobOptions(mode);
  EXPECT_EQ(job.at("PageSize"), "A4");
  // The mode is landscape here, yet the option names the resolution as the printer does,
  // unswapped.
  EXPECT_EQ(job.at("Resolution"), "600x1200dpi");
  EXPECT_EQ(job.at("copies"), "1");
  EXPECT_EQ(job.at("print-scaling"), "none");
  EXPECT_EQ(job.at("orientation-requested"), "3") << "the pages are laid out on the paper as it is fed";
}

TEST(PrintingDriver, ThePdfPrinterOffersStandardPapersAndAnySize) {
  auto pdf = CreatePdfPrinter();
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->Name(), PdfPrinterName());
  EXPECT_EQ(pdf->DriverName(), "Valdernest PDF");
  const std::vector<PaperForm> forms = pdf->Forms(pdf->DefaultDevMode());
  const PaperForm* b5 = FormNamed(forms, "B5 (JIS)");
  ASSERT_TRUE(b5);
  EXPECT_EQ(b5->Code, 13);
  // 182 x 257 mm, the JIS size; ISO B5 is smaller.
  EXPECT_EQ(b5->Size, (TPoint{1820, 2570}));
  ASSERT_TRUE(FormNamed(forms, "はがき"_sj));
  EXPECT_EQ(FormNamed(forms, "はがき"_sj)->Code, 43);
  std::vector<uint8_t> mode = pdf->DefaultDevMode();
  EXPECT_EQ(DevModeA(mode).Short(dmoPrintQuality), 600);
  const PageSetup s = pdf->Setup(mode);
  // The PDF printer has no unprintable border, so all of the paper can be drawn on.
  EXPECT_EQ(s.MarginLeft + s.MarginTop + s.MarginRight + s.MarginBottom, 0);
  EXPECT_TRUE(pdf->AddForm("名刺"_sj, {550, 910}));
}

}  // namespace
