#pragma once
// Files, folders, paths and file times. Names are Shift-JIS; the delimiter
// is "/". Path scanning walks characters, so a trail byte is never taken
// for a delimiter, a dot or a drive colon.
#include <cstdint>
#include <memory>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"

constexpr char PathDelim = '/';

AnsiString ExtractFilePath(const AnsiString& fileName);  // up to and with the last "/"
AnsiString ExtractFileDir(const AnsiString& fileName);   // the same without it ("/" stays)
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);  // ".txt", "" without one
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& s);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s);  // "/" stays
bool IsPathDelimiter(const AnsiString& s, int index);          // 1-based
// Absolute, with "." and ".." resolved against the current folder (links
// are not followed).
AnsiString ExpandFileName(const AnsiString& fileName);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);

bool FileExists(const AnsiString& fileName);  // anything but a folder
bool DirectoryExists(const AnsiString& dir);
bool CreateDir(const AnsiString& dir);
bool RemoveDir(const AnsiString& dir);  // an empty folder
// Creates dir and every missing parent; EInOutError for an empty name.
bool ForceDirectories(const AnsiString& dir);
bool DeleteFile(const AnsiString& fileName);  // never a folder
// Fails when newName exists, as the platform's rename does.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);

// File attributes as the search reports them.
constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;  // names starting with "."
constexpr int32_t faSysFile = 0x04;
constexpr int32_t faVolumeID = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;  // a regular file
constexpr int32_t faAnyFile = 0x3F;
// A symbolic link (faDirectory too when it points to a folder): who must not
// follow links checks this bit.
constexpr int32_t faSymLink = 0x400;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
  uint64_t Value() const { return (static_cast<uint64_t>(dwHighDateTime) << 32) | dwLowDateTime; }
  static FILETIME FromValue(uint64_t v) {
    return FILETIME{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
  }
};

struct TWin32FindData {
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
};

struct TSearchRec {
  int32_t Time = 0;  // last write, local, DOS packed
  int64_t Size = 0;
  int32_t Attr = 0;
  AnsiString Name;
  int32_t ExcludeAttr = 0;
  TWin32FindData FindData;
  std::shared_ptr<void> FHandle;  // the search in progress
};

// Entries of the folder of path whose names match its last part ("*" any
// run, "?" one character, ASCII case ignored; "*.*" matches every name).
// Entries with faHidden, faSysFile, faVolumeID or faDirectory not asked for
// in attr are left out. "." and ".." are reported like other folders. 0 on
// success, an error number otherwise. Names that Shift-JIS cannot hold are
// skipped.
int FindFirst(const AnsiString& path, int32_t attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// DOS packed date and time (local) <-> TDateTime; 0 for what does not fit
// (years before 1980 or after 2107, an invalid packed value).
int32_t DateTimeToFileDate(TDateTime value);
TDateTime FileDateToDateTime(int32_t fileDate);
// Last write time, DOS packed, local; -1 when the file does not exist.
int32_t FileAge(const AnsiString& fileName);
bool FileAge(const AnsiString& fileName, TDateTime& value);
// -1 when the file does not exist.
int64_t FileSizeByName(const AnsiString& fileName);
// Sets the last write time (local TDateTime).
bool FileSetDateTime(const AnsiString& fileName, TDateTime value);

// A UTC file time as a local TDateTime (0 when it is zero or out of range).
TDateTime FileTimeToLocalDateTime(const FILETIME& ft);
FILETIME LocalDateTimeToFileTime(TDateTime value);

// $TMPDIR (or /tmp) with a trailing "/".
AnsiString GetTempPath();
// Creates a new empty file dir + prefix + 8 hex digits + ".tmp" and returns
// its name; gives up after a bounded number of tries with EInOutError.
AnsiString GetTempFileName(const AnsiString& dir, const AnsiString& prefix);
