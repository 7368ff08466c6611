#pragma once
// What the profile registration window does, apart from its widgets: the
// record shown on the pages with the user's pending edits, and every
// command over the database. Pending edits always go back to the record
// they were typed into (found by its GUID) before anything moves, sorts,
// replaces, deletes or marks records, and when the window closes.
#include <functional>
#include <map>
#include <memory>

#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"

class TProfileRegistration {
 public:
  explicit TProfileRegistration(TProfileDB2& DB);
  TProfileDB2& DB() { return FDB; }

  // The pages: values of the shown record with the user's edits.
  struct TPage {
    AnsiString Values[kProfileFieldCount];
    bool Modified[kProfileFieldCount] = {};
    bool Merge = false;
    TPictureEx Face, Mark;
    bool FaceChanged = false, MarkChanged = false;
  };
  const TPage& Page() const { return FPage; }
  // The user typed into the box of field FieldNo.
  void Edit(int FieldNo, const AnsiString& Text);
  // "差込み選択" clicked: written back at once.
  void SetMerge(bool Value);
  // A new face or mark picture (null empties it), written back at once.
  void SetFace(const TPicture* Value);
  void SetMark(const TPicture* Value);

  // Set once the window is shown; before that nothing is written back.
  void SetShown(bool Value) { FShown = Value; }
  bool Shown() const { return FShown; }

  // The shown record's index, -1 for none.
  int Index() const { return FIndex; }
  // The grid's selection moved to record Index (writes back, then shows it).
  void RowChanged(int Index);
  // Positions on the record with that GUID, the first one when none has it;
  // an empty database gets one empty record first. Answers the index.
  int LocateGUID(const GUID& Guid);
  // Writes back pending edits, then reads the shown record with pictures.
  bool TakeCurrent(TProfileInfo2& Info);
  // Writes the page into its record when anything changed; true when it did.
  bool WriteBack();
  // Shows record Index again from the database.
  void Reload();

  void Append();  // "追加"
  void Copy();    // "複写"
  void Delete();  // "削除"
  bool MoveUp();
  bool MoveDown();
  // A row dragged from position From to To (0-based records).
  void MoveRecord(int From, int To);
  // "全選択" / "全解除"; Step is called with (done, count) per record.
  void MarkAll(bool Selected, const std::function<void(int Done, int Count)>& Step = {});
  void Sort(int FieldNo, bool Descending);
  // The found index, or one outside the records.
  int Search(int FieldNo, const AnsiString& Text, bool Down);
  int Replace(int FieldNo, const AnsiString& Search, const AnsiString& Replacement);

  // The grid: header names, row numbers and values; cached per record until
  // the database changes.
  AnsiString CellText(int Col, int Row);
  const TStringList& ColumnNames() const { return FColumns; }
  int ColumnField(int Col) const;
  // Called whenever the grid must be drawn again (rows may have moved).
  std::function<void()> OnChanged;
  // Called whenever the page shows another record or its values.
  std::function<void()> OnPageChanged;

 private:
  void ShowRecord(int Index);
  void AppendEmpty();
  void Changed();
  void EnsureRecord();

  TProfileDB2& FDB;
  TPage FPage;
  GUID FGuid{};
  int FIndex = -1;
  bool FShown = false;
  TStringList FColumns;
  std::map<int, std::vector<AnsiString>> FCache;
};
