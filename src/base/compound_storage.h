#pragma once
// Storages addressed by "\" paths inside a compound file, streams that are
// library streams, roots on files and on temporary files, and name lists
// that keep themselves in a stream.
#include <memory>
#include <vector>

#include "platform/rtl/date_time.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/storage/ole_stream.h"
#include "platform/storage/structured_storage.h"

// 16-bit file-open mode -> STGM flags ($FFFF creates).
uint32_t FileModeToStgMode(uint16_t mode);

class TRootStorage;

class TDocStorage {
 public:
  // Path is resolved against Parent's path; missing storages are created
  // when ACreate. A nil Parent makes an unopened object (roots only).
  TDocStorage(TDocStorage* Parent, bool ACreate, const AnsiString& Path);
  virtual ~TDocStorage();
  TDocStorage(const TDocStorage&) = delete;
  TDocStorage& operator=(const TDocStorage&) = delete;

  bool StreamExists(const AnsiString& Path);
  bool StorageExists(const AnsiString& Path);
  // False when the element did not exist; other failures raise.
  bool DeleteElement(const AnsiString& Path);
  // Move into NewPath's folder under its last name; also the rename.
  void MoveElement(const AnsiString& OldPath, const AnsiString& NewPath);
  void CopyTo(TDocStorage* Dest);
  void GetStorageNames(TStrings& List);
  void GetStreamNames(TStrings& List);

  const AnsiString& Path() const { return FPath; }
  TRootStorage* Root() const { return FRoot; }
  const IStoragePtr& Storage() const { return FChain.back(); }
  const std::vector<IStoragePtr>& Chain() const { return FChain; }
  // Resolves Path against this object's path (EPathUtil above the root).
  AnsiString Resolve(const AnsiString& Path) const;

 protected:
  friend class TRootStorage;
  TDocStorage() = default;
  // Opens the storages named by items below the root into chain, sharing
  // open ones; returns the failure code and leaves done at the failed name.
  HRESULT OpenChain(const std::vector<AnsiString>& items, uint32_t mode, std::vector<IStoragePtr>& chain,
                    size_t& done) const;
  AnsiString FPath;
  TRootStorage* FRoot = nullptr;
  std::vector<IStoragePtr> FChain;
};

class TDocStream : public TOleStream {
 public:
  // fmCreate creates missing storages and replaces an existing stream.
  TDocStream(TDocStorage* Storage, uint16_t Mode, const AnsiString& Path);
  void SetSize(int64_t Value) override;
  TDocStorage* Folder() const { return FFolder.get(); }

 private:
  std::unique_ptr<TDocStorage> FFolder;
};

class TRootStorage : public TDocStorage {
 public:
  TRootStorage(IStoragePtr Storage, uint16_t Mode);
  ~TRootStorage() override;
  bool HasChanged();
  // With Clear the next HasChanged reports a change.
  void TakeSnapshot(bool Clear = false);
  TDateTime GetModifiedTime();
  uint32_t Mode() const { return FMode; }
  const std::vector<TDocStorage*>& OpenStorages() const { return FOpenStorages; }

 protected:
  friend class TDocStorage;
  TRootStorage();
  void SetRootStorage(IStoragePtr Value);
  uint32_t FMode = 0;
  std::vector<TDocStorage*> FOpenStorages;
  uint64_t FSnapshot = 0;
};

class TFileStorage : public TRootStorage {
 public:
  TFileStorage(const AnsiString& FileName, uint16_t Mode);
};

class TTemporaryStorage : public TRootStorage {
 public:
  TTemporaryStorage();
  // The old content stays when reading fails.
  void LoadFromFile(const AnsiString& FileName);
  // Writes a new file beside FileName and renames it over; on failure the
  // old file is untouched and the new one removed.
  void SaveToFile(const AnsiString& FileName);

 private:
  IStoragePtr CreateTempFile();
};

class TDocNameList : public TStringList {
 public:
  TDocNameList(TDocStorage* Storage, const AnsiString& Path);
  int AddNewName();
  AnsiString GetElementPath(int Index) const;
  void DeleteElement(int Index);
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  int32_t Counter() const { return FCounter; }
  void SetCounter(int32_t Value) { FCounter = Value; }
  const AnsiString& Prefix() const { return FPrefix; }
  TDocStream* Stream() const { return FStream.get(); }
  TDocStorage* Folder() const { return FStream->Folder(); }

 protected:
  void Changed() override;

 private:
  std::unique_ptr<TDocStream> FStream;
  int32_t FCounter = 0;
  AnsiString FPrefix;
  bool FLoading = false;
};

class TDocStreamList : public TDocNameList {
 public:
  using TDocNameList::TDocNameList;
  // The caller owns the stream.
  std::unique_ptr<TDocStream> OpenStream(int Index, uint16_t Mode);
  bool StreamExists(int Index);
  void DeleteStream(int Index);
};

class TDocStorageList : public TDocNameList {
 public:
  using TDocNameList::TDocNameList;
  std::unique_ptr<TDocStorage> OpenStorage(int Index, bool ACreate);
  void DeleteStorage(int Index);
};

// Global memory blocks as the clipboard hands them over: a handle owns a
// resizable block of bytes until GlobalFree.
struct TGlobalBlock;
using HGLOBAL = TGlobalBlock*;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
HGLOBAL GlobalAlloc(uint32_t flags, size_t size);
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t size, uint32_t flags);
size_t GlobalSize(HGLOBAL block);
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

VN_DECLARE_EXCEPTION(EGMEMStream, EStreamError)

// A memory stream whose memory is a global block.
class TGMEMStream : public TCustomMemoryStream {
 public:
  TGMEMStream();
  // Works directly on the block; it cannot grow, and is never freed here.
  explicit TGMEMStream(HGLOBAL Handle);
  ~TGMEMStream() override;
  TGMEMStream(const TGMEMStream&) = delete;
  TGMEMStream& operator=(const TGMEMStream&) = delete;
  int32_t Write(const void* buffer, int32_t count) override;
  void SetSize(int64_t Value) override;
  // Hands the block, sized to the stream, to the caller; the stream is empty after.
  HGLOBAL DetachHandle();
  bool Attached() const { return FAttached; }

 private:
  HGLOBAL FBlock = nullptr;
  bool FAttached = false;
};
