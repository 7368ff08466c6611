#include <gtest/gtest.h>

#include "editor/profile_sort.h"
#include "editor/profile_test_db.h"
#include "platform/rtl/str_utils.h"

namespace {

using vn::test::TestProfileDB;

constexpr int kName = 1, kReading = 2, kAddress = 6, kPager = 11, kFree1 = 51;

// A few hundred records: name "nNNN", reading cycling through kana kinds.
void FillMany(TestProfileDB& t, int count) {
  const AnsiString readings[] = {"さとう"_sj, "サトウ"_sj, "ｻﾄｳ"_sj,      "あべ"_sj,
                                 "ｱﾍﾞ"_sj,    "やまだ"_sj, "Ｙａｍａ"_sj, "yAMA"};
  TProfileDBUpdate action(t.db());
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%03d", i);
    t.Add({{kName, name}, {kReading, readings[i % 8]}, {kAddress, i % 5 ? "東京都"_sj : AnsiString()}});
  }
}

TEST(ProfileSort, ReadingKindsAreEqualKeysAndKeepTheirOrder) {
  TestProfileDB t("sort");
  FillMany(t, 300);
  SortProfilesByField(t.db(), kReading, false);
  ASSERT_EQ(t.db().GetCount(), 300);
  // Letters first ("Ｙａｍａ" and "yAMA" fold to one key), then アベ (ｱﾍﾞ and
  // あべ together), サトウ and ヤマダ.
  const std::vector<std::pair<AnsiString, int>> groups = {{"ＹＡＭＡ"_sj, 74},
                                                          {"アベ"_sj, 75},
                                                          {"サトウ"_sj, 114},
                                                          {"ヤマダ"_sj, 37}};
  int at = 0;
  for (const auto& [key, n] : groups) {
    AnsiString previous;
    for (int i = 0; i < n; ++i, ++at) {
      EXPECT_EQ(AnsiCompareText(ProfileSortKey(t.Value(at, kReading)), key), 0) << at;
      const AnsiString name = t.Value(at, kName);
      EXPECT_LT(previous, name) << "equal keys keep their order at " << at;
      previous = name;
    }
  }
  EXPECT_EQ(at, 300);
  SortProfilesByField(t.db(), kReading, true);
  EXPECT_EQ(ProfileSortKey(t.Value(0, kReading)), "ヤマダ"_sj);
  EXPECT_EQ(AnsiCompareText(ProfileSortKey(t.Value(299, kReading)), "ＹＡＭＡ"_sj), 0);
  EXPECT_LT(t.Value(0, kName), t.Value(1, kName)) << "descending keeps equal keys in order too";
}

TEST(ProfileSort, SortKeyConversions) {
  EXPECT_EQ(ProfileSortKey("ｻﾄｳ"_sj), "サトウ"_sj);
  EXPECT_EQ(ProfileSortKey("さとう"_sj), "サトウ"_sj);
  EXPECT_EQ(ProfileSortKey("abc"), "ＡＢＣ"_sj);
}

TEST(ProfileSearch, EdgeCases) {
  TestProfileDB t("search");
  FillMany(t, 200);
  t.Add({{kName, "表示"_sj}, {kPager, "secret"}, {0, "○"_sj}});  // 200
  t.Add({{kFree1, "ソフト\\x"_sj}});                             // 201
  struct Case {
    int start, field;
    AnsiString text;
    bool down;
    int expect;
  } cases[] = {
      {-1, kName, "n007", true, 7},
      {7, kName, "n007", true, 202},  // starts after the shown record
      {0, kName, "n00", false, -1},   // upwards from the first reads nothing
      {150, kName, "n00", false, 9},  // upwards to the nearest
      {-1, kAddress, "", true, 0},    // empty text: the next empty value
      {0, kAddress, "", true, 5},
      {-1, kSearchAllFields, "\\", true, 201},  // not the trail byte of 表 or ソ
      {-1, kSearchAllFields, "\\x", true, 201},
      {-1, kSearchAllFields, "secret", true, 202},  // the hidden pager field is not searched
      {-1, kSearchAllFields, "○"_sj, true, 202},    // nor field 0
      {-1, kSearchAllFields, "表示"_sj, true, 200},
      {-1, kName, "N007", true, 202},  // case kept apart
      {202, kName, "n", true, 203},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchProfile(t.db(), c.start, c.field, c.text, c.down), c.expect) << c.text << " from " << c.start;
}

TEST(ProfileReplace, EdgeCases) {
  TestProfileDB t("replace");
  FillMany(t, 200);  // every fifth address empty
  t.Add({{kAddress, "東京都東京都"_sj}, {kFree1, "表\\表"_sj}});
  struct Case {
    int field;
    AnsiString search, replace;
    int count;
    int probe;
    AnsiString after;
  } cases[] = {
      {kAddress, "", "未定"_sj, 40, 0, "未定"_sj},  // empty values only, equality path
      {kAddress, "東京都"_sj, "大阪府"_sj, 161, 200, "大阪府大阪府"_sj},
      {kAddress, "大阪府"_sj, "", 161, 1, ""},  // equal values become the replacement
      {kFree1, "\\", "/", 1, 200, "表/表"_sj},  // trail bytes of 表 stay
      {kName, "N0", "x", 0, 0, "n000"},         // case kept apart
      {kAddress, "nothing", "x", 0, 0, "未定"_sj},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceProfiles(t.db(), c.field, c.search, c.replace), c.count) << c.search;
    EXPECT_EQ(t.Value(c.probe, c.field), c.after) << c.search;
  }
  EXPECT_EQ(t.db().GetCount(), 201);
}

}  // namespace
