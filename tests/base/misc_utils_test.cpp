#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/macro_strings.h"
#include "base/misc_utils.h"

namespace {

TEST(MiscUtils, TenthsToStr) {
  const std::pair<int, const char*> cases[] = {{0, "0"},      {5, "0.5"},   {123, "12.3"}, {120, "12"},
                                               {-15, "-1.5"}, {-5, "-0.5"}, {-20, "-2"}};
  for (auto [v, s] : cases) EXPECT_EQ(TenthsToStr(v), s) << v;
}

TEST(MiscUtils, SplitStringKeepsInnerEmptyParts) {
  const std::pair<AnsiString, AnsiString> cases[] = {{"", ""},
                                                     {"a", "a\r\n"},
                                                     {"a,,b", "a\r\n\r\nb\r\n"},
                                                     {"a,b,", "a\r\nb\r\n"},
                                                     {",a", "\r\na\r\n"},
                                                     {"表,x"_sj, "表"_sj + "\r\nx\r\n"}};
  for (const auto& [s, text] : cases) EXPECT_EQ(SplitString(s, ',')->Text(), text) << s;
  EXPECT_EQ(SplitString("\x95,", ',')->Count(), 1);  // "," as a trail byte is no delimiter
}

TEST(MiscUtils, MonthNamesBecomeLiteralText) {
  TDateTime march = EncodeDate(2024, 3, 7);
  EXPECT_EQ(FormatDateWithMonthNames("$(ShortMonthC) d", march), "MAR 7");
  EXPECT_EQ(FormatDateWithMonthNames("$(LongMonthA)/$(LongMonthB)/$(ShortMonthB) yyyy", march),
            "March/march/mar 2024");
  EXPECT_THROW(FormatDateWithMonthNames("$(AppName)", march), EMacroString);
}

// A content folder .../Data/illust/ holding cat.bmp and a name whose trail
// byte is a backslash.
TEST(MiscUtils, DataFolderReferencesEndTheFolderAndNameAFileInIt) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(std::getenv("TMPDIR")) / "content";
  fs::create_directories(root / "Data" / "illust");
  const AnsiString hyou = "表"_sj;  // 0x95 0x5C
  std::ofstream(root / "Data" / "illust" / "cat.bmp") << "x";
  std::ofstream(root / "Data" / "illust" / vn::SjisToUtf8(hyou + ".bmp")) << "x";
  const AnsiString folder = root.string() + "/Data/illust/";
  struct Case {
    AnsiString File;
    bool In;
  } cases[] = {
      {"C:\\Program Files\\VN\\DATA\\Illust\\cat.bmp", true},  // a reference from Windows
      {root.string() + "/Data/illust/cat.bmp", true},
      {"D:\\data\\illust\\cat.bmp", true},
      {"C:\\VN\\Data\\illust\\" + hyou + ".bmp", true},
      {"C:\\VN\\Data\\illust\\dog.bmp", false},  // no such file there
      {"C:\\VN\\Data\\frames\\cat.bmp", false},  // another content folder
      {"C:\\VN\\Data\\cat.bmp", false},          // "\data\" alone does not end .../data/illust/
      {"C:\\VN\\illust\\cat.bmp", false},        // not in a data folder
      {"C:\\VN\\Data\\illust\\", false},         // no file name
  };
  for (const Case& c : cases) EXPECT_EQ(IsInDataFolder(c.File, folder), c.In) << c.File;
  EXPECT_TRUE(IsInDataFolder("c:\\data\\illust\\cat.bmp", folder + "*.*"));
  // The folder part must be where the path's folder ends, at its first occurrence.
  fs::create_directories(root / "Data" / "illust" / "Data" / "illust");
  std::ofstream(root / "Data" / "illust" / "Data" / "illust" / "cat.bmp") << "x";
  EXPECT_FALSE(IsInDataFolder("c:\\data\\illust\\cat.bmp", folder + "Data/illust/"));
  fs::remove_all(root);
}

TEST(MiscUtils, SameSizeWithin2mm) {
  EXPECT_TRUE(SameSizeWithin2mm({2100, 2970}, {2120, 2950}));
  EXPECT_FALSE(SameSizeWithin2mm({2100, 2970}, {2121, 2970}));
  EXPECT_FALSE(SameSizeWithin2mm({2100, 2970}, {2100, 2949}));
  EXPECT_FALSE(SameSizeWithin2mm({INT32_MIN, 0}, {INT32_MAX, 0}));
}

}  // namespace
