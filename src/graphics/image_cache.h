#pragma once
// The preview cache: one compound file holding a stream per picture file,
// found by the picture's path and valid while the file keeps its size and
// last-write time. The file has a limit in megabytes; lowering the limit
// below the file's size trims entries and compacts the file.
#include <cstdint>
#include <memory>

#include "base/compound_storage.h"
#include "graphics/picture_ex.h"
#include "platform/classes/component.h"

class TImageCacheItem : public TComponent {
  VN_CLASS(TImageCacheItem, TComponent)
 public:
  explicit TImageCacheItem(TComponent* Owner = nullptr);
  ~TImageCacheItem() override;

  // The low 32 bits of the source file's size.
  uint32_t Size() const { return FSize; }
  void SetSize(uint32_t Value) { FSize = Value; }
  // The source file's last write, 100 ns ticks since 1601 (UTC).
  int64_t Time() const { return FTime; }
  void SetTime(int64_t Value) { FTime = Value; }
  TPictureEx& Picture() const { return *FPicture; }
  void SetPicture(const TPictureEx* Value) { FPicture->Assign(Value); }

  // Empties the picture; False when the file is not found, else records its
  // size and time.
  bool ReadFileInfo(const AnsiString& FileName);
  // The picture is not empty and the file still has the recorded size and time.
  bool IsValidFor(const AnsiString& FileName) const;
  void SaveToStream(TStream& Stream) const;
  // A positive flag is an empty entry: nothing follows it.
  void LoadFromStream(TStream& Stream);

 private:
  uint32_t FSize = 0;
  int64_t FTime = 0;
  std::unique_ptr<TPictureEx> FPicture;
};

class TImageCacheStorage : public TObject {
 public:
  static constexpr int32_t kNoLimit = 2147483647;

  TImageCacheStorage();
  ~TImageCacheStorage() override;

  // Opens (read-only: shared with readers, never changed) or opens for
  // writing, creating the file when missing. A writable cache file that is
  // no compound file is recreated empty; other failures raise the storage
  // error.
  void Open(const AnsiString& FileName, bool ReadOnly);
  bool IsOpen() const { return FStorage != nullptr; }
  const AnsiString& FileName() const { return FFileName; }
  bool ReadOnly() const { return FReadOnly; }
  // The size the file system reports, 0 when the file is missing.
  int64_t GetFileSize() const;

  // Reads FileName's entry into Item when there is one (Item stays as it is
  // otherwise). An entry that cannot be read is deleted and the error raised.
  void Load(const AnsiString& FileName, TImageCacheItem& Item);
  // Writes Item as FileName's entry, replacing an older one, while the file
  // is below the limit (whole megabytes); does nothing beyond it.
  void Store(const AnsiString& FileName, TImageCacheItem& Item);
  int32_t Limit() const { return FLimit; }
  // Unless read-only, a file larger than the limit loses entries (by stream
  // size, in enumeration order) and is compacted. 0 or less removes every
  // entry and refuses every store.
  void SetLimit(int32_t Value);

  // The element path of a picture's entry: the file path's names as storage
  // levels (empty names dropped), each made storable (":" -> "?Drive",
  // "!" -> "*", "\" -> "?Yen"; names too long for an element shortened to a
  // stable hashed form). Bare names (per-folder caches) are one level.
  static AnsiString GetEntryPath(const AnsiString& FileName);
  // Name shortened to the 31 characters an element may have: its first 14
  // characters, "~" and 16 hex digits of a hash of the whole name.
  static AnsiString ShortenCacheName(const AnsiString& Name);
  // Deletes streams (counting their sizes off Excess) and the storages that
  // become empty, until Excess is used up; True when Storage was emptied.
  static bool TrimStorage(IStorage& Storage, int64_t& Excess);

 private:
  void OpenStorage(uint16_t Mode);
  void Compact();
  std::unique_ptr<TFileStorage> FStorage;
  int32_t FLimit = kNoLimit;
  AnsiString FFileName;
  bool FReadOnly = false;
};

namespace vn::graphics {
// The limit the settings give: switched off is 0; a limit of 0 while on
// means no limit.
int32_t ImageCacheLimit(bool CacheEnabled, int32_t CacheLimitMB);
}  // namespace vn::graphics
