/*
 * Checks the paper definitions in data/papers and the database shipped with them. The text sources
 * are parsed into one TPaperSource, which serves as the reference: the database must hold as many
 * papers as it, and selected papers are compared face by face. The database is also opened as a
 * plain compound file, and its streams are compared with the list that python3-olefile gives. The
 * database tests are built only when VN_SHIPPED_PAPERS is defined; those on the sources, the
 * printer rules, the parser's errors and the first-start copy need no database.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "paper/paper_source.h"
#include "support/paper_test_util.h"

using namespace papertest;

namespace {

// The papers of these files together must match the database in number, so a source file that goes
// into the database has to be listed here too.
const char* const kSources[] = {"cards.txt", "address.txt", "media.txt", "free.txt", "postcards.txt"};

// Every file is parsed into the same object, so Papers adds up over all of them and a name can be
// looked up without knowing its file.
TPaperSource ReadSources() {
  TPaperSource source;
  for (const char* name : kSources) source.ParseFile(AnsiString(VN_SOURCE_DIR "/data/papers/") + name);
  return source;
}

// The ASSERT on the face count leaves only this helper, not the calling test. It has to come
// first, because the loop uses a's count to index the faces of b as well.
void ExpectSameFaces(const TPaperInfo& a, const TPaperInfo& b) {
  ASSERT_EQ(a.GetFaceCount(), b.GetFaceCount());
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.ClassName(), b.ClassName());
  for (int i = 0; i < a.GetFaceCount(); ++i) {
    TFaceInfo x, y;
    a.GetFaceInfo(i, x);
    b.GetFaceInfo(i, y);
    EXPECT_EQ(x.Rect(), y.Rect()) << i;
    EXPECT_EQ(x.FaceShape(), y.FaceShape()) << i;
    EXPECT_EQ(x.FacePurpose(), y.FacePurpose()) << i;
    EXPECT_EQ(x.FaceMargin(), y.FaceMargin()) << i;
    EXPECT_EQ(x.CutCenterWidth(), y.CutCenterWidth()) << i;
    EXPECT_EQ(x.CutCenterHeight(), y.CutCenterHeight()) << i;
    EXPECT_EQ(x.RoundSize(), y.RoundSize()) << i;
  }
}

#ifdef VN_SHIPPED_PAPERS
TEST(ShippedPapers, DatabaseListsItsPapersWithTheirFaces) {
  Register();
  TPapersV2 db(VN_SHIPPED_PAPERS, true);
  db.AddStandardExtraInfos();
  ASSERT_GE(db.GetCount(), 60);
  std::set<AnsiString> makers;
  for (int i = 0; i < db.GetCount(); ++i) {
    const TPaperInfo* p = db.GetPaper(i);
    SCOPED_TRACE(vn::SjisToUtf8(p->PaperName()));
    EXPECT_TRUE(p->ReadOnly());
    EXPECT_FALSE(p->GroupName().empty());
    EXPECT_GT(p->GetFaceCount(), 0);
    // Both searches return the index of an offending face, so -1 means that none was found.
    EXPECT_EQ(FindFaceOutsidePaper(p), -1);
    EXPECT_EQ(FindOverlappingFace(p), -1);
    auto info = db.GetExtraPaperInfo("ExtraInfos", p->PaperName());
    // The cast gives null both for a missing entry and for one of another type, and the ASSERT
    // stops before it is used. The pointer belongs to info and is valid only within this pass of
    // the loop.
    auto* ex = dynamic_cast<TExPaperInfo*>(info.get());
    ASSERT_TRUE(ex);
    EXPECT_FALSE(ex->Company().empty());
    EXPECT_FALSE(ex->Purpose().empty());
    makers.insert(ex->Company());
  }
  // Repeated makers collapse in the set, so a listed company that no paper uses makes the two
  // numbers differ.
  EXPECT_EQ(static_cast<int>(makers.size()), db.GetCompanyList().Count());
  EXPECT_GE(db.GetGroupList().Count(), 5);

  // Three papers against the data source, and against the sizes they are sold by.
  TPaperSource source = ReadSources();
  ASSERT_EQ(static_cast<int>(source.Papers.size()), db.GetCount());
  // Rectangles are left, top, right, bottom in tenths of a millimetre: {140, 110, 1050, 660} is
  // 910 by 550, a card of 91 by 55 mm. The hole is compared for rectangles too, which hold 410 by
  // 410 although they are not doughnuts. The mixed CD sheet has 5 faces, the CD itself and the 4
  // cards its name counts.
  struct Case {
    AnsiString name;
    int faces;
    TRect first;
    TFaceShape shape;
    const char* purpose;
    TSize hole;
  } cases[] = {
      {"名刺 10面 標準"_sj, 10, {140, 110, 1050, 660}, fsRect, "", {410, 410}},
      {"宛名ラベル B5 44面"_sj, 44, {55, 75, 475, 295}, fsRect, "", {410, 410}},
      {"CD/DVDラベル 2面 小穴"_sj, 2, {460, 255, 1640, 1435}, fsDoughnut, "CD", {170, 170}},
      {"フリー CD＋名刺 4面"_sj, 5, {465, 150, 1635, 1320}, fsDoughnut, "CD", {410, 410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vn::SjisToUtf8(c.name));
    const int index = db.IndexOfPaper(c.name);
    ASSERT_GE(index, 0);
    const TPaperInfo* built = db.GetPaper(index);
    const TPaperInfo* written = source.Find(c.name);
    ASSERT_TRUE(written);
    ExpectSameFaces(*built, *written);
    ASSERT_EQ(built->GetFaceCount(), c.faces);
    TFaceInfo f;
    built->GetFaceInfo(0, f);
    EXPECT_EQ(f.Rect(), c.first);
    EXPECT_EQ(f.FaceShape(), c.shape);
    EXPECT_EQ(f.FacePurpose(), c.purpose);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((TSize{f.CutCenterWidth(), f.CutCenterHeight()}), c.hole);
  }
}

TEST(ShippedPapers, FileHoldsTheDatabaseLayout) {
  // The file is opened as bare storage, without TPapersV2, so these names are checked as they
  // stand in the file.
  TFileStorage raw(VN_SHIPPED_PAPERS, fmOpenRead);
  TStringList storages;
  raw.GetStorageNames(storages);
  // Sorting makes the comparison independent of the order in which the storage lists its entries.
  storages.Sort();
  EXPECT_EQ(
      storages.CommaText(),
      "CompanyList,ExtraInfos,ExtraVardelInfo,GlobalInfo,GroupList,PaperImages,Papers,PurposeList,UpdateInfo");
  for (const char* path : {"CompanyList\\CompanyList", "GroupList\\GroupList", "PurposeList\\PurposeList",
                           "UpdateInfo\\UpdateInfo", "Papers\\$00000001", "GlobalInfo\\PrinterSetting"})
    EXPECT_TRUE(raw.StreamExists(path)) << path;
  TDocStorage papers(&raw, false, "Papers"), extras(&raw, false, "ExtraInfos");
  TStringList paperStreams, extraStreams;
  papers.GetStreamNames(paperStreams);
  extras.GetStreamNames(extraStreams);
  // Each paper takes one stream in Papers and one in ExtraInfos, so both counts follow the number
  // of papers in the sources.
  EXPECT_EQ(paperStreams.Count(), static_cast<int>(ReadSources().Papers.size()));
  EXPECT_EQ(extraStreams.Count(), paperStreams.Count());
}

// A real peer reads the file: python3-olefile lists what our storage layer lists.
TEST(ShippedPapers, OlefileListsTheSameElements) {
  std::string python;
  // The first interpreter that can import olefile wins; once python is set, the remaining
  // candidate is not tried.
  for (const char* py : {"/usr/bin/python3", "python3"})
    if (python.empty() && std::system((std::string(py) + " -c 'import olefile' 2>/dev/null").c_str()) == 0)
      python = py;
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed; the peer check did not run";
  const std::string cmd = python +
                          " -c \"import olefile, sys; o = olefile.OleFileIO(sys.argv[1]); "
                          "[print('/'.join(e), len(o.openstream(e).read())) for e in o.listdir()]\" " +
                          VN_SHIPPED_PAPERS;
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  // The output is read to its end before pclose, since a child blocked on a full pipe would never
  // exit.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << out;

  // Multisets ignore the order of the two listings but still notice an element listed twice.
  std::multiset<std::string> expected, seen;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  TFileStorage raw(VN_SHIPPED_PAPERS, fmOpenRead);
  TStringList storages;
  raw.GetStorageNames(storages);
  for (int i = 0; i < storages.Count(); ++i) {
    TDocStorage sub(&raw, false, storages[i]);
    TStringList streams;
    sub.GetStreamNames(streams);
    for (int j = 0; j < streams.Count(); ++j) {
      TDocStream s(&sub, fmOpenRead, streams[j]);
      // The text must match the Python print exactly: storage, slash, stream, a space and the size
      // in bytes. Only streams one level down are collected, so a stream at the root or deeper
      // would appear in seen alone and fail the comparison.
      expected.insert(vn::SjisToUtf8(storages[i] + "/" + streams[j]) + " " + std::to_string(s.Size()));
    }
  }
  EXPECT_EQ(seen, expected);
}
#endif

TEST(ShippedPapers, SourceHoldsEveryKindWithItsGeometry) {
  Register();
  TPaperSource source = ReadSources();
  ASSERT_GE(source.Papers.size(), 30u);
  int cards = 0, cds = 0, covers = 0, trays = 0, mo = 0, mixed = 0;
  std::set<std::pair<int, int>> labels;  // (sheet width, faces)
  for (const auto& p : source.Papers) {
    TFaceInfo f;
    p->GetFaceInfo(0, f);
    const int n = p->GetFaceCount();
    // Face 0 stands for the whole sheet in this check: ten faces of 91 by 55 mm on a sheet 210 mm
    // wide count as a card sheet.
    if (f.Rect().Width() == 910 && f.Rect().Height() == 550 && n == 10 && p->Width() == 2100) ++cards;
    if (f.FaceShape() == fsDoughnut && n == 2) {
      ++cds;
      EXPECT_GE(f.Rect().Width(), 1160);
      EXPECT_LE(f.Rect().Width(), 1180);
      EXPECT_GE(f.CutCenterWidth(), 170);
      EXPECT_LE(f.CutCenterWidth(), 410);
    }
    // Sheets of ten are left out, which keeps the card sheets from passing as address labels.
    if (f.FaceShape() == fsRect && f.FacePurpose().empty() && n != 10) labels.insert({p->Width(), n});
    std::set<std::pair<int, AnsiString>> kinds;
    std::set<AnsiString> purposes;
    for (int i = 0; i < n; ++i) {
      TFaceInfo g;
      p->GetFaceInfo(i, g);
      kinds.insert({g.FaceShape(), g.FacePurpose()});
      purposes.insert(g.FacePurpose());
    }
    // count() on a set is 0 or 1, so these totals are numbers of papers, however many such faces a
    // sheet has.
    covers += purposes.count("CDCover");
    trays += purposes.count("CDCaseTray");
    mo += purposes.count("MOSquare");
    // Two faces are of different kinds if either shape or purpose differs, and a free paper needs
    // at least two kinds to count as mixed.
    if (dynamic_cast<TFreePaperInfo*>(p.get()) && kinds.size() > 1) ++mixed;
  }
  EXPECT_GE(cards, 4);
  EXPECT_GE(cds, 4);
  EXPECT_GE(covers, 2);
  EXPECT_GE(trays, 2);
  EXPECT_GE(mo, 2);
  EXPECT_GE(mixed, 3);
  // Ten combinations are required, five face counts on each of the widths 210 mm (A4) and 182 mm
  // (B5).
  for (int width : {2100, 1820})
    for (int n : {12, 18, 21, 24, 44}) EXPECT_TRUE(labels.count({width, n})) << width << " " << n;
}

// Sheets a user looks for by size: B5, postcards (also as a card sheet), portrait cards.
TEST(ShippedPapers, SourceHoldsB5PostcardAndPortraitCardSheets) {
  Register();
  TPaperSource source = ReadSources();
  std::set<std::pair<int, int>> sheets, faces;
  for (const auto& p : source.Papers) {
    sheets.insert({p->Width(), p->Height()});
    for (int i = 0; i < p->GetFaceCount(); ++i) {
      TFaceInfo f;
      p->GetFaceInfo(i, f);
      faces.insert({f.Rect().Width(), f.Rect().Height()});
      // No face has a negative size, so {-1, -1} can serve as a mark in the same set: a 91 mm wide
      // face was seen on a postcard sheet.
      if (p->Width() == 1000 && p->Height() == 1480 && f.Rect().Width() == 910) faces.insert({-1, -1});
    }
  }
  EXPECT_TRUE(sheets.count({1820, 2570}));
  EXPECT_TRUE(sheets.count({1000, 1480}));
  EXPECT_TRUE(faces.count({1000, 1480})) << "a whole postcard";
  EXPECT_TRUE(faces.count({550, 910})) << "portrait business cards";
  EXPECT_TRUE(faces.count({-1, -1})) << "business cards on a postcard";
}

// Every paper has its media in each maker's first rule, and no rule names a paper that is not shipped
// (a renamed paper would silently print on the default media).
TEST(ShippedPapers, EveryPaperHasItsPrinterMediaRule) {
  Register();
  TPaperSource source = ReadSources();
  std::set<std::string> names;
  // Names are turned into UTF-8 because they are compared byte by byte with the keys of the ini
  // file.
  for (const auto& p : source.Papers) names.insert(vn::SjisToUtf8(p->PaperName()));
  std::ifstream in(VN_SOURCE_DIR "/data/papers/printer_setting.ini");
  ASSERT_TRUE(in);
  std::map<std::string, std::set<std::string>> rules;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The length is the position of the bracket less one: in "[Epson.Paper.0]" it stands at 14,
      // which leaves the 13 characters of the name.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    // Only the rule sections map paper names to media; keys in the ".Paper.ID" sections and in all
    // others are not checked as papers.
    if (section.find(".Paper.") == std::string::npos || section.find(".Paper.ID") != std::string::npos) continue;
    const std::string key = line.substr(0, line.find('='));
    rules[section].insert(key);
    if (key != "@@default") EXPECT_TRUE(names.count(key)) << section << ": " << key;
  }
  for (const char* first : {"Epson.Paper.0", "Canon.Paper.0"}) {
    // A missing section fails here as well, since rules[first] then creates an empty set and every
    // name is reported.
    for (const auto& n : names) EXPECT_TRUE(rules[first].count(n)) << first << ": " << n;
  }
}

TEST(ShippedPapers, SourceErrorsNameTheLine) {
  Register();
  const std::string head = "paper: p\nsize: 2100 2970\n";
  struct Case {
    std::string text;
    int line;
  } cases[] = {
      {"size: 1 2\n", 1},
      {head + "grid: 2 2\nface: 100 100\nfrobnicate: 1\n", 5},
      {head + "grid: 2 x\n", 3},
      {head + "grid: 1 1\nface: 100 100\nshape: star\n", 5},
      {head + "grid: 2 1\nface: 1100 100\n", 4},              // off the sheet
      {head + "item: 0 0 100 100\nitem: 50 50 10 10\n", 4},   // overlapping
      {head + "grid: 1 1\nface: 10 10\nitem: 0 0 1 1\n", 5},  // both kinds
      {head + "grid: 1 1\nface: 10 10\npaper: p\nsize: 10 10\nitem: 0 0 1 1\n", 7},
      {head + "hole: 1\n", 3},
      {"paper: q\nitem: 0 0 1 1\n", 2},
  };
  for (const Case& c : cases) {
    TPaperSource source;
    try {
      source.Parse(c.text, "t.txt");
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const Exception& e) {
      // The prefix "t.txt:" has 6 characters, to which the digits of the line number are added;
      // the wording after it is free to change.
      EXPECT_EQ(e.Message().substr(0, 6 + std::to_string(c.line).size()), "t.txt:" + std::to_string(c.line))
          << e.Message();
    }
  }
}

TEST(ShippedPapers, FirstStartCopiesTheDatabaseOnce) {
  const std::string dir = TempDir();
  const std::string shipped = dir + "shipped.ppr", working = dir + "user/pref/valdernest.ppr";
  // With no shipped file there is nothing to copy, and the call reports false instead of throwing.
  EXPECT_FALSE(vn::paper::InstallPaperDatabase(shipped, working));
  {
    // The inner block closes the stream, so the bytes are on disk before the copy reads them.
    std::ofstream out(shipped, std::ios::binary);
    out << "shipped";
  }
  EXPECT_TRUE(vn::paper::InstallPaperDatabase(shipped, working));
  EXPECT_EQ(FileBytes(working), "shipped");
  {
    std::ofstream out(working, std::ios::binary);
    out << "the user's";
  }
  // A working file that already exists is kept, whatever it holds, because it may contain the
  // user's own papers.
  EXPECT_FALSE(vn::paper::InstallPaperDatabase(shipped, working));
  EXPECT_EQ(FileBytes(working), "the user's");
  EXPECT_FALSE(std::filesystem::exists(working + ".new"));
}

}  // namespace
