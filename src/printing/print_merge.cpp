/*
 * Picks profile records by whether the field at kProfileInsertField holds text, and turns a merge
 * step into a record to fill objects from. Build has to run before a marked-only list can resolve
 * its steps.
 */
#include "printing/print_merge.h"

// The database's and the text objects' headers cannot meet in one unit.
#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"

namespace {
bool Marked(const TProfileInfo2& Record) {
  return Record.GetValueCount() > kProfileInsertField && !Record.GetValue(kProfileInsertField).empty();
}
}  // namespace

int CountMarkedProfiles(TProfileDB2& DB) {
  int marked = 0;
  TProfileInfo2 record;
  for (int i = 0; i < DB.GetCount(); ++i) {
    DB.ReadText(i, record);
    marked += Marked(record);
  }
  return marked;
}

void TMergeProfileList::Build(bool OnlySelected) {
  FOnlySelected = OnlySelected;
  FIndexes.clear();
  const int n = FDB.GetCount();
  FIndexes.reserve(size_t(n));
  TProfileInfo2 record;
  for (int i = 0; i < n; ++i) {
    FDB.ReadText(i, record);
    if (Marked(record)) FIndexes.push_back(i);
  }
}

void TMergeProfileList::Clear() { FIndexes.clear(); }

// With records 2 and 5 marked, step 1 gives 5 and step 2 gives -1. When unmarked records merge
// too, Index passes through unchecked, so FillObjects tests the range itself.
int TMergeProfileList::Index(int Index) const {
  if (!FOnlySelected) return Index;
  return Index >= 0 && size_t(Index) < FIndexes.size() ? FIndexes[size_t(Index)] : -1;
}

void TMergeProfileList::FillObjects(TDOList& List, int Index) {
  const int r = this->Index(Index);
  if (r < 0 || r >= FDB.GetCount()) return;
  TProfileInfo2 record;
  FDB.Read(r, record);
  FillObjectsFromProfile(List, record, false, false);
}
