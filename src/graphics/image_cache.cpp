/*
 * Keeps ready-made pictures of files in one compound file, so that they can be loaded again while
 * the file is unchanged. An item holds a picture with the size and write time of its file, and
 * IsValidFor compares these with the file on disk. The storage turns a file path into a path of
 * nested storages with one stream at its end, and writes or reads an item there. Open has to come
 * before Load, Store and SetLimit, which otherwise leave the cache file alone. The size limit
 * stops new entries in Store and removes old ones in SetLimit.
 */
#include "graphics/image_cache.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "base/picture_utils.h"
#include "platform/classes/properties.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/mbcs.h"

VN_PUBLISHED(TImageCacheItem) {
  // The size is an unsigned 32-bit number and passes as 64 bits, so values from 2^31 up do not
  // turn negative.
  p.Int64(
      "Size", [](const TImageCacheItem& o) { return int64_t(o.Size()); },
      [](TImageCacheItem& o, int64_t v) { o.SetSize(uint32_t(v)); });
  p.Int64("Time", &TImageCacheItem::Time, &TImageCacheItem::SetTime);
  p.Object("Picture", &TImageCacheItem::Picture);
}

namespace {

constexpr int64_t kMegabyte = 1048576;
constexpr size_t kMaxElementName = 31;
constexpr size_t kShortPrefix = 14;

// Size and last write of a file (not a folder); False when there is none.
bool FileInfo(const AnsiString& FileName, uint32_t& Size, int64_t& Time) {
  struct stat st {};
  if (FileName.empty() || ::stat(vn::SysPath(FileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Only the low 32 bits are kept: a 5 GB file of 5368709120 bytes counts as 1073741824.
  // IsValidFor compares the same reduced value, so the match still works.
  Size = uint32_t(uint64_t(st.st_size));
  constexpr int64_t kUnixEpoch = 116444736000000000LL;  // 1970 in ticks since 1601
  Time = int64_t(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100 + kUnixEpoch;
  return true;
}

// Characters of a Shift-JIS string, each as its bytes.
std::vector<AnsiString> Characters(const AnsiString& s) {
  std::vector<AnsiString> out;
  for (size_t i = 0; i < s.size();) {
    // A lead byte takes the next byte with it; one at the very end of the string stands alone.
    const size_t n = i + 1 < s.size() && IsLeadByte(s[i]) ? 2 : 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Replaces characters that a storage element name may not contain, so "C:" becomes "C?Drive". It
// compares whole characters, because the second byte of a double-byte one can equal a backslash.
// Shortening comes last, since the replacements lengthen the name.
AnsiString StorableName(const AnsiString& Name) {
  AnsiString out;
  for (const AnsiString& c : Characters(Name)) {
    if (c == ":")
      out += "?Drive";
    else if (c == "!")
      out += "*";
    else if (c == "\\")
      out += "?Yen";
    else
      out += c;
  }
  return TImageCacheStorage::ShortenCacheName(out);
}

}  // namespace

// ---- TImageCacheItem ----

TImageCacheItem::TImageCacheItem(TComponent* Owner)
    : TComponent(Owner), FPicture(std::make_unique<TPictureEx>()) {}

TImageCacheItem::~TImageCacheItem() = default;

bool TImageCacheItem::ReadFileInfo(const AnsiString& FileName) {
  // The picture goes even when the file is missing; size and time then keep their former values.
  FPicture->SetGraphic(nullptr);
  uint32_t size = 0;
  int64_t time = 0;
  if (!FileInfo(FileName, size, time)) return false;
  FSize = size;
  FTime = time;
  return true;
}

bool TImageCacheItem::IsValidFor(const AnsiString& FileName) const {
  if (IsPictureEmpty(FPicture.get())) return false;
  uint32_t size = 0;
  int64_t time = 0;
  return FileInfo(FileName, size, time) && size == FSize && time == FTime;
}

void TImageCacheItem::SaveToStream(TStream& Stream) const {
  // The entry starts with this flag, 4 bytes of size and 8 of time, 16 bytes in all, then the
  // picture. LoadFromStream must read them in the same order, and takes a flag above 0 as an empty
  // item.
  const int32_t flag = 0;
  Stream.WriteBuffer(&flag, 4);
  Stream.WriteBuffer(&FSize, 4);
  Stream.WriteBuffer(&FTime, 8);
  FPicture->SaveToStream(Stream);
}

void TImageCacheItem::LoadFromStream(TStream& Stream) {
  int32_t flag = 0;
  Stream.ReadBuffer(&flag, 4);
  if (flag > 0) {
    FSize = 0;
    FTime = 0;
    FPicture->SetGraphic(nullptr);
    return;
  }
  Stream.ReadBuffer(&FSize, 4);
  Stream.ReadBuffer(&FTime, 8);
  FPicture->LoadFromStream(Stream);
}

// ---- TImageCacheStorage ----

TImageCacheStorage::TImageCacheStorage() = default;

TImageCacheStorage::~TImageCacheStorage() = default;

void TImageCacheStorage::OpenStorage(uint16_t Mode) { FStorage = std::make_unique<TFileStorage>(FFileName, Mode); }

void TImageCacheStorage::Open(const AnsiString& FileName, bool ReadOnly) {
  FFileName = FileName;
  FReadOnly = ReadOnly;
  // Closes the former storage first, as it may hold the same file open exclusively.
  FStorage.reset();
  if (ReadOnly) {
    OpenStorage(fmOpenRead | fmShareDenyWrite);
    return;
  }
  if (!FileExists(FileName)) {
    OpenStorage(fmCreate);
    return;
  }
  try {
    OpenStorage(fmOpenReadWrite | fmShareExclusive);
  } catch (const EStgNotCompoundFile&) {
    // Only previews are lost: start again with an empty cache.
    OpenStorage(fmCreate);
  }
}

int64_t TImageCacheStorage::GetFileSize() const {
  const int64_t size = FileSizeByName(FFileName);
  return size < 0 ? 0 : size;
}

void TImageCacheStorage::Load(const AnsiString& FileName, TImageCacheItem& Item) {
  if (!FStorage) return;
  const AnsiString path = GetEntryPath(FileName);
  // A file without an entry is no error: Item stays as it was, so the caller has to check it with
  // IsValidFor.
  if (path.empty() || !FStorage->StreamExists(path)) return;
  try {
    TDocStream stream(FStorage.get(), fmOpenRead | fmShareExclusive, path);
    Item.LoadFromStream(stream);
  } catch (...) {
    // An entry that cannot be read is dropped, so the next Store can write it anew. The stream is
    // already closed here, and a failure to delete is swallowed so that the caller gets the
    // original exception.
    if (!FReadOnly) {
      try {
        FStorage->DeleteElement(path);
        FStorage->Storage()->Commit(STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE);
      } catch (const Exception&) {
      }
    }
    throw;
  }
}

void TImageCacheStorage::Store(const AnsiString& FileName, TImageCacheItem& Item) {
  if (!FStorage || FReadOnly) return;
  // Compares whole megabytes before writing: with a limit of 10, a file of 9.9 MB still takes one
  // more entry, whatever its size. A limit of 0 stores nothing.
  if (GetFileSize() / kMegabyte >= FLimit) return;
  const AnsiString path = GetEntryPath(FileName);
  if (path.empty()) return;
  {
    TDocStream stream(FStorage.get(), fmCreate, path);
    Item.SaveToStream(stream);
  }
  // The size test of the next store sees this entry on disk.
  FStorage->Storage()->Commit(STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE);
}

void TImageCacheStorage::SetLimit(int32_t Value) {
  FLimit = Value;
  if (FReadOnly || !FStorage) return;
  // A limit of 0 or less allows no bytes, so the trim aims at the whole file. For a 12 MB file and
  // a limit of 10 the excess is 2097152.
  const int64_t allowed = Value > 0 ? int64_t(Value) * kMegabyte : 0;
  int64_t excess = GetFileSize() - allowed;
  if (excess <= 0) return;
  TrimStorage(*FStorage->Storage(), excess);
  FStorage->Storage()->Commit();
  // Destroyed elements leave free space inside the compound file; only copying it makes the file
  // smaller.
  Compact();
}

void TImageCacheStorage::Compact() {
  const AnsiString copyName = FFileName + "$";
  try {
    {
      IStoragePtr copy = StgCreateDocfile(copyName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
      FStorage->Storage()->CopyTo(*copy);
      copy->Commit();
    }
    // The file must be closed before it is replaced. If the copy failed earlier, FStorage is still
    // open and the method ends after deleting the copy.
    FStorage.reset();
    // The rename replaces the old file in one step: a failure keeps it.
    if (vn::CommitReplacement(vn::SysPath(copyName), vn::SysPath(FFileName)) != 0)
      throw EWriteError("Cannot replace the image cache " + FFileName);
  } catch (const Exception&) {
  }
  DeleteFile(copyName);
  if (FStorage) return;
  try {
    OpenStorage(fmOpenReadWrite);
  } catch (const Exception&) {
    // A cache that cannot be opened again is given up for an empty one, so the storage is usable
    // afterwards.
    DeleteFile(FFileName);
    OpenStorage(fmCreate);
  }
}

// Deletes streams depth first, in enumeration order and not by age, until Excess is used up.
// Excess is shared by all levels of the recursion. The result says whether this storage ended up
// empty, which lets the parent destroy it. With an excess of 100 and three streams of 60, two go,
// the third stays and the result is false.
bool TImageCacheStorage::TrimStorage(IStorage& Storage, int64_t& Excess) {
  if (Excess <= 0) return false;
  bool emptied = true;
  std::vector<STATSTG> elements = Storage.EnumElements();
  for (const STATSTG& e : elements) {
    if (e.type != STGTY_STORAGE) continue;
    if (Excess <= 0) {
      emptied = false;
      break;
    }
    bool subEmptied = false;
    {
      // The inner storage is released at the end of this block, before the parent destroys the
      // element.
      IStoragePtr sub = Storage.OpenStorage(e.pwcsName, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
      subEmptied = TrimStorage(*sub, Excess);
    }
    if (subEmptied)
      Storage.DestroyElement(e.pwcsName);
    else
      emptied = false;
  }
  for (const STATSTG& e : elements) {
    if (e.type != STGTY_STREAM) continue;
    if (Excess <= 0) {
      emptied = false;
      break;
    }
    Excess -= int64_t(e.cbSize);
    Storage.DestroyElement(e.pwcsName);
  }
  return emptied;
}

AnsiString TImageCacheStorage::ShortenCacheName(const AnsiString& Name) {
  // Compound files limit element names to 31 UTF-16 units, so the length is measured after
  // conversion and not in bytes.
  if (vn::SjisToWide(Name).size() <= kMaxElementName) return Name;
  std::vector<AnsiString> chars = Characters(Name);
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the bytes
  for (unsigned char c : Name) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  AnsiString out;
  for (size_t i = 0; i < kShortPrefix && i < chars.size(); ++i) out += chars[i];
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(hash));
  // 14 characters, the tilde and 16 hex digits make exactly 31. The hash covers the full name, so
  // long names with the same beginning still get different entries.
  return out + "~" + hex;
}

// Each part between slashes becomes one level: "C:/pics/a.bmp" gives "C?Drive\pics\a.bmp". Empty
// parts are dropped, and an empty result tells Load and Store that there is no entry.
AnsiString TImageCacheStorage::GetEntryPath(const AnsiString& FileName) {
  AnsiString path, name;
  auto flush = [&] {
    if (name.empty()) return;
    path += (path.empty() ? "" : "\\") + StorableName(name);
    name.clear();
  };
  // "/" is never the second byte of a Shift-JIS character.
  for (char c : FileName) {
    if (c == '/')
      flush();
    else
      name += c;
  }
  flush();
  return path;
}

namespace vn::graphics {

int32_t ImageCacheLimit(bool CacheEnabled, int32_t CacheLimitMB) {
  // Zero changes its meaning here: as a setting it stands for no limit, as a result it makes Store
  // refuse and SetLimit empty the cache.
  if (!CacheEnabled) return 0;
  return CacheLimitMB == 0 ? TImageCacheStorage::kNoLimit : CacheLimitMB;
}

}  // namespace vn::graphics
