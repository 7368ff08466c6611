#pragma once
// Growable arrays of fixed-size elements with a stream form, and an array of
// records kept as numbered streams of a compound file.
#include <cstdint>
#include <memory>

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
  void SetElementSize(int32_t size);
  int32_t Count() const { return FCount; }
  void SetCount(int32_t n);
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
  virtual void SetCount(int32_t n);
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
  void DeleteElement(const AnsiString& name);
  void GetStreamNames(TStrings& list);
  // toDisk false: the commit reaches the system's cache; the release of the
  // file brings it to the disk.
  void Commit(bool toDisk = true) { FStorage->Commit(toDisk ? STGC_DEFAULT : STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE); }
  const IStoragePtr& Storage() const { return FStorage; }
  bool ReadOnly() const { return FReadOnly; }

 private:
  IStoragePtr FStorage;
  bool FReadOnly;
};

// Opens fileName, or creates it when it does not exist.
std::unique_ptr<TStorage> OpenStorageFile(const AnsiString& fileName, bool readOnly);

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
  TIntArray& Index() { return FIndex; }

 private:
  void Grow(int32_t index);
  int32_t NewID();
  // commit false: the next commit of the file takes it along.
  void WriteLastID(bool commit = true);
  void WriteIndex();
  TStorage& Storage();

  int32_t FNextID = 0;
  TIntArray FIndex;
  std::unique_ptr<TStorage> FStorage;
  std::unique_ptr<TStream> FCurrentStream;
  AnsiString FCurrentName;
};
