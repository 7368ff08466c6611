/*
 * Sorts, searches and replaces directly on the profile database, with no page or window state.
 * Sorting gives SortProfileDB two texts per record, the normalised value and the old place, and a
 * comparison over them. Searching reads text alone, while replacing reads whole records because it
 * writes them back.
 */
#include "editor/profile_sort.h"

#include <cstdio>
#include <vector>

#include "base/japanese_conversion.h"
#include "layout/profiles/profile_fields.h"
#include "platform/rtl/str_utils.h"

// Half-width ｱ, hiragana あ and katakana ア all become ア, so they compare equal and the old place
// decides between them.
AnsiString ProfileSortKey(const AnsiString& Value) { return HiraganaToKatakana(HanToZen(AnsiUpperCase(Value))); }

namespace {
struct TSortParams {
  int FieldNo;
  bool Descending;
};
}  // namespace

void SortProfilesByField(TProfileDB2& DB, int FieldNo, bool Descending) {
  TSortParams params{FieldNo, Descending};
  // Counts the calls of makeKey, so it is a record's old place as long as the keys are made once
  // per record in database order.
  int position = 0;
  // The record's old place is the second key, so that equal keys keep their order.
  const TProfileMakeKey makeKey = [&position](void* Data, TStrings& Keys, TProfileInfo2& Record) {
    const auto& p = *static_cast<TSortParams*>(Data);
    const AnsiString value = p.FieldNo >= 0 && p.FieldNo < Record.GetValueCount() ? Record.GetValue(p.FieldNo)
                                                                                  : "";
    char place[16];
    // Padded with zeros because the places are compared as text: unpadded, "10" would come before
    // "9".
    std::snprintf(place, sizeof place, "%010d", position++);
    Keys.Add(ProfileSortKey(value));
    Keys.Add(place);
  };
  const TProfileCompare compare = [](void* Data, TStrings& Keys1, TStrings& Keys2) -> int32_t {
    const auto& p = *static_cast<TSortParams*>(Data);
    int c = AnsiCompareText(Keys1.Strings(0), Keys2.Strings(0));
    // Only the value's order is reversed. The place stays ascending, so equal values keep their
    // order in a descending sort too.
    if (p.Descending) c = -c;
    return c != 0 ? c : CompareStr(Keys1.Strings(1), Keys2.Strings(1));
  };
  SortProfileDB(DB, compare, &params, makeKey, &params);
}

// An empty Text matches an empty value through the equality.
bool ProfileValueMatches(const AnsiString& Value, const AnsiString& Text) {
  return Value == Text || AnsiPos(Text, Value) > 0;
}

namespace {
// The list is built at the first call and kept for the rest of the run.
const std::vector<int>& VisibleFields() {
  static const std::vector<int> fields = [] {
    TStringList names;
    GetAllFieldNames(names, false);
    std::vector<int> r;
    for (int i = 0; i < names.Count(); ++i) r.push_back(ProfileFieldNumberOf(names, i));
    return r;
  }();
  return fields;
}

// A field missing from a short record reads as empty, so an empty Text finds it.
AnsiString FieldOf(const TProfileInfo2& Record, int FieldNo) {
  return FieldNo >= 0 && FieldNo < Record.GetValueCount() ? Record.GetValue(FieldNo) : AnsiString();
}
}  // namespace

int SearchProfile(TProfileDB2& DB, int Start, int FieldNo, const AnsiString& Text, bool Down) {
  const int step = Down ? 1 : -1;
  const int count = DB.GetCount();
  TProfileInfo2 record;
  // The start record itself is not tested. Start -1 with Down begins at record 0; a failed search
  // from a record ends at count going down and at -1 going up.
  int i = Start + step;
  for (; i >= 0 && i < count; i += step) {
    DB.ReadText(i, record);
    if (FieldNo == kSearchAllFields) {
      for (int f : VisibleFields())
        if (ProfileValueMatches(FieldOf(record, f), Text)) return i;
    } else if (ProfileValueMatches(FieldOf(record, FieldNo), Text)) {
      return i;
    }
  }
  return i;
}

int ReplaceProfiles(TProfileDB2& DB, int FieldNo, const AnsiString& Search, const AnsiString& Replace) {
  TProfileDBUpdate action(DB);
  int changed = 0;
  TProfileInfo2 record;
  for (int i = 0; i < DB.GetCount(); ++i) {
    DB.Read(i, record);
    if (FieldNo < 0 || FieldNo >= record.GetValueCount()) continue;
    const AnsiString value = record.GetValue(FieldNo);
    AnsiString result = value;
    // Equality comes first so that an empty Search can fill empty values; non-empty values are
    // then left alone. Otherwise replacing X by Y turns aXbX into aYbY.
    if (value == Search)
      result = Replace;
    else if (!Search.empty())
      result = StringReplace(value, Search, Replace, rfReplaceAll);
    // Records that come out the same are neither written nor counted, for example when Search and
    // Replace are equal.
    if (result == value) continue;
    record.SetValue(FieldNo, result);
    DB.Write(i, record);
    ++changed;
  }
  return changed;
}
