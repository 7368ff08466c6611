/*
 * Keeps one record on the page with the user's edits and runs the commands over the database. A
 * command first calls WriteBack, which finds the record by its GUID and stores what was edited,
 * then changes the database, calls Changed to drop the cached cell texts, and ends in ShowRecord
 * or Reload, which fill the page from the database again. That order matters, because ShowRecord
 * overwrites the page and clears the edit flags without saving them. The index shown is only a
 * position, and WriteBack brings it up to date from the GUID. Until SetShown(true), WriteBack does
 * nothing.
 */
#include "editor/profile_registration.h"

#include "editor/profile_sort.h"
#include "platform/rtl/str_utils.h"

namespace {
const AnsiString& MergeMark() { return "○"_sj; }

// Leaves exactly kProfileFieldCount empty strings, so that a field can be set by its number
// afterwards.
void EmptyValues(TProfileInfo2& Record) {
  TStringList& values = Record.GetValues();
  values.BeginUpdate();
  values.Clear();
  for (int i = 0; i < kProfileFieldCount; ++i) values.Add(AnsiString());
  values.EndUpdate();
}
}  // namespace

TProfileRegistration::TProfileRegistration(TProfileDB2& DB) : FDB(DB) { GetAllFieldNames(FColumns, true); }

// Column 0 holds the row numbers, so column 1 is entry 0 of FColumns. Columns outside the names
// give -1, which CellText turns into an empty cell.
int TProfileRegistration::ColumnField(int Col) const {
  return Col >= 1 && Col <= FColumns.Count() ? ProfileFieldNumberOf(FColumns, Col - 1) : -1;
}

// The cache is keyed by record index, so one move or deletion would put old texts on the wrong
// rows. It is emptied before OnChanged because a redraw may ask CellText at once. The commands
// call this before ShowRecord, so FIndex and the page are still the old ones inside OnChanged.
void TProfileRegistration::Changed() {
  FCache.clear();
  if (OnChanged) OnChanged();
}

// Grid row 0 is the header, so grid row 3 shows record 2. The first cell asked of a record reads
// all its values and the other columns are then served from FCache.
AnsiString TProfileRegistration::CellText(int Col, int Row) {
  if (Row == 0) return Col >= 1 && Col <= FColumns.Count() ? FColumns[Col - 1] : AnsiString();
  if (Col == 0) return IntToStr(Row);
  const int index = Row - 1, field = ColumnField(Col);
  if (index >= FDB.GetCount() || field < 0) return AnsiString();
  auto it = FCache.find(index);
  if (it == FCache.end()) {
    // Bounds the memory: the cache is dropped whole once it holds 513 records, and the rows in
    // view fill it again.
    if (FCache.size() > 512) FCache.clear();
    std::vector<AnsiString> values;
    TProfileInfo2 record;
    try {
      FDB.ReadText(index, record);
      for (int i = 0; i < record.GetValueCount(); ++i) values.push_back(record.GetValue(i));
    } catch (const Exception&) {
      // A damaged record shows empty cells; the page says the same.
    }
    // A record that could not be read is cached too, as an empty list, so it is not read again for
    // each of its cells.
    it = FCache.emplace(index, std::move(values)).first;
  }
  return field < static_cast<int>(it->second.size()) ? it->second[static_cast<std::size_t>(field)] : AnsiString();
}

// An index outside the records gives an empty page and FIndex -1. A record that exists but cannot
// be read also gives empty values, yet keeps its index, so that it can still be moved or deleted.
void TProfileRegistration::ShowRecord(int Index) {
  TProfileInfo2 record;
  bool read = false;
  if (Index >= 0 && Index < FDB.GetCount()) {
    try {
      FDB.Read(Index, record);
      read = true;
    } catch (const Exception&) {
    }
  }
  if (!read) EmptyValues(record);
  for (int f = 0; f < kProfileFieldCount; ++f) {
    FPage.Values[f] = f < record.GetValueCount() ? record.GetValue(f) : AnsiString();
    FPage.Modified[f] = false;
  }
  // Any text in the field counts as selected, while WriteBack stores MergeMark. A record with
  // another text there is therefore brought to the mark at its next write back.
  FPage.Merge = !FPage.Values[kProfileInsertField].empty();
  FPage.Face.Assign(&record.FacePicture());
  FPage.Mark.Assign(&record.MarkPicture());
  FPage.FaceChanged = FPage.MarkChanged = false;
  FGuid = record.Guid();
  FIndex = Index >= 0 && Index < FDB.GetCount() ? Index : -1;
  if (OnPageChanged) OnPageChanged();
}

void TProfileRegistration::Reload() { ShowRecord(FIndex); }

// Merges the page into a fresh copy of the record, so that fields the user did not touch keep what
// the database holds now. The result tells whether the database was written.
bool TProfileRegistration::WriteBack() {
  if (!FShown || FIndex < 0) return false;
  TProfileInfo2 record;
  record.SetGuid(FGuid);
  int at = FDB.IndexOf(record);
  if (at >= 0) {
    try {
      FDB.Read(at, record);
    } catch (const Exception&) {
      EmptyValues(record);
    }
  } else {
    // The record has left the database. Writing at the index equal to the count appends, as in
    // AppendEmpty, and happens only if something was edited.
    at = FDB.GetCount();
    EmptyValues(record);
  }
  while (record.GetValueCount() < kProfileFieldCount) record.GetValues().Add(AnsiString());
  bool changed = false;
  // Field 0 is left out, as in Edit. The merge mark follows from FPage.Merge below, and the
  // pictures go by their flags without being compared.
  for (int f = 1; f < kProfileFieldCount; ++f)
    if (FPage.Modified[f] && FPage.Values[f] != record.GetValue(f)) {
      record.SetValue(f, FPage.Values[f]);
      changed = true;
    }
  const AnsiString mark = FPage.Merge ? MergeMark() : AnsiString();
  if (record.GetValue(kProfileInsertField) != mark) {
    record.SetValue(kProfileInsertField, mark);
    changed = true;
  }
  if (FPage.FaceChanged) {
    record.SetFacePicture(&FPage.Face);
    changed = true;
  }
  if (FPage.MarkChanged) {
    record.SetMarkPicture(&FPage.Mark);
    changed = true;
  }
  for (bool& m : FPage.Modified) m = false;
  FPage.FaceChanged = FPage.MarkChanged = false;
  FIndex = at;
  if (!changed) return false;
  FDB.Write(at, record);
  Changed();
  return true;
}

// Changes the page alone; the text reaches the database at the next WriteBack. Field numbers
// outside 1 to kProfileFieldCount - 1 are ignored.
void TProfileRegistration::Edit(int FieldNo, const AnsiString& Text) {
  if (FieldNo < 1 || FieldNo >= kProfileFieldCount) return;
  FPage.Values[FieldNo] = Text;
  FPage.Modified[FieldNo] = true;
}

// WriteBack also stores any text still pending on the page. Before the window is shown it does
// nothing, and Reload then puts the stored value back.
void TProfileRegistration::SetMerge(bool Value) {
  FPage.Merge = Value;
  WriteBack();
  Reload();
}

void TProfileRegistration::SetFace(const TPicture* Value) {
  FPage.Face.Assign(Value);
  FPage.FaceChanged = true;
  WriteBack();
  Reload();
}

void TProfileRegistration::SetMark(const TPicture* Value) {
  FPage.Mark.Assign(Value);
  FPage.MarkChanged = true;
  WriteBack();
  Reload();
}

void TProfileRegistration::RowChanged(int Index) {
  WriteBack();
  ShowRecord(Index);
}

void TProfileRegistration::EnsureRecord() {
  if (FDB.GetCount() == 0) AppendEmpty();
}

// EnsureRecord comes first so that index 0 exists as the fallback for an unknown GUID.
int TProfileRegistration::LocateGUID(const GUID& Guid) {
  EnsureRecord();
  TProfileInfo2 probe;
  probe.SetGuid(Guid);
  const int at = FDB.IndexOf(probe);
  RowChanged(at < 0 ? 0 : at);
  return FIndex;
}

bool TProfileRegistration::TakeCurrent(TProfileInfo2& Info) {
  WriteBack();
  if (FIndex < 0) return false;
  try {
    FDB.Read(FIndex, Info);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Does not write back, so that Delete can use it through EnsureRecord without storing the page of
// the record just removed.
void TProfileRegistration::AppendEmpty() {
  TProfileInfo2 record;
  EmptyValues(record);
  FDB.Write(FDB.GetCount(), record);
  Changed();
}

void TProfileRegistration::Append() {
  WriteBack();
  AppendEmpty();
  ShowRecord(FDB.GetCount() - 1);
}

// The copy goes to the end of the database, not beside its source. A source that cannot be read
// raises out of here before anything is appended.
void TProfileRegistration::Copy() {
  WriteBack();
  TProfileInfo2 source, copy;
  if (FIndex >= 0) FDB.Read(FIndex, source);
  EmptyValues(copy);
  copy.AssignContents(source);
  FDB.Write(FDB.GetCount(), copy);
  Changed();
  ShowRecord(FDB.GetCount() - 1);
}

void TProfileRegistration::Delete() {
  WriteBack();
  if (FIndex < 0) return;
  // Taken after WriteBack, which may have corrected FIndex. Deleting record 2 of three shows
  // min(2, 1) = 1; deleting the sole record shows the empty one that EnsureRecord adds, at 0.
  const int shown = FIndex;
  FDB.Delete(shown);
  EnsureRecord();
  Changed();
  // The deleted record's edits are gone with it: nothing is written back.
  ShowRecord(std::min(shown, FDB.GetCount() - 1));
}

bool TProfileRegistration::MoveUp() {
  if (FDB.GetCount() < 2 || FIndex <= 0) return false;
  MoveRecord(FIndex, FIndex - 1);
  return true;
}

bool TProfileRegistration::MoveDown() {
  if (FDB.GetCount() < 2 || FIndex < 0 || FIndex >= FDB.GetCount() - 1) return false;
  MoveRecord(FIndex, FIndex + 1);
  return true;
}

void TProfileRegistration::MoveRecord(int From, int To) {
  WriteBack();
  // Counted after WriteBack, which can append a record.
  const int count = FDB.GetCount();
  if (From < 0 || To < 0 || From >= count || To >= count || From == To) return;
  FDB.Move(From, To);
  Changed();
  ShowRecord(To);
}

void TProfileRegistration::MarkAll(bool Selected, const std::function<void(int Done, int Count)>& Step) {
  WriteBack();
  const AnsiString mark = Selected ? MergeMark() : AnsiString();
  {
    // The inner block ends the update action before Changed lets the grid read again.
    TProfileDBUpdate action(FDB);
    const int count = FDB.GetCount();
    TProfileInfo2 record;
    for (int i = 0; i < count; ++i) {
      // The text read is enough to decide. Only a record whose mark differs is read in full, so
      // that the write does not lose its pictures. Step receives the index just handled: 0 to 9
      // for ten records.
      FDB.ReadText(i, record);
      if (record.GetValueCount() > kProfileInsertField && record.GetValue(kProfileInsertField) != mark) {
        FDB.Read(i, record);
        record.SetValue(kProfileInsertField, mark);
        FDB.Write(i, record);
      }
      if (Step) Step(i, count);
    }
  }
  Changed();
  Reload();
}

// Reload keeps the position, not the record: after sorting, the page shows whichever record has
// come to the same row.
void TProfileRegistration::Sort(int FieldNo, bool Descending) {
  WriteBack();
  SortProfilesByField(FDB, FieldNo, Descending);
  Changed();
  Reload();
}

int TProfileRegistration::Search(int FieldNo, const AnsiString& Text, bool Down) {
  WriteBack();
  return SearchProfile(FDB, FIndex, FieldNo, Text, Down);
}

int TProfileRegistration::Replace(int FieldNo, const AnsiString& Search, const AnsiString& Replacement) {
  WriteBack();
  const int n = ReplaceProfiles(FDB, FieldNo, Search, Replacement);
  Changed();
  Reload();
  return n;
}
