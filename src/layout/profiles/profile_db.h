#pragma once
// The profile database: an ordered list of profile records in one compound
// file, one numbered stream per record. Records are identified by GUID.
//
// Each user action reaches the file in one durable commit at its end: a
// single change on its own (a write, a delete, a move), or everything
// between BeginUpdate and the matching EndUpdate (an import, a sort, a paste
// of many records; TProfileDBUpdate brackets one). A crash or a power loss
// during an action leaves the database as it was before the action; an
// action that ends early, by a cancel or an exception, commits what it did
// up to there.
#include <functional>
#include <memory>

#include "base/stream_array.h"
#include "layout/profiles/profile_info.h"

class TProfileDB2 {
 public:
  TProfileDB2();
  ~TProfileDB2();
  TProfileDB2(const TProfileDB2&) = delete;
  TProfileDB2& operator=(const TProfileDB2&) = delete;

  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  // Creates the file, and its folder, when it is missing.
  void Open();

  int GetCount() const { return FArray->GetCount(); }
  // Index = GetCount() appends; an Index past that raises EListError.
  void Write(int Index, const TProfileInfo2& Record);
  // Answers false for a record in the older short form. An Index outside the
  // records raises EListError.
  bool Read(int Index, TProfileInfo2& Record);
  bool ReadText(int Index, TProfileInfo2& Record);
  // The first position whose record has Record's GUID; -1 when none.
  int IndexOf(const TProfileInfo2& Record);
  void Delete(int Index);
  void Move(int CurIndex, int NewIndex);
  void Clear();
  // Closes the file, copies it to NewFileName (replacing it) and reopens
  // the database, also when the copy failed; a failed copy then raises
  // EOSError. Inside an action, what it changed so far is committed first
  // and the action goes on.
  void SaveCopyAs(const AnsiString& NewFileName);

  void BeginUpdate() { FArray->BeginUpdate(); }
  void EndUpdate() { FArray->EndUpdate(); }

  TStreamArray& Array() { return *FArray; }

 private:
  void CheckIndex(int Index, int Limit) const;
  TStream& RecordStream(int Index);
  void LoadRecord(int Index, TMemoryStream& Form);

  std::unique_ptr<TStreamArray> FArray;
  AnsiString FFileName;
};

// One user action on the database, from construction to destruction.
// A failed commit is raised, except while an exception unwinds.
class TProfileDBUpdate {
 public:
  explicit TProfileDBUpdate(TProfileDB2& DB) : FDB(DB) { FDB.BeginUpdate(); }
  ~TProfileDBUpdate() noexcept(false) { FDB.EndUpdate(); }
  TProfileDBUpdate(const TProfileDBUpdate&) = delete;
  TProfileDBUpdate& operator=(const TProfileDBUpdate&) = delete;

 private:
  TProfileDB2& FDB;  // not its array, which SaveCopyAs replaces
};

using TProfileMakeKey = std::function<void(void* MakeKeyData, TStrings& Keys, TProfileInfo2& Record)>;
using TProfileCompare = std::function<int32_t(void* CompareData, TStrings& Keys1, TStrings& Keys2)>;

// Reorders the records by the keys MakeKey gives each of them, as one
// action. Not stable: records with equal keys may change their order.
void SortProfileDB(TProfileDB2& DB, const TProfileCompare& Compare, void* CompareData,
                   const TProfileMakeKey& MakeKey, void* MakeKeyData);

// The comma text of a key list: a key holding a byte up to 32, a double
// quote or a comma is quoted (inner quotes doubled); one empty key is "".
AnsiString ProfileKeysToText(const TStrings& Keys);
// The keys of such a text (the CSV line rule: quoted keys, keys ending at a
// comma or a control byte, no empty key after a final comma).
void ProfileKeysFromText(const AnsiString& Text, TStrings& Keys);

// The database every window shares; its file name is set by the main window.
TProfileDB2& GlobalProfileDB();
// "$(ProfileDB)": the database file in the user preference folder.
AnsiString DefaultProfileDBFileName();
