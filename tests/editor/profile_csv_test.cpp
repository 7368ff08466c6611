/*
 * Exercises the CSV exchange of the profile database without any window. A header line is turned
 * into a mapping, whose index is the profile column and whose value is the CSV column, and that
 * mapping steers the import of the records read from a file. Export goes the other way, and the
 * round trip joins both to compare the stored fields. Further tests feed damaged text, pictures
 * that are missing or unreadable, and cancellation, and check which rows remain. Each test works
 * in its own TestProfileDB, whose folder also holds the files it writes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "editor/profile_csv.h"
#include "editor/profile_test_db.h"
#include "graphics/formats/picture_registry.h"
#include "platform/rtl/str_utils.h"

namespace {

namespace fs = std::filesystem;
using vn::test::TestProfileDB;

// Creates the parent folders first, since the picture test writes into a subfolder. Binary mode
// keeps "\n" and "\r\n" exactly as given, which the line break cases depend on.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The stream buffer iterator copies white space and line breaks too, which formatted reading
  // with >> would drop.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 2 x 2 24-bit BMP.
std::string SmallBmp() {
  // The file size is 70: 54 bytes of headers plus two rows of 8 bytes. A row holds two pixels of 3
  // bytes, 6 in all, and is padded to a multiple of 4.
  std::string b = "BM";
  // BMP numbers are little-endian, so the lowest byte goes out first whatever the byte order of
  // the machine.
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  };
  auto le16 = [&](uint16_t v) {
    b += static_cast<char>(v);
    b += static_cast<char>(v >> 8);
  };
  le32(70), le32(0), le32(54);
  le32(40), le32(2), le32(2), le16(1), le16(24), le32(0), le32(16), le32(2835), le32(2835), le32(0), le32(0);
  // The explicit length 8 keeps the two padding zeros; built from the bare literal, the string
  // would end before them.
  for (int row = 0; row < 2; ++row) b += std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
  return b;
}

// Parses the line as an import would and returns one entry for each profile column: the CSV column
// tied to it, or kUnmappedColumn.
std::vector<int> Mapping(const AnsiString& headerLine) {
  TCSVStringList header;
  header.ParseCSVLine(headerLine);
  return GuessProfileCSVMapping(header);
}

// Returns the position in the column list, not the field number; the two differ, as column 13
// holds field 22. An unknown name gives -1, so check the result before using it as an index.
int ColumnOf(const AnsiString& name) {
  const auto& c = ProfileCSVColumns();
  for (std::size_t i = 0; i < c.size(); ++i)
    if (c[i].Name == name) return static_cast<int>(i);
  return -1;
}

TEST(ProfileCSV, ColumnListHas51FieldsAndTwoPaths) {
  const auto& c = ProfileCSVColumns();
  ASSERT_EQ(c.size(), 53u);
  EXPECT_EQ(c[14].Name, "ZIP(Personal)");
  EXPECT_EQ(c[14].Field, 14);
  EXPECT_EQ(c[13].Field, 22);
  EXPECT_EQ(c[50].Field, 55);
  EXPECT_EQ(c[51].Field, kFacePathColumn);
  EXPECT_EQ(c[52].Name, "マークイメージパス"_sj);
  // Fields 0, 11, 20 and 34 have no CSV column. Field 0 is the merge mark, which therefore gets
  // lost in an export.
  for (const auto& col : c) EXPECT_TRUE(col.Field != 0 && col.Field != 11 && col.Field != 20 && col.Field != 34);
}

// Each case names a header line, one profile column and the CSV column expected for it. The cases
// fix the order of the guess: the column's own name wins over an alias, and of two equal header
// fields the first is taken.
TEST(ProfileCSV, HeaderGuess) {
  struct Case {
    AnsiString header, column;
    int expect;
  } cases[] = {
      {"氏名,フリガナ,メモ１"_sj, "氏名"_sj, 0},
      {"氏名,フリガナ,メモ１"_sj, "自由項目1"_sj, 2},
      {"氏名,フリガナ,メモ１"_sj, "ふりがな"_sj, kUnmappedColumn},  // no alias for it
      {"x,E-MAIL"_sj, "E-Mail(パソコン)"_sj, 1},                    // through the alias "e-mail"
      {"x,E-MAIL"_sj, "E-Mail(携帯)"_sj, kUnmappedColumn},
      {"url(パソコン)"_sj, "URL(パソコン)"_sj, 0},                   // directly, case ignored
      {"ｕｒｌ(パソコン)"_sj, "URL(パソコン)"_sj, kUnmappedColumn},  // full-width letters are not ASCII ones
      {"会社e-mail,e-mail(Company)"_sj, "会社E-Mail(パソコン)"_sj, 0},
      {"会社e-mail,e-mail(Company)"_sj, "会社E-Mail(携帯)"_sj, 1},
      {"イメージパス,写真イメージパス"_sj, "写真イメージパス"_sj, 1},  // the name before the alias
      {"a,氏名,氏名"_sj, "氏名"_sj, 1},                                // the first equal field
  };
  for (const Case& c : cases) {
    const int col = ColumnOf(c.column);
    ASSERT_GE(col, 0) << c.column;
    EXPECT_EQ(Mapping(c.header)[static_cast<std::size_t>(col)], c.expect) << c.header << " / " << c.column;
  }
  // Case is also ignored among full-width letters, though a full-width letter does not match its
  // ASCII twin, as the ｕｒｌ case above shows.
  EXPECT_TRUE(SameHeaderName("Ｅ－ＭＡＩＬ"_sj, "ｅ－ｍａｉｌ"_sj));
  EXPECT_FALSE(SameHeaderName("ヘ"_sj, "ジ"_sj));  // trail bytes 'w' and 'W' are not letters
}

// Values that break naive CSV code.
const std::vector<AnsiString>& HardValues() {
  static const std::vector<AnsiString> v = {
      "a,b",       "say \"hi\"", " lead",     "trail ",       "",        "one\ntwo",      "one\r\ntwo",
      "ｱｲｳｴｵﾞ"_sj, "表"_sj,      "ソフト"_sj, "能力,表示"_sj, "C:\\new", "\\\\srv\\x",    "tab\there",
      "\"",        "\"\"",       "x\"",       "\n",           "plain",   "東京都港区"_sj, "ソ\\表\"能"_sj,
  };
  return v;
}

// Writes 1000 records full of awkward values, exports them with a header, imports the file into a
// second database and compares field by field.
TEST(ProfileCSV, ThousandRecordsRoundTripEveryField) {
  TestProfileDB source("roundtrip-src");
  const auto& hard = HardValues();
  // Counts the columns that hold text; the two picture path columns behind them are left out of
  // the loops.
  const int fields = ProfileCSVFieldColumns();
  {
    TProfileDBUpdate action(source.db());
    for (int i = 0; i < 1000; ++i) {
      TProfileInfo2 r;
      vn::test::EmptyRecord(r);
      // The 21 hard values are shifted by 7 for each record. Record 1 thus starts with value 7,
      // the half-width katakana, and as there are more columns than values, a record holds each
      // value at least once.
      for (int k = 0; k < fields; ++k)
        r.SetValue(ProfileCSVColumns()[k].Field, hard[static_cast<std::size_t>(i * 7 + k) % hard.size()]);
      r.SetValue(0, "○"_sj);  // merge marks are not exported
      source.db().Write(i, r);
    }
  }
  const fs::path file = source.Folder / "out.csv";
  ASSERT_TRUE(ExportProfileCSV(source.db(), file.string(), true));
  const std::string bytes = ReadBytes(file);
  EXPECT_EQ(bytes.substr(0, 5), "氏名,"_sj);
  EXPECT_NE(bytes.find("マークイメージパス\r\n"_sj), std::string::npos);
  // A comma or a leading blank forces quotes around a value.
  EXPECT_NE(bytes.find("\"a,b\""), std::string::npos);
  EXPECT_NE(bytes.find("\" lead\""), std::string::npos);

  TestProfileDB target("roundtrip-dst");
  TCSVLines lines;
  ReadProfileCSVFile(file.string(), lines);
  // One header and 1000 records. Many values contain line breaks, so this count also shows that a
  // break inside quotes does not end a record.
  ASSERT_EQ(lines.Count(), 1001);
  TCSVStringList header;
  ParseProfileCSVRecord(lines.View(0), header);
  const std::vector<int> mapping = GuessProfileCSVMapping(header);
  // A header written by the export has to guess back to the identity, including the two path
  // columns.
  for (std::size_t k = 0; k < mapping.size(); ++k) EXPECT_EQ(mapping[k], static_cast<int>(k));
  TProfileImportOptions options;
  options.SkipFirst = true;
  EXPECT_EQ(ImportProfileCSV(target.db(), lines, mapping, options, source.Folder.string()), 1000);
  ASSERT_EQ(target.db().GetCount(), 1000);
  for (int i = 0; i < 1000; ++i) {
    TProfileInfo2 a, b;
    source.db().Read(i, a);
    target.db().Read(i, b);
    // The source had ○ here, but the merge mark does not travel.
    EXPECT_EQ(b.GetValue(0), "");
    for (int k = 0; k < fields; ++k) {
      const int f = ProfileCSVColumns()[k].Field;
      ASSERT_EQ(b.GetValue(f), a.GetValue(f)) << "record " << i << " field " << f;
    }
    EXPECT_EQ(b.FacePicture().Graphic(), nullptr);
    // An imported profile gets a GUID of its own, so it does not pass for the one it was exported
    // from.
    EXPECT_FALSE(b.SameGUID(a));
  }
}

TEST(ProfileCSV, ImportOptionsHeaderClearAndEncoding) {
  TestProfileDB t("options");
  t.Add({{1, "keep"}});
  const fs::path file = t.Folder / "list.csv";
  WriteBytes(file, "氏名,住所１\r\n山田,東京\r\n"_sj);
  TCSVLines lines;
  ReadProfileCSVFile(file.string(), lines);
  const auto mapping = Mapping("氏名,住所１"_sj);
  // Without skipping, the header is a profile; without clearing, rows append.
  EXPECT_EQ(ImportProfileCSV(t.db(), lines, mapping, {}, ""), 2);
  ASSERT_EQ(t.db().GetCount(), 3);
  EXPECT_EQ(t.Value(0, 1), "keep");
  EXPECT_EQ(t.Value(1, 1), "氏名"_sj);
  EXPECT_EQ(t.Value(2, 6), "東京"_sj);
  // The two flags skip the header and clear the database first, so the three profiles from before
  // give way to the single row 山田.
  EXPECT_EQ(ImportProfileCSV(t.db(), lines, mapping, {true, true}, ""), 1);
  ASSERT_EQ(t.db().GetCount(), 1);
  EXPECT_EQ(t.Value(0, 1), "山田"_sj);

  // A UTF-8 file with a byte-order mark; what code page 932 lacks becomes "?".
  WriteBytes(file,
             "\xEF\xBB\xBF\xE6\xB0\x8F\xE5\x90\x8D,\xE4\xBD\x8F\xE6\x89\x80\xEF\xBC\x91\r\n"
             "\xE5\xB1\xB1\xE7\x94\xB0\xF0\x9F\x98\x80,x\r\n");
  // Reading replaces what lines held before, so the same object can be used again.
  ReadProfileCSVFile(file.string(), lines);
  TCSVStringList header;
  ParseProfileCSVRecord(lines.View(0), header);
  EXPECT_EQ(GuessProfileCSVMapping(header)[static_cast<std::size_t>(ColumnOf("住所１"_sj))], 1);
  TCSVStringList row;
  ParseProfileCSVRecord(lines.View(1), row);
  // The character after 山田 takes four bytes in UTF-8 but becomes a single "?".
  EXPECT_EQ(row[0], "山田?"_sj);
}

// Every line of a damaged file still yields one profile. An unclosed quote ends with its line and
// keeps the comma, so "abc,def is one field and X,Y stays a record of its own. A NUL ends the data
// of its line: B and C are dropped, while D,E on the next line arrives.
TEST(ProfileCSV, DamagedFilesImportWithoutLosingAnything) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<AnsiString, AnsiString>> profiles;  // fields 1 and 2
  } cases[] = {
      {"unclosed quote", "\"abc,def\r\nX,Y\r\n", {{"abc,def", ""}, {"X", "Y"}}},
      {"unclosed quote at the end", "A,\"open", {{"A", "open"}}},
      {"NUL byte", std::string("A\0B,C\nD,E", 9), {{"A", ""}, {"D", "E"}}},
      {"not Shift-JIS", "\xFF\xFE,\xA0\x80\r\nA,\x81", {{"\xFF\xFE", "\xA0\x80"}, {"A", "\x81"}}},
      {"line without a field", "A\r\n\r\nB", {{"A", ""}, {"", ""}, {"B", ""}}},
      {"only a break", "\n", {{"", ""}}},
      {"quotes only", "\"\"\"\",\"", {{"\"", ""}}},
  };
  std::vector<int> identity;
  // The two path columns stay untied, so no damaged text is taken for the path of a picture.
  for (int k = 0; k < 53; ++k) identity.push_back(k < 51 ? k : kUnmappedColumn);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProfileDB t("damaged");
    // A record from before shows that the import appends and leaves existing rows alone.
    t.Add({{1, "before"}});
    const fs::path file = t.Folder / "d.csv";
    WriteBytes(file, c.bytes);
    TCSVLines lines;
    ReadProfileCSVFile(file.string(), lines);
    EXPECT_EQ(ImportProfileCSV(t.db(), lines, identity, {}, t.Folder.string()),
              static_cast<int>(c.profiles.size()));
    ASSERT_EQ(t.db().GetCount(), 1 + static_cast<int>(c.profiles.size()));
    EXPECT_EQ(t.Value(0, 1), "before");
    for (std::size_t i = 0; i < c.profiles.size(); ++i) {
      EXPECT_EQ(t.Value(static_cast<int>(i) + 1, 1), c.profiles[i].first) << i;
      EXPECT_EQ(t.Value(static_cast<int>(i) + 1, 2), c.profiles[i].second) << i;
    }
  }
  // A field of 1 MB imports whole.
  TestProfileDB t("big");
  // 1 << 20 is 1,048,576 characters, which no fixed line buffer of ordinary size would hold. The
  // last record of this file also lacks its line break.
  const std::string big(1 << 20, 'x');
  WriteBytes(t.Folder / "big.csv", "\"" + big + "\",b\r\nc");
  TCSVLines lines;
  ReadProfileCSVFile((t.Folder / "big.csv").string(), lines);
  EXPECT_EQ(ImportProfileCSV(t.db(), lines, identity, {}, ""), 2);
  EXPECT_EQ(t.Value(0, 1), big);
  EXPECT_EQ(t.Value(0, 2), "b");
  EXPECT_EQ(t.Value(1, 1), "c");
}

// Five rows cover the outcomes: a has both pictures, b names a missing file and is imported
// without one, c names none, and d names a file that exists but cannot be read, which ends the
// import before e.
TEST(ProfileCSV, PicturePathsResolveBesideTheFile) {
  vn::graphics::InitializePictureFormats();
  TestProfileDB t("pictures");
  // In Shift-JIS both 表 and ソ end in a backslash byte, so a path split byte by byte would break at
  // the wrong places.
  WriteBytes(t.Folder / fs::path(u8"表") / fs::path(u8"ソ.bmp"), SmallBmp());
  WriteBytes(t.Folder / "mark.bmp", SmallBmp());
  WriteBytes(t.Folder / "broken.bmp", "not a picture");
  const int face = ColumnOf("写真イメージパス"_sj), mark = ColumnOf("マークイメージパス"_sj);
  std::vector<int> mapping(53, kUnmappedColumn);
  mapping[0] = 0;
  mapping[static_cast<std::size_t>(face)] = 1;
  mapping[static_cast<std::size_t>(mark)] = 2;
  TCSVLines lines;
  WriteBytes(t.Folder / "p.csv",
             "a,表\\ソ.bmp,mark.bmp\r\nb,missing.bmp,\r\nc,,\r\nd,broken.bmp,\r\ne,mark.bmp,\r\n"_sj);
  ReadProfileCSVFile((t.Folder / "p.csv").string(), lines);
  try {
    ImportProfileCSV(t.db(), lines, mapping, {}, t.Folder.string());
    ADD_FAILURE() << "an unreadable picture ends the import";
  } catch (const EProfileCSVPicture& e) {
    // The message counts records from 1, and no header was skipped, so d is number 4.
    EXPECT_NE(AnsiString(e.what()).find("4"), AnsiString::npos) << e.what();
    EXPECT_NE(AnsiString(e.what()).find("broken.bmp"), AnsiString::npos) << e.what();
  }
  // The rows before it stay, committed.
  ASSERT_EQ(t.db().GetCount(), 3);
  // Opening the database again shows that the three rows were stored and not just held by the open
  // object.
  TProfileDB2& reopened = t.Reopen();
  ASSERT_EQ(reopened.GetCount(), 3);
  TProfileInfo2 r;
  reopened.Read(0, r);
  EXPECT_EQ(r.FacePicture().Width(), 2);
  EXPECT_EQ(r.MarkPicture().Width(), 2);
  reopened.Read(1, r);
  EXPECT_EQ(r.FacePicture().Graphic(), nullptr);
  reopened.Read(2, r);
  EXPECT_EQ(r.GetValue(1), "c");
}

TEST(ProfileCSV, CancelKeepsImportedRowsAndLeavesTheExportTarget) {
  TestProfileDB t("cancel");
  for (int i = 0; i < 20; ++i) t.Add({{1, "n" + std::to_string(i)}});
  const fs::path file = t.Folder / "out.csv";
  WriteBytes(file, "old file\r\n");
  int asked = 0;
  std::vector<std::pair<int, int>> progress;
  // True on the fifth question alone. The counter lives outside the lambda, so it has to be set
  // back to 0 before the lambda is used for a second run.
  const auto cancelAtFive = [&] { return ++asked == 5; };
  EXPECT_FALSE(ExportProfileCSV(t.db(), file.string(), false, cancelAtFive, [&](int done, int total) {
    progress.push_back({done, total});
  }));
  // A cancelled export leaves the old target byte for byte as it was.
  EXPECT_EQ(ReadBytes(file), "old file\r\n");
  // Six reports, because the start (0, 20) is reported as well as each of the five records done.
  ASSERT_EQ(progress.size(), 6u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 20));
  EXPECT_EQ(progress.back(), std::make_pair(5, 20));
  // Nothing else may remain in the folder, such as a half-written output file.
  for (const auto& entry : fs::directory_iterator(t.Folder))
    EXPECT_TRUE(entry.path().filename() == "out.csv" || entry.path().filename() == "profiles.vkp") << entry.path();

  ASSERT_TRUE(ExportProfileCSV(t.db(), file.string(), false));
  EXPECT_EQ(ReadBytes(file).substr(0, 4), "n0,,");
  TCSVLines lines;
  ReadProfileCSVFile(file.string(), lines);
  TestProfileDB into("cancel-into");
  // Without this reset the counter would go on from its old value, pass 5 without meeting it, and
  // the import would run to the end.
  asked = 0;
  std::vector<int> identity(53, kUnmappedColumn);
  identity[0] = 0;
  // The count returned is the rows already imported, not a failure value, and those five are still
  // there after reopening.
  EXPECT_EQ(ImportProfileCSV(into.db(), lines, identity, {}, "", cancelAtFive), 5);
  EXPECT_EQ(into.Reopen().GetCount(), 5);
}

}  // namespace
