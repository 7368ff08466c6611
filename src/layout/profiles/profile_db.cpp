/*
 * Keeps profile records as streams of a TStreamArray and passes them through memory: a record is
 * serialised completely before it is written, and loaded completely before it is parsed. All
 * operations share the one FArray, whose update depth brackets the changes of an action. The file
 * name has to be set before Open, and Open has to come before any use of records. Sorting reads
 * the records once, sorts their key texts paired with ids, and hands back only the new order of
 * ids.
 */
#include "layout/profiles/profile_db.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/app_frame.h"
#include "base/csv_table.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"

TProfileDB2::TProfileDB2() : FArray(std::make_unique<TStreamArray>()) {}

TProfileDB2::~TProfileDB2() = default;

// A bare file name has no folder part, so no folder is created for it.
void TProfileDB2::Open() {
  // At first start the user preference folder does not exist yet.
  if (!FileExists(FFileName) && !ExtractFileDir(FFileName).empty()) ForceDirectories(ExtractFileDir(FFileName));
  FArray->Open(FFileName);
}

void TProfileDB2::CheckIndex(int Index, int Limit) const {
  // Out-of-range positions would otherwise grow the array with empty records.
  if (Index < 0 || Index >= Limit) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TStream& TProfileDB2::RecordStream(int Index) {
  TStream* s = FArray->GetStream(Index);
  s->SetPosition(0);
  return *s;
}

// The record form is written and read in many small pieces; the file sees
// each record in one piece.
void TProfileDB2::Write(int Index, const TProfileInfo2& Record) {
  CheckIndex(Index, GetCount() + 1);
  // The record is serialised before the action begins, so an exception in SaveToStream leaves the
  // stored record untouched.
  TMemoryStream form;
  Record.SaveToStream(form);
  TProfileDBUpdate action(*this);
  TStream& s = RecordStream(Index);
  const auto* bytes = static_cast<const uint8_t*>(form.Memory());
  for (int64_t done = 0; done < form.Size();) {
    // The count passed to WriteBuffer is 32 bits wide, so a large form goes out in pieces of at
    // most 1 GiB.
    const auto n = static_cast<int32_t>(std::min<int64_t>(form.Size() - done, 1 << 30));
    s.WriteBuffer(bytes + done, n);
    done += n;
  }
  // Nothing of a longer earlier record stays behind in the file.
  if (s.Size() > form.Size()) s.SetSize(form.Size());
  FArray->CloseStream();
}

void TProfileDB2::LoadRecord(int Index, TMemoryStream& Form) {
  CheckIndex(Index, GetCount());
  TStream& s = RecordStream(Index);
  // Memory grows with what was read, not with the size the file claims.
  int64_t done = 0;
  while (true) {
    // A stream of 2.5 MiB is read as 1, 1 and 0.5 MiB; then want is 0 and the loop ends. A short
    // or failed read ends it as well, and the SetSize after the loop cuts the form down to the
    // bytes that arrived.
    const int64_t want = std::min<int64_t>(s.Size() - done, 1 << 20);
    if (want <= 0) break;
    Form.SetSize(done + want);
    const int32_t got = s.Read(static_cast<uint8_t*>(Form.Memory()) + done, static_cast<int32_t>(want));
    done += std::max(got, 0);
    if (got < want) break;
  }
  Form.SetSize(done);
  Form.SetPosition(0);
}

bool TProfileDB2::Read(int Index, TProfileInfo2& Record) {
  TMemoryStream form;
  LoadRecord(Index, form);
  return Record.LoadFromStream(form);
}

bool TProfileDB2::ReadText(int Index, TProfileInfo2& Record) {
  TMemoryStream form;
  LoadRecord(Index, form);
  return Record.LoadTextFromStream(form);
}

// Loads one record after another until a GUID matches, so a search without a match reads the whole
// database.
int TProfileDB2::IndexOf(const TProfileInfo2& Record) {
  TProfileInfo2 r;
  for (int i = 0; i < GetCount(); ++i) {
    ReadText(i, r);
    if (r.SameGUID(Record)) return i;
  }
  return -1;
}

void TProfileDB2::Delete(int Index) { FArray->Delete(Index); }

void TProfileDB2::Move(int CurIndex, int NewIndex) {
  CheckIndex(CurIndex, GetCount());
  CheckIndex(NewIndex, GetCount());
  FArray->Move(CurIndex, NewIndex);
}

void TProfileDB2::Clear() { FArray->Clear(); }

void TProfileDB2::SaveCopyAs(const AnsiString& NewFileName) {
  // The depth is carried over to the new array, because callers inside an action still have their
  // EndUpdate calls to make and each needs its BeginUpdate. A reference taken from Array() before
  // this call dangles afterwards.
  const int updates = FArray->UpdateCount();
  FArray.reset();
  // The copy replaces an older one only once it is complete on the disk.
  const int err = vn::CopyFileReplacing(vn::SysPath(FFileName), vn::SysPath(NewFileName));
  FArray = std::make_unique<TStreamArray>();
  for (int i = 0; i < updates; ++i) FArray->BeginUpdate();
  FArray->Open(FFileName);
  if (err) throw EOSError("Cannot copy \"" + FFileName + "\" to \"" + NewFileName + "\": " + std::strerror(err));
}

// ---- keys ----

AnsiString ProfileKeysToText(const TStrings& Keys) {
  TCSVStringList row;
  row.Assign(Keys);
  return row.GetCommaText();
}

void ProfileKeysFromText(const AnsiString& Text, TStrings& Keys) {
  TCSVStringList row;
  row.ParseCSVLine(Text);
  Keys.Assign(row);
}

namespace {

struct TSortPair {
  AnsiString Keys;
  int32_t ID;
};

// Quicksort over key texts, parsed again for each comparison. FKeys and FPivot are shared by all
// levels of recursion; this works because Sort recurses only after a partition is finished, and
// the loop parses a new pivot before it compares again.
class TProfileSorter {
 public:
  TProfileSorter(std::vector<TSortPair>& Pairs, const TProfileCompare& Compare, void* Data)
      : FPairs(Pairs), FCompare(Compare), FData(Data) {}

  void Sort(int L, int R) {
    while (L < R) {
      int I = L, J = R;
      // The pivot's keys are held apart: exchanges move the pair itself.
      FPivot.ParseCSVLine(FPairs[(L + R) / 2].Keys);
      while (I <= J) {
        while (I < R && CompareWithPivot(I) < 0) ++I;
        while (J > L && CompareWithPivot(J) > 0) --J;
        if (I <= J) {
          std::swap(FPairs[I], FPairs[J]);
          ++I;
          --J;
        }
      }
      if (L < J) Sort(L, J);
      L = I;
    }
  }

 private:
  int32_t CompareWithPivot(int Index) {
    FKeys.ParseCSVLine(FPairs[Index].Keys);
    return FCompare(FData, FKeys, FPivot);
  }

  std::vector<TSortPair>& FPairs;
  const TProfileCompare& FCompare;
  void* FData;
  // Keys past the end of a list read as empty.
  TCSVStringList FKeys, FPivot;
};

}  // namespace

void SortProfileDB(TProfileDB2& DB, const TProfileCompare& Compare, void* CompareData,
                   const TProfileMakeKey& MakeKey, void* MakeKeyData) {
  TProfileDBUpdate action(DB);
  const int count = DB.GetCount();
  // Taken in the order in which the loop below reads the records, so that ids[i] belongs to record
  // i.
  const std::vector<int32_t> ids = DB.Array().IDs();
  std::vector<TSortPair> pairs;
  pairs.reserve(count);
  TCSVStringList keys;
  TProfileInfo2 record;
  for (int i = 0; i < count; ++i) {
    keys.Clear();
    DB.ReadText(i, record);
    MakeKey(MakeKeyData, keys, record);
    pairs.push_back({keys.GetCommaText(), ids[static_cast<size_t>(i)]});
  }
  if (count > 1) TProfileSorter(pairs, Compare, CompareData).Sort(0, count - 1);
  std::vector<int32_t> order;
  order.reserve(pairs.size());
  for (const TSortPair& p : pairs) order.push_back(p.ID);
  DB.Array().SetOrder(order);
  DB.Array().CloseStream();
}

// Built at the first call, without a file name and not yet open.
TProfileDB2& GlobalProfileDB() {
  static TProfileDB2 db;
  return db;
}

AnsiString DefaultProfileDBFileName() { return AppExpandMacros("$(ProfileDB)"); }
