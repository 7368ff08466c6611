#pragma once
// Growable arrays of fixed-size elements with a stream form, and an array of
// records kept as numbered streams of a compound file.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/storage/structured_storage.h"

VN_DECLARE_EXCEPTION(EStreamArray, Exception)

class TArrayData : public TPersistent {
 public:
  TArrayData() = default;
  void Assign(const TPersistent* source) override;
  void Clear();
  int32_t ElementSize() const { return FElementSize; }
  void SetElementSize(int32_t Value);
  int32_t Count() const { return FCount; }
  void SetCount(int32_t Value);
  // Grows the array with zeroed elements when index is at or past the end.
  void* GetItemAddress(int32_t index);
  void Delete(int32_t index);
  void Insert(int32_t index);
  void Move(int32_t curIndex, int32_t newIndex);
  void SaveToStream(TStream& stream);
  // Raises EReadError for negative sizes and data beyond the stream's end.
  void LoadFromStream(TStream& stream);
  TMemoryStream& Data() { return FData; }

 private:
  uint8_t* Bytes() { return static_cast<uint8_t*>(FData.Memory()); }
  TMemoryStream FData;
  int32_t FElementSize = 0;
  int32_t FCount = 0;
};

class TIntArray : public TPersistent {
 public:
  TIntArray();
  void Assign(const TPersistent* source) override;
  virtual int32_t GetItem(int32_t index);
  virtual void SetItem(int32_t index, int32_t value);
  virtual void SetCount(int32_t Value);
  virtual int32_t GetCount() const;
  virtual void SaveToStream(TStream& stream);
  // Also rejects an element size other than 4.
  virtual void LoadFromStream(TStream& stream);
  void Clear();
  void Move(int32_t curIndex, int32_t newIndex);
  void Delete(int32_t index) { FData.Delete(index); }

 private:
  TArrayData FData;
};

class TStorage {
 public:
  TStorage(IStoragePtr storage, bool readOnly) : FStorage(std::move(storage)), FReadOnly(readOnly) {}
  bool ElementExists(const AnsiString& name);
  // Opened with the access mode when it exists, else created; the caller owns it.
  std::unique_ptr<TStream> OpenStream(const AnsiString& name);
  // A new empty stream, replacing any element of that name.
  std::unique_ptr<TStream> CreateStream(const AnsiString& name);
  void DeleteElement(const AnsiString& name);
  void GetStreamNames(TStrings& list);
  // Durable: the file opens with the new state after a power loss.
  void Commit() { FStorage->Commit(STGC_DEFAULT); }
  // Counts every change of the file.
  uint64_t ChangeCount() const { return FStorage->ChangeCount(); }
  const IStoragePtr& Storage() const { return FStorage; }
  bool ReadOnly() const { return FReadOnly; }

 private:
  IStoragePtr FStorage;
  bool FReadOnly;
};

// Opens fileName, or creates it when it does not exist.
std::unique_ptr<TStorage> OpenStorageFile(const AnsiString& fileName, bool readOnly);

class TStreamArray;

// One action on a stream array, from construction to destruction.
class TStreamArrayUpdate {
 public:
  explicit TStreamArrayUpdate(TStreamArray& Array);
  // A failed commit is raised, except while an exception unwinds.
  ~TStreamArrayUpdate() noexcept(false);
  TStreamArrayUpdate(const TStreamArrayUpdate&) = delete;
  TStreamArrayUpdate& operator=(const TStreamArrayUpdate&) = delete;

 private:
  TStreamArray& FArray;
};

// Every change is part of an action, and the file gets an action's changes,
// with "LastID" and "Index" as they stand at its end, in one durable commit
// when it ends: a crash or a power loss leaves the file as the last action
// left it. An action runs from BeginUpdate to the matching EndUpdate (an
// import, a sort, a paste of many records); outside them each change is one
// (Delete, Move, Clear, Open), and so are the writes through an element
// stream, which end when the stream is closed.
class TStreamArray {
 public:
  TStreamArray() = default;
  ~TStreamArray();
  TStreamArray(const TStreamArray&) = delete;
  TStreamArray& operator=(const TStreamArray&) = delete;

  void Open(const AnsiString& fileName);
  int32_t GetCount() const { return FIndex.GetCount(); }
  // Owned by the array until the next GetStream, CloseStream, Clear, Open,
  // the deletion of its element or destruction.
  TStream* GetStream(int32_t index);
  AnsiString GetStreamName(int32_t index);
  // An index outside the array raises EListError and changes nothing.
  void Delete(int32_t index);
  void Move(int32_t curIndex, int32_t newIndex);
  void Clear();
  void CloseStream();
  int32_t NextID() const { return FNextID; }
  // The ids in element order.
  std::vector<int32_t> IDs() const;
  // Puts the elements in the order of ids, which must hold the ids of the
  // array, each once; anything else raises EStreamArray and changes nothing.
  void SetOrder(const std::vector<int32_t>& Value);

  void BeginUpdate();
  // The end of the outermost one commits. Its failure is raised, except
  // while another exception unwinds: the changes then wait for the next
  // commit.
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 private:
  void Grow(int32_t index);
  int32_t NewID();
  // Writes what changed and commits it when anything did.
  void Finish();
  void WriteLastID();
  void WriteIndex();
  TStorage& Storage();

  int32_t FNextID = 0;
  TIntArray FIndex;
  std::unique_ptr<TStorage> FStorage;
  std::unique_ptr<TStream> FCurrentStream;
  AnsiString FCurrentName;
  int FUpdateCount = 0;
  int FUncaught = 0;  // exceptions already unwinding when the outermost update began
  bool FLastIDChanged = false, FIndexChanged = false;
  uint64_t FCommittedChanges = 0;
};
