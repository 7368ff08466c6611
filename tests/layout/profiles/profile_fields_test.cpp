/*
 * Checks the tables that tie profile field numbers to names, groups and older numbering. A field's
 * number is its position in the full list, but group lists leave fields out and reorder them, so
 * Numbers recovers the number behind each list position. The expected values are written out, so a
 * change to the field tables has to be matched here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "layout/profiles/profile_fields.h"

namespace {

std::vector<int> Numbers(const TStrings& list) {
  std::vector<int> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(ProfileFieldNumberOf(list, i));
  return r;
}

TEST(ProfileFields, NamesByNumberAreThePlainNames) {
  TStringList list;
  // The getter must empty the list first; otherwise this entry would shift every position away
  // from its field number.
  list.Add("stale");
  GetFieldNamesByNumber(list);
  ASSERT_EQ(list.Count(), kProfileFieldCount);
  EXPECT_EQ(list[0], "差込"_sj);
  EXPECT_EQ(list[11], "ポケットベル"_sj);
  EXPECT_EQ(list[20], "Pager Number(Personal)");
  EXPECT_EQ(list[27], "会社郵便番号"_sj);
  EXPECT_EQ(list[49], "会社E-Mail(携帯)"_sj);
  EXPECT_EQ(list[55], "自由項目5"_sj);
}

TEST(ProfileFields, GroupListsInDialogOrderWithoutHiddenFields) {
  struct Case {
    std::function<void(TStrings&)> get;
    std::vector<int> numbers;
    int index;
    AnsiString name;
  };
  // The index is a position in the group's list, not a field number: position 4 of the company
  // list is field 27, whose name here lacks the company prefix it has in the full list.
  const Case cases[] = {
      {GetNameFieldNames, {0, 1, 2, 3, 4}, 0, "差込"_sj},
      {GetPersonalFieldNames, {5, 6, 7, 8, 9, 10, 12, 13, 21, 22}, 8, "E-Mail(携帯)"_sj},
      {GetPersonalEnglishFieldNames, {14, 15, 16, 17, 18, 19}, 0, "ZIP"},
      {GetCompanyFieldNames, {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 49, 50}, 4, "郵便番号"_sj},
      {GetCompanyEnglishFieldNames, {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}, 10, "Mobile"},
      {GetFreeFieldNames, {51, 52, 53, 54, 55}, 4, "自由項目5"_sj},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.Add("stale");
    c.get(list);
    EXPECT_EQ(Numbers(list), c.numbers);
    EXPECT_EQ(list[c.index], c.name);
  }
}

TEST(ProfileFields, AllFieldsListUsesQualifiedNamesAndOptionalInsertField) {
  TStringList without, with;
  GetAllFieldNames(without, false);
  GetAllFieldNames(with, true);
  EXPECT_EQ(without.Count(), 51);
  ASSERT_EQ(with.Count(), 52);
  EXPECT_EQ(ProfileFieldNumberOf(with, 0), 0);
  EXPECT_EQ(ProfileFieldNumberOf(without, 0), 1);
  std::set<int> seen;
  for (int n : Numbers(with)) seen.insert(n);
  for (int hidden : {11, 20, 34, 48}) EXPECT_FALSE(seen.count(hidden)) << hidden;
  // As many different numbers as entries, so no field is listed twice.
  EXPECT_EQ(seen.size(), 52u);
  // Group 2 follows group 1 under its qualified names.
  const int zip = with.IndexOf("ZIP(Personal)");
  ASSERT_GE(zip, 0);
  // Five name fields and ten personal ones come first, so the entry before this one is the last
  // personal field, number 22.
  EXPECT_EQ(with[zip - 1], "URL(携帯)"_sj);
  EXPECT_EQ(with.IndexOf("ZIP"), -1);
  EXPECT_GE(with.IndexOf("会社郵便番号"_sj), 0);
  EXPECT_EQ(with[51], "自由項目5"_sj);
}

TEST(ProfileFields, GroupFieldNumberSkipsHiddenAndRefusesBadIndex) {
  EXPECT_EQ(GetGroupFieldNumber(1, 7), 13);
  EXPECT_EQ(GetGroupFieldNumber(1, 8), 21);
  // Positions 0 to 10 are fields 23 to 33; field 34 is hidden, so position 11 gives 35.
  EXPECT_EQ(GetGroupFieldNumber(3, 11), 35);
  EXPECT_EQ(GetGroupFieldNumber(6, 0), -1);
  EXPECT_EQ(GetGroupFieldNumber(-1, 0), -1);
  // An unknown group answers -1, but a bad position in a known group throws. Group 0 has five
  // fields, so 5 is the first position past its end.
  EXPECT_THROW(GetGroupFieldNumber(0, 5), EStringListError);
  EXPECT_THROW(GetGroupFieldNumber(5, -1), EStringListError);
}

TEST(ProfileFields, OldFieldNumbersConvert) {
  struct Case {
    int index, group, fieldNo;
  };
  // Results run one above the field numbers used elsewhere: the fifth entry of group 6 gives 56
  // for field 55. That leaves 0 to mean no field, as for groups 0 and 7.
  const Case cases[] = {
      {1, 1, 2},  {2, 1, 4},  {4, 1, 6},  {1, 2, 6}, {1, 3, 17},
      {1, 4, 24}, {1, 5, 40}, {5, 6, 56}, {1, 0, 0}, {1, 7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertOldFieldNumber(c.index, c.group), c.fieldNo) << c.index << "/" << c.group;
  EXPECT_EQ(RenumberShortFormField(0), 0);
  // The shift grows from one here to two for number 3, so a fixed offset would not do.
  EXPECT_EQ(RenumberShortFormField(1), 2);
  EXPECT_EQ(RenumberShortFormField(3), 5);
}

}  // namespace
