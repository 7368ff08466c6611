/*
 * Holds the fixed table of profile fields and fills string lists from it. A field's number is its
 * row in the table; GroupOrder arranges these numbers by group, and AddGroup turns them into
 * lines. Each line made by AddGroup carries its field number in the object slot, so a selected
 * line leads back to its field although hidden fields are left out. The last two functions convert
 * field numbers kept by older records and text objects.
 */
#include "layout/profiles/profile_fields.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// The row position is the field number, so moving, inserting or removing a row changes what the
// numbers in GroupOrder refer to. The number of rows has to equal kProfileFieldCount, which
// ProfileFieldInfo uses as its limit. GroupName suits a list of one group; AllName keeps fields
// apart when groups are mixed, as with TEL1 in groups 3 and 4.
const std::vector<TProfileFieldInfo>& Fields() {
  static const std::vector<TProfileFieldInfo> table = {
      {"差込"_sj, 0, "差込"_sj, "差込"_sj, false},
      {"氏名"_sj, 0, "氏名"_sj, "氏名"_sj, false},
      {"ふりがな"_sj, 0, "ふりがな"_sj, "ふりがな"_sj, false},
      {"ローマ字"_sj, 0, "ローマ字"_sj, "ローマ字"_sj, false},
      {"ニックネーム"_sj, 0, "ニックネーム"_sj, "ニックネーム"_sj, false},
      {"郵便番号"_sj, 1, "郵便番号"_sj, "郵便番号"_sj, false},
      {"住所１"_sj, 1, "住所１"_sj, "住所１"_sj, false},
      {"住所２"_sj, 1, "住所２"_sj, "住所２"_sj, false},
      {"TEL", 1, "TEL", "TEL", false},
      {"FAX", 1, "FAX", "FAX", false},
      {"携帯電話"_sj, 1, "携帯電話"_sj, "携帯電話"_sj, false},
      {"ポケットベル"_sj, 1, "ポケットベル"_sj, "ポケットベル"_sj, true},
      {"E-Mail(パソコン)"_sj, 1, "E-Mail(パソコン)"_sj, "E-Mail(パソコン)"_sj, false},
      {"URL(パソコン)"_sj, 1, "URL(パソコン)"_sj, "URL(パソコン)"_sj, false},
      {"ZIP(Personal)", 2, "ZIP", "ZIP(Personal)", false},
      {"Address1(Personal)", 2, "Address1", "Address1(Personal)", false},
      {"Address2(Personal)", 2, "Address2", "Address2(Personal)", false},
      {"TEL(Personal)", 2, "TEL", "TEL(Personal)", false},
      {"FAX(Personal)", 2, "FAX", "FAX(Personal)", false},
      {"Mobile(Personal)", 2, "Mobile", "Mobile(Personal)", false},
      {"Pager Number(Personal)", 2, "Pager Number", "Pager Number(Personal)", true},
      {"E-Mail(携帯)"_sj, 1, "E-Mail(携帯)"_sj, "E-Mail(携帯)"_sj, false},
      {"URL(携帯)"_sj, 1, "URL(携帯)"_sj, "URL(携帯)"_sj, false},
      {"会社名"_sj, 3, "会社名"_sj, "会社名"_sj, false},
      {"部署名１"_sj, 3, "部署名１"_sj, "部署名１"_sj, false},
      {"部署名２"_sj, 3, "部署名２"_sj, "部署名２"_sj, false},
      {"役職"_sj, 3, "役職"_sj, "役職"_sj, false},
      {"会社郵便番号"_sj, 3, "郵便番号"_sj, "会社郵便番号"_sj, false},
      {"会社住所１"_sj, 3, "住所１"_sj, "会社住所１"_sj, false},
      {"会社住所２"_sj, 3, "住所２"_sj, "会社住所２"_sj, false},
      {"会社TEL1"_sj, 3, "TEL1", "会社TEL1"_sj, false},
      {"会社TEL2"_sj, 3, "TEL2", "会社TEL2"_sj, false},
      {"会社FAX"_sj, 3, "FAX", "会社FAX"_sj, false},
      {"会社携帯電話"_sj, 3, "携帯電話"_sj, "会社携帯電話"_sj, false},
      {"会社ポケットベル"_sj, 3, "ポケットベル"_sj, "会社ポケットベル"_sj, true},
      {"会社E-Mail(パソコン)"_sj, 3, "E-Mail(パソコン)"_sj, "会社E-Mail(パソコン)"_sj, false},
      {"会社URL(パソコン)"_sj, 3, "URL(パソコン)"_sj, "会社URL(パソコン)"_sj, false},
      {"Company Name", 4, "Company Name", "Company Name", false},
      {"Department", 4, "Department", "Department", false},
      {"Section", 4, "Section", "Section", false},
      {"Position", 4, "Position", "Position", false},
      {"ZIP(Company)", 4, "ZIP", "ZIP(Company)", false},
      {"Address1(Company)", 4, "Address1", "Address1(Company)", false},
      {"Address2(Company)", 4, "Address2", "Address2(Company)", false},
      {"TEL1(Company)", 4, "TEL1", "TEL1(Company)", false},
      {"TEL2(Company)", 4, "TEL2", "TEL2(Company)", false},
      {"FAX(Company)", 4, "FAX", "FAX(Company)", false},
      {"Mobile(Company)", 4, "Mobile", "Mobile(Company)", false},
      {"Pager Number(Company)", 4, "Pager Number", "Pager Number(Company)", true},
      {"会社E-Mail(携帯)"_sj, 3, "E-Mail(携帯)"_sj, "会社E-Mail(携帯)"_sj, false},
      {"会社URL(携帯)"_sj, 3, "URL(携帯)"_sj, "会社URL(携帯)"_sj, false},
      {"自由項目1"_sj, 5, "自由項目1"_sj, "自由項目1"_sj, false},
      {"自由項目2"_sj, 5, "自由項目2"_sj, "自由項目2"_sj, false},
      {"自由項目3"_sj, 5, "自由項目3"_sj, "自由項目3"_sj, false},
      {"自由項目4"_sj, 5, "自由項目4"_sj, "自由項目4"_sj, false},
      {"自由項目5"_sj, 5, "自由項目5"_sj, "自由項目5"_sj, false},
  };
  return table;
}

// Group lists in the order dialogs offer them, hidden fields included.
const std::vector<int>& GroupOrder(int Group) {
  // Together the lists hold each number from 0 to 55 once. Fields 21, 22, 49 and 50 stand in the
  // table after the rows of another group, so a group is not always one run of rows. Group is not
  // checked here; callers keep it within 0..5.
  static const std::vector<int> orders[kProfileGroupCount] = {
      {0, 1, 2, 3, 4},
      {5, 6, 7, 8, 9, 10, 11, 12, 13, 21, 22},
      {14, 15, 16, 17, 18, 19, 20},
      {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 49, 50},
      {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48},
      {51, 52, 53, 54, 55},
  };
  return orders[Group];
}

// The pointer only carries the number and must never be dereferenced or freed, so a list that
// receives it must not own its objects. Field 0 becomes a null pointer and reads back as 0.
TObject* NumberTag(int No) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(No)); }

void AddGroup(TStrings& List, int Group, bool AllNames, bool WithInsert) {
  for (int no : GroupOrder(Group)) {
    const TProfileFieldInfo& f = Fields()[no];
    if (f.Hidden || (no == kProfileInsertField && !WithInsert)) continue;
    List.AddObject(AllNames ? f.AllName : f.GroupName, NumberTag(no));
  }
}

void GetGroupFieldNames(TStrings& List, int Group) {
  List.BeginUpdate();
  List.Clear();
  AddGroup(List, Group, false, true);
  List.EndUpdate();
}

}  // namespace

const TProfileFieldInfo& ProfileFieldInfo(int No) {
  if (No < 0 || No >= kProfileFieldCount) throw std::out_of_range("profile field number");
  return Fields()[No];
}

int ProfileFieldNumberOf(const TStrings& List, int Index) {
  return static_cast<int>(reinterpret_cast<intptr_t>(List.Objects(Index)));
}

void GetFieldNamesByNumber(TStrings& List) {
  List.BeginUpdate();
  List.Clear();
  // Hidden fields stay in and no number is attached: here the line index itself is the field
  // number.
  for (const TProfileFieldInfo& f : Fields()) List.Add(f.PlainName);
  List.EndUpdate();
}

void GetAllFieldNames(TStrings& List, bool WithInsert) {
  List.BeginUpdate();
  List.Clear();
  // Field 0 occurs only in group 0, so WithInsert matters in this call alone. Groups 1 to 4 then
  // use the long names, since some short ones occur in several groups.
  AddGroup(List, 0, false, WithInsert);
  for (int g = 1; g <= 4; ++g) AddGroup(List, g, true, true);
  AddGroup(List, 5, false, true);
  List.EndUpdate();
}

void GetNameFieldNames(TStrings& List) { GetGroupFieldNames(List, 0); }
void GetPersonalFieldNames(TStrings& List) { GetGroupFieldNames(List, 1); }
void GetPersonalEnglishFieldNames(TStrings& List) { GetGroupFieldNames(List, 2); }
void GetCompanyFieldNames(TStrings& List) { GetGroupFieldNames(List, 3); }
void GetCompanyEnglishFieldNames(TStrings& List) { GetGroupFieldNames(List, 4); }
void GetFreeFieldNames(TStrings& List) { GetGroupFieldNames(List, 5); }

int GetGroupFieldNumber(int Group, int Index) {
  if (Group < 0 || Group >= kProfileGroupCount) return -1;
  TStringList list;
  // Index counts visible lines, so it is looked up in the finished list and not in GroupOrder. In
  // group 1, Index 6 gives field 12, because the hidden field 11 has no line.
  GetGroupFieldNames(list, Group);
  return ProfileFieldNumberOf(list, Index);
}

// Bound numbers are field numbers plus 1. The results run 1 to 2, 2 to 4, 3 to 5, so 1 and 3, the
// numbers of fields 0 and 2, never come out. Apply it only once to a number: a second pass would
// turn 2 into 4.
int RenumberShortFormField(int n) {
  if (n == 1) return 2;
  return n > 1 ? n + 2 : n;
}

int ConvertOldFieldNumber(int Index, int Group) {
  if (Group < 1 || Group > kProfileGroupCount) return 0;
  int s = 0;
  if (Group > 1) {
    for (int g = 0; g < Group - 1; ++g) s += static_cast<int>(GroupOrder(g).size());
    // RenumberShortFormField adds these 2 back. Group 2 with Index 1 gives s = 5 - 2 = 3, and the
    // sum 4 becomes 6, which is field 5 plus 1.
    s -= 2;
  }
  return RenumberShortFormField(Index + s);
}
