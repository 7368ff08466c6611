#pragma once
// The catalogue of profile fields: 56 fixed numbers in six groups (0 name,
// 1 personal, 2 personal in English, 3 company, 4 company in English, 5 free
// items). Lists carry each field's number as the line's attached value.
#include <cstdint>

#include "platform/rtl/string_list.h"

constexpr int kProfileFieldCount = 56;
constexpr int kProfileGroupCount = 6;
// A profile takes part in merge printing when this field is not empty.
constexpr int kProfileInsertField = 0;

struct TProfileFieldInfo {
  AnsiString PlainName;
  int Group;
  AnsiString GroupName;
  AnsiString AllName;
  bool Hidden;
};

// The entry of field No (0..55); std::out_of_range otherwise.
const TProfileFieldInfo& ProfileFieldInfo(int No);

// The number attached to a line of the lists below.
int ProfileFieldNumberOf(const TStrings& List, int Index);

void GetFieldNamesByNumber(TStrings& List);
void GetAllFieldNames(TStrings& List, bool WithInsert);
void GetNameFieldNames(TStrings& List);
void GetPersonalFieldNames(TStrings& List);
void GetPersonalEnglishFieldNames(TStrings& List);
void GetCompanyFieldNames(TStrings& List);
void GetCompanyEnglishFieldNames(TStrings& List);
void GetFreeFieldNames(TStrings& List);

// The Index-th visible field of a group list; -1 for a group outside 0..5.
// An Index outside the list raises EStringListError.
int GetGroupFieldNumber(int Group, int Index);

// The bound-text field number (field number + 1) of an older text object
// that named its field by group (1..6) and position; 0 (unbound) for a group
// outside that range.
int ConvertOldFieldNumber(int Index, int Group);
// The renumbering of a bound field number for a record that was in the short
// form: 1 becomes 2, n > 1 becomes n + 2, 0 stays.
int RenumberShortFormField(int n);
