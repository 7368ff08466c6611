// The paper print settings over a configuration and makers' drivers of the
// tests' own: the paper's form, orientation and user size; Canon's media,
// quality and borderless printing; Epson's source and media; the rules of
// the settings text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/str_utils.h"

#include "printing/driver_fakes.h"
#include "printing/paper_print_setting.h"
#include "printing/printer_setting_drivers.h"

using namespace vn::printing;
using vn::test::FakeConfiguration;

namespace {

// Builds a setting from rules text in ini form. Empty text means no media rules, and the flags can
// leave out the part for one maker.
IPtr<IqPaperPrintSetting> Setting(const AnsiString& text, uint8_t flags = 0) {
  TStringList lines;
  lines.SetText(text);
  IPtr<IqPaperPrintSetting> s;
  CreatePaperPrintSetting(lines, flags, s);
  return s;
}

// Width and height are in tenths of a millimetre and describe the upright paper; landscape is a
// separate flag, so the sides are not swapped.
TPrintSettingData Paper(int w, int h, bool landscape = false, const AnsiString& name = "P") {
  TPrintSettingData d;
  d.Width = w;
  d.Height = h;
  d.Landscape = landscape;
  d.PaperName = name;
  return d;
}

const std::vector<FakeConfiguration::Form> kA4Letter{{"A4", {2100, 2970}, 9}, {"Letter", {2159, 2794}, 1}};

TEST(PaperPrintSetting, ThePapersFormAndOrientation) {
  // Code, orientation, width and length are the values expected in the device mode afterwards. A
  // width of 0 skips the size checks, and Added is the name of the form created, empty for none.
  struct Case {
    const char* What;
    std::vector<FakeConfiguration::Form> Forms;
    bool AddsForms;
    TPrintSettingData Data;
    int16_t Code, Orientation, Width, Length;
    const char* Added;
  };
  // The user form reports the size of A4, so a card can reach it only through its code 256 and not
  // by its size.
  const std::vector<FakeConfiguration::Form> withUser{{"A4", {2100, 2970}, 9}, {"User", {2100, 2970}, 256}};
  // The order of choice shows in the codes. A form of the right size is used, even one 1 mm larger
  // (70); a missing size is added as a form (512); where nothing can be added the user size (256)
  // carries width and length. For the form that lies sideways (77), the turned paper and the
  // turned form cancel out and the orientation stays 1, while landscape on an upright A4 gives 2.
  const Case cases[] = {
      {"a card size is added as a form", kA4Letter, true, Paper(550, 910), 512, 1, 0, 0, "55 x 91mm"},
      {"a standard size is named",
       {{"Letter", {2159, 2794}, 1}},
       true,
       Paper(2100, 2970),
       512,
       1,
       0,
       0,
       "A4(210 x 297mm)"},
      {"no form added: the user size", withUser, false, Paper(550, 910), 256, 1, 550, 910, ""},
      {"known only turned", {{"A4L", {2970, 2100}, 77}}, true, Paper(2100, 2970, true), 77, 1, 0, 0, ""},
      {"a form 1 mm larger", {{"Near", {2110, 2980}, 70}}, true, Paper(2100, 2970), 70, 1, 0, 0, ""},
      {"landscape as asked", kA4Letter, true, Paper(2100, 2970, true), 9, 2, 0, 0, ""},
  };
  // Neither maker's driver is present, so only the general part of Apply acts.
  vn::test::ScopedDriverFakes none(nullptr, nullptr);
  for (const Case& c : cases) {
    IPtr<FakeConfiguration> config(new FakeConfiguration(c.Forms, c.AddsForms));
    ASSERT_EQ(Setting("")->Apply(config.get(), c.Data), S_OK) << c.What;
    DevModeA dm = config->Record();
    EXPECT_EQ(dm.Short(dmoPaperSize), c.Code) << c.What;
    EXPECT_EQ(dm.Short(dmoOrientation), c.Orientation) << c.What;
    EXPECT_TRUE(dm.Has(DM_PAPERSIZE) && dm.Has(DM_ORIENTATION) && dm.Has(DM_DEFAULTSOURCE)) << c.What;
    if (c.Width) {
      EXPECT_EQ(dm.Short(dmoPaperWidth), c.Width) << c.What;
      EXPECT_EQ(dm.Short(dmoPaperLength), c.Length) << c.What;
      EXPECT_TRUE(dm.Has(DM_PAPERWIDTH) && dm.Has(DM_PAPERLENGTH)) << c.What;
    }
    EXPECT_EQ(config->Added.empty() ? AnsiString() : config->Added[0], AnsiString(c.Added)) << c.What;
    // The finished mode goes to the driver for validation once, not after each field.
    EXPECT_EQ(config->Validations, 1) << c.What;
  }
}

TEST(PaperPrintSetting, APrinterWithoutTheSizeOrAUserSizeKeepsItsMode) {
  vn::test::ScopedDriverFakes none(nullptr, nullptr);
  IPtr<FakeConfiguration> config(new FakeConfiguration(kA4Letter, false));
  const std::vector<uint8_t> before = DevModeBytes(config->Mode.get());
  // Nothing fits 55 x 91 mm: no such form, no right to add one and no user size. Apply still
  // returns S_OK, and the landscape asked for is not set either, because an orientation without
  // its paper would be half a change.
  ASSERT_EQ(Setting("")->Apply(config.get(), Paper(550, 910, true)), S_OK);
  EXPECT_EQ(DevModeBytes(config->Mode.get()), before);
  EXPECT_EQ(config->Validations, 0);
}

// Values holds the choices the driver offers for each setting and Current the one in force. The
// tests below treat 3 as the cartridge, 4 as the media, 5 as the quality and 21 as borderless
// printing.
std::shared_ptr<vn::test::FakeCanonState> Canon() {
  auto s = std::make_shared<vn::test::FakeCanonState>();
  s->Values = {{3, {1, 2}}, {4, {10, 11, 12}}, {5, {1, 2, 3}}, {21, {0, 1}}, {24, {10}}};
  s->Current = {{3, 2}, {4, 10}, {5, 2}, {21, 0}};
  return s;
}

TEST(PaperPrintSetting, CanonQualityMediaAndBorderless) {
  struct Case {
    const char* What;
    std::vector<int> Qualities;
    bool FullPaint, Roll;
    int Quality, Borderless;
  };
  // Quality is tried as 1, 2, 3 and the first one offered is set: {1, 2, 3} gives 1, {3} gives 3,
  // and {9} offers none of them, so the 0 from the start remains. Borderless needs full paint and
  // a sheet; a roll turns it off.
  const Case cases[] = {
      {"fine where offered", {1, 2, 3}, false, false, 1, 0},
      {"fast when fine and standard are refused", {3}, false, false, 3, 0},
      {"kept when all three are refused", {9}, false, false, 0, 0},
      {"borderless for a paper printed to its edges", {2}, true, false, 2, 1},
      {"never borderless on a roll", {2}, true, true, 2, 0},
  };
  for (const Case& c : cases) {
    auto canon = Canon();
    canon->Values[5] = c.Qualities;
    canon->Current[5] = 0;  // none of the codes, so that only a set shows
    // Borderless starts switched on, so an expected 0 proves that Apply turned it off.
    canon->Current[21] = 1;
    vn::test::ScopedDriverFakes fakes(canon, nullptr);
    IPtr<FakeConfiguration> config(new FakeConfiguration(kA4Letter));
    TPrintSettingData data = Paper(2100, 2970);
    data.FullPaint = c.FullPaint;
    data.RollPaper = c.Roll;
    ASSERT_EQ(Setting("")->Apply(config.get(), data), S_OK) << c.What;
    EXPECT_EQ(canon->Current[5], c.Quality) << c.What;
    EXPECT_EQ(canon->Current[21], c.Borderless) << c.What;
    EXPECT_EQ(canon->Current[3], 2) << c.What << ": the cartridge stays";
    EXPECT_EQ(config->Record().Short(dmoPaperSize), 9) << c.What;
  }
}

TEST(PaperPrintSetting, MediaRulesAreTriedInOrder) {
  // The driver offers media 10, 11 and 12. Missing therefore has a number the driver does not
  // know, and Broken has no number at all.
  const AnsiString ids = "[Canon.Paper.ID]\nPlain=10\nGloss=11\nDisc=12\nMissing=99\nBroken=x\n";
  struct Case {
    const char* What;
    AnsiString Rules;
    AnsiString Paper;
    int Media;
  };
  // A rule leads from the paper to a media name and from there, through Paper.ID, to a number.
  // P=Missing gives 99, which is not offered, so section 1 is read and Disc gives 12. Sections are
  // followed only while they have an entry: with Q alone in section 0, section 1 is never reached
  // and the media stays at 10. Rules for the driver's own name come before those of its group, and
  // the general ones are last.
  const Case cases[] = {
      {"the paper's entry", "[Canon.Paper.0]\nP=Gloss\n", "P", 11},
      {"a media the printer lacks lets the next entry be tried",
       "[Canon.Paper.0]\nP=Missing\n[Canon.Paper.1]\nP=Disc\n", "P", 12},
      {"a name without a number is passed over", "[Canon.Paper.0]\nP=Broken\n[Canon.Paper.1]\nP=Disc\n", "P", 12},
      {"an absent entry 0 ends the attempt",
       "[Canon.Paper.0]\nQ=Gloss\n[Canon.Paper.1]\nP=Disc\n@@default=Gloss\n", "P", 10},
      {"the default rule", "[Canon.Paper.0]\n@@default=Disc\n", "P", 12},
      {"the driver's group first",
       "[Canon.PrinterGroup]\nValdernest Label Printer=Mine\n[Canon.Mine.Paper.0]\nP=Disc\n"
       "[Canon.Paper.0]\nP=Gloss\n",
       "P", 12},
      {"the driver's own rules before its group's",
       "[Canon.PrinterGroup]\nValdernest Label Printer=Mine\n[Canon.Mine.Paper.0]\nP=Disc\n"
       "[Canon.Valdernest Label Printer.Paper.0]\nP=Gloss\n",
       "P", 11},
      {"sections and keys ignore case, values are trimmed, the first duplicate holds",
       "[canon.paper.0]\n p = Gloss \nP=Disc\n", "p", 11},
      {"nothing matches: the media stays", "", "P", 10},
  };
  // The nickname is what the rules know the driver by; it must match the text in the PrinterGroup
  // and driver sections above to the letter.
  auto ppd = PpdFile::FromText(
      "*PPD-Adobe: \"4.3\"\n*NickName: \"Valdernest Label Printer\"\n*OpenUI *PageSize: "
      "PickOne\n*DefaultPageSize: A4\n"
      "*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n*PaperDimension A4/A4: \"595 842\"\n*ImageableArea A4/A4: \"0 "
      "0 595 842\"\n");
  ASSERT_TRUE(ppd);
  // A driver that only lends its description. Apply prints nothing, so there is no output to
  // create. It stands outside the loop because each configuration keeps a pointer to it.
  struct Driver : PrinterDriver {
    using PrinterDriver::PrinterDriver;
    std::unique_ptr<JobOutput> CreateOutput() const override { return nullptr; }
  } driver("Label", "FILE:", ppd);
  for (const Case& c : cases) {
    // A fresh state for each case, because Apply changes it; the media starts at 10 again.
    auto canon = Canon();
    vn::test::ScopedDriverFakes fakes(canon, nullptr);
    IPtr<FakeConfiguration> config(new FakeConfiguration(kA4Letter, true, &driver));
    ASSERT_EQ(Setting(ids + c.Rules)->Apply(config.get(), Paper(2100, 2970, false, c.Paper)), S_OK) << c.What;
    EXPECT_EQ(canon->Current[4], c.Media) << c.What;
  }
}

TEST(PaperPrintSetting, EpsonSourceAndMedia) {
  const AnsiString rules = "[Epson.Paper.ID]\nDisc=283\n[Epson.Paper.0]\nCD=Disc\n";
  struct Case {
    const char* What;
    std::vector<int> Sources, Media;
    bool FullPaint, Roll;
    AnsiString Paper;
    int Source, MediaCode;
  };
  // Full paint selects a borderless source, 259 for sheets and 257 for a roll, and anything else
  // the automatic source 7. The media is the one the rule names if the driver offers it, otherwise
  // the first offered: Other has no rule and gets 272, while CD on the roll asks for 283, is
  // offered only 1 and gets that. With an empty range the field keeps its 0.
  const Case cases[] = {
      {"a paper printed to its edges goes borderless", {7, 259}, {1, 283}, true, false, "CD", 259, 283},
      {"others take the automatic source", {7, 259}, {1, 283}, false, false, "CD", 7, 283},
      {"no rule: the first media", {7}, {272, 1}, false, false, "Other", 7, 272},
      {"an empty range changes no media", {7}, {}, false, false, "CD", 7, 0},
      {"a roll paper's borderless source", {7, 256, 257}, {1}, true, true, "CD", 257, 1},
  };
  for (const Case& c : cases) {
    auto epson = std::make_shared<vn::test::FakeEpsonState>();
    epson->Sources = c.Sources;
    epson->Media = c.Media;
    vn::test::ScopedDriverFakes fakes(nullptr, epson);
    IPtr<FakeConfiguration> config(new FakeConfiguration(kA4Letter));
    TPrintSettingData data = Paper(2100, 2970, false, c.Paper);
    data.FullPaint = c.FullPaint;
    data.RollPaper = c.Roll;
    ASSERT_EQ(Setting(rules)->Apply(config.get(), data), S_OK) << c.What;
    DevModeA dm = config->Record();
    EXPECT_EQ(dm.Short(dmoDefaultSource), c.Source) << c.What;
    EXPECT_EQ(dm.Short(dmoMediaType), c.MediaCode) << c.What;
    EXPECT_EQ(dm.Short(dmoPaperSize), 9) << c.What;
    // The flag value 4 belongs to the borderless roll source alone; the sheet source 259 must
    // leave the flags at 0.
    EXPECT_EQ(epson->Flags205, c.Source == 257 ? 4 : 0) << c.What;
  }
}

// The shipped rules name a media for every shipped paper on both makers' printers.
TEST(PaperPrintSetting, EveryShippedPaperHasAMediaRule) {
  // Reads a whole file in binary mode, so the bytes reach the conversion unchanged.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  TStringList lines;
  // The data files are UTF-8 while the program compares Shift-JIS, so the rules and the paper
  // names both have to be converted before they can match.
  lines.SetText(vn::Utf8ToSjis(read(VN_SOURCE_DIR "/data/papers/printer_setting.ini")));
  const TPrintSettingIni ini(lines);
  int papers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VN_SOURCE_DIR "/data/papers")) {
    if (entry.path().extension() != ".txt") continue;
    std::istringstream source(read(entry.path().string()));
    for (std::string line; std::getline(source, line);) {
      // Only lines that begin with the key name a paper. The key and its blank are 7 characters,
      // which is where the name starts.
      if (line.rfind("paper: ", 0) != 0) continue;
      const AnsiString name = vn::Utf8ToSjis(line.substr(7));
      ++papers;
      for (const char* maker : {"Epson", "Canon"}) {
        // Follows the same two steps as Apply, from paper to media name and from name to number. A
        // missing name or number ends as -1 and fails the check above 0.
        const AnsiString media = ini.ReadString(AnsiString(maker) + ".Paper.0", name, "");
        EXPECT_FALSE(media.empty()) << maker << ": " << line;
        EXPECT_GT(StrToIntDef(ini.ReadString(AnsiString(maker) + ".Paper.ID", media, ""), -1), 0)
            << maker << ": " << line;
      }
    }
  }
  // Keeps the test from passing on nothing: with a wrong folder or a changed key the loops above
  // would find no paper and check nothing.
  EXPECT_GT(papers, 30);
}

TEST(PaperPrintSetting, FlagsLeaveTheMakersAlone) {
  auto canon = Canon();
  auto epson = std::make_shared<vn::test::FakeEpsonState>();
  epson->Sources = {7, 259};
  {
    // The block takes the Canon fakes away again before those for Epson are installed.
    vn::test::ScopedDriverFakes fakes(canon, nullptr);
    IPtr<FakeConfiguration> config(new FakeConfiguration(kA4Letter));
    TPrintSettingData data = Paper(2100, 2970);
    data.FullPaint = true;
    ASSERT_EQ(Setting("", ppsSkipCanon)->Apply(config.get(), data), S_OK);
    // Not a single value was set, not even one equal to the current value, while the paper size
    // below is still applied.
    EXPECT_TRUE(canon->Sets.empty());
    EXPECT_EQ(config->Record().Short(dmoPaperSize), 9);
  }
  vn::test::ScopedDriverFakes fakes(nullptr, epson);
  IPtr<FakeConfiguration> config(new FakeConfiguration(kA4Letter));
  TPrintSettingData data = Paper(2100, 2970);
  data.FullPaint = true;
  ASSERT_EQ(Setting("", ppsSkipEpson)->Apply(config.get(), data), S_OK);
  // Full paint with 259 on offer would have selected the borderless source, so 7 shows that the
  // Epson part was left out. The driver was not even opened.
  EXPECT_EQ(config->Record().Short(dmoDefaultSource), 7);
  EXPECT_EQ(epson->Opens, 0);
}

}  // namespace
