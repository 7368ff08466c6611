#include "platform/rtl/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"

namespace {

// Byte index of the last single-byte character that is one of chars, or npos.
std::size_t LastDelimiter(const AnsiString& s, const char* chars) {
  std::size_t found = AnsiString::npos;
  for (std::size_t i = 0; i < s.size(); i += vn::SjisCharLen(s, i))
    if (vn::SjisCharLen(s, i) == 1 &&
        std::char_traits<char>::find(chars, std::char_traits<char>::length(chars), s[i]))
      found = i;
  return found;
}

bool StatPath(const AnsiString& name, struct stat& st) {
  return !name.empty() && ::stat(vn::SysPath(name).c_str(), &st) == 0;
}

// 1601-01-01 to 1970-01-01 in 100 ns units.
constexpr uint64_t kFileTimeUnixOffset = 116444736000000000ULL;

FILETIME TimespecToFileTime(const struct timespec& ts) {
  if (ts.tv_sec < -static_cast<int64_t>(kFileTimeUnixOffset / 10000000)) return FILETIME{};
  __int128 v = static_cast<__int128>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + kFileTimeUnixOffset;
  if (v < 0 || v > static_cast<__int128>(INT64_MAX)) return FILETIME{};
  return FILETIME::FromValue(static_cast<uint64_t>(v));
}

// Case-insensitive (ASCII) wildcard match over characters.
bool MatchMask(const char* m, const char* mEnd, const char* n, const char* nEnd) {
  while (m < mEnd) {
    if (*m == '*') {
      while (m < mEnd && *m == '*') ++m;
      if (m == mEnd) return true;
      for (const char* p = n; p <= nEnd; p += (p < nEnd ? vn::SjisCharLen(p, nEnd - p, 0) : 1))
        if (MatchMask(m, mEnd, p, nEnd)) return true;
      return false;
    }
    if (n == nEnd) return false;
    std::size_t ml = vn::SjisCharLen(m, mEnd - m, 0);
    std::size_t nl = vn::SjisCharLen(n, nEnd - n, 0);
    if (!(ml == 1 && *m == '?')) {
      if (ml != nl) return false;
      if (ml == 1) {
        char a = *m, b = *n;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
      } else if (m[0] != n[0] || m[1] != n[1]) {
        return false;
      }
    }
    m += ml;
    n += nl;
  }
  return n == nEnd;
}

bool MatchesMask(const AnsiString& mask, const AnsiString& name) {
  if (mask == "*.*" || mask == "*") return true;
  return MatchMask(mask.data(), mask.data() + mask.size(), name.data(), name.data() + name.size());
}

struct TSearchState {
  AnsiString Dir;  // with a trailing "/" (or empty for the current folder)
  std::vector<AnsiString> Names;
  std::size_t Next = 0;
  int32_t ExcludeAttr = 0;
};

// Fills rec from the entry; false when it cannot be read or is excluded.
bool FillRec(const AnsiString& dir, const AnsiString& name, int32_t exclude, TSearchRec& rec) {
  const std::string path = vn::SysPath(dir + name);
  struct stat lst {};
  struct stat st {};
  if (::lstat(path.c_str(), &lst) != 0) return false;
  int32_t attr = 0;
  if (S_ISLNK(lst.st_mode)) {
    attr |= faSymLink;
    if (::stat(path.c_str(), &st) != 0) st = lst;  // a dangling link
  } else {
    st = lst;
  }
  if (S_ISDIR(st.st_mode))
    attr |= faDirectory;
  else if (S_ISREG(st.st_mode))
    attr |= faArchive;
  else
    attr |= faSysFile;
  if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= faHidden;
  if (attr & exclude) return false;
  rec.Name = name;
  rec.Attr = attr;
  rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  rec.ExcludeAttr = exclude;
  rec.FindData.ftLastWriteTime = TimespecToFileTime(st.st_mtim);
  rec.FindData.ftLastAccessTime = TimespecToFileTime(st.st_atim);
  // stat has no birth time; the last write is the closest honest answer.
  rec.FindData.ftCreationTime = rec.FindData.ftLastWriteTime;
  rec.Time = DateTimeToFileDate(FileTimeToLocalDateTime(rec.FindData.ftLastWriteTime));
  return true;
}

int FindMatching(TSearchRec& rec) {
  auto* state = static_cast<TSearchState*>(rec.FHandle.get());
  if (!state) return EBADF;
  while (state->Next < state->Names.size()) {
    const AnsiString& name = state->Names[state->Next++];
    if (FillRec(state->Dir, name, state->ExcludeAttr, rec)) return 0;
  }
  return ENOENT;
}

}  // namespace

AnsiString ExtractFilePath(const AnsiString& fileName) {
  std::size_t i = LastDelimiter(fileName, "/");
  return i == AnsiString::npos ? AnsiString() : fileName.substr(0, i + 1);
}

AnsiString ExtractFileDir(const AnsiString& fileName) {
  std::size_t i = LastDelimiter(fileName, "/");
  if (i == AnsiString::npos) return AnsiString();
  return fileName.substr(0, i == 0 ? 1 : i);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
  std::size_t i = LastDelimiter(fileName, "/");
  return i == AnsiString::npos ? fileName : fileName.substr(i + 1);
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
  std::size_t i = LastDelimiter(fileName, "/.");
  return i != AnsiString::npos && fileName[i] == '.' ? fileName.substr(i) : AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
  std::size_t i = LastDelimiter(fileName, "/.");
  if (i == AnsiString::npos || fileName[i] != '.') i = fileName.size();
  return fileName.substr(0, i) + extension;
}

bool IsPathDelimiter(const AnsiString& s, int index) {
  return index >= 1 && static_cast<std::size_t>(index) <= s.size() && s[index - 1] == PathDelim &&
         ByteType(s, index) == mbSingleByte;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& s) {
  return IsPathDelimiter(s, static_cast<int>(s.size())) ? s : s + PathDelim;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s) {
  if (s.size() > 1 && IsPathDelimiter(s, static_cast<int>(s.size()))) return s.substr(0, s.size() - 1);
  return s;
}

AnsiString GetCurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return AnsiString();
    buf.resize(buf.size() * 2);
  }
  return vn::Utf8ToSjis(buf.data());
}

bool SetCurrentDir(const AnsiString& dir) { return ::chdir(vn::SysPath(dir).c_str()) == 0; }

AnsiString ExpandFileName(const AnsiString& fileName) {
  if (fileName.empty()) return AnsiString();
  AnsiString full = fileName[0] == PathDelim ? fileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + fileName;
  std::vector<AnsiString> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t j = full.find(PathDelim, i);  // '/' is never a trail byte
    if (j == AnsiString::npos) j = full.size();
    AnsiString part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  AnsiString out;
  for (const AnsiString& p : parts) out += PathDelim + p;
  if (out.empty() || (full.back() == PathDelim && parts.size() > 0)) out += PathDelim;
  return out;
}

bool FileExists(const AnsiString& fileName) {
  struct stat st {};
  return StatPath(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& dir) {
  struct stat st {};
  return StatPath(dir, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const AnsiString& dir) { return !dir.empty() && ::mkdir(vn::SysPath(dir).c_str(), 0777) == 0; }

bool RemoveDir(const AnsiString& dir) { return !dir.empty() && ::rmdir(vn::SysPath(dir).c_str()) == 0; }

bool ForceDirectories(const AnsiString& dir) {
  if (dir.empty()) throw EInOutError("Unable to create directory");
  AnsiString d = ExcludeTrailingPathDelimiter(dir);
  if (DirectoryExists(d)) return true;
  AnsiString parent = ExtractFileDir(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  return CreateDir(d) || DirectoryExists(d);
}

bool DeleteFile(const AnsiString& fileName) {
  struct stat st {};
  if (fileName.empty() || ::lstat(vn::SysPath(fileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(vn::SysPath(fileName).c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
  if (oldName.empty() || newName.empty()) return false;
  const std::string from = vn::SysPath(oldName), to = vn::SysPath(newName);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without no-replace renames.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

int FindFirst(const AnsiString& path, int32_t attr, TSearchRec& rec) {
  FindClose(rec);
  auto state = std::make_shared<TSearchState>();
  state->Dir = ExtractFilePath(path);
  state->ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  const AnsiString mask = ExtractFileName(path);
  if (mask.empty()) return ENOENT;
  if (mask.find_first_of("*?") == AnsiString::npos) {
    state->Names.push_back(mask);
  } else {
    DIR* d = ::opendir(state->Dir.empty() ? "." : vn::SysPath(state->Dir).c_str());
    if (!d) return errno ? errno : ENOENT;
    while (dirent* e = ::readdir(d)) {
      AnsiString name = vn::Utf8ToSjis(e->d_name);
      if (vn::SjisToUtf8(name) != e->d_name) continue;  // not addressable in Shift-JIS
      if (MatchesMask(mask, name)) state->Names.push_back(std::move(name));
    }
    ::closedir(d);
    // The folder's own order is arbitrary: by name, case ignored first.
    std::sort(state->Names.begin(), state->Names.end(), [](const AnsiString& a, const AnsiString& b) {
      int c = AnsiCompareText(a, b);
      return c != 0 ? c < 0 : a < b;
    });
  }
  rec.FHandle = state;
  int r = FindMatching(rec);
  if (r != 0) rec.FHandle.reset();
  return r;
}

int FindNext(TSearchRec& rec) { return FindMatching(rec); }

void FindClose(TSearchRec& rec) { rec.FHandle.reset(); }

int32_t DateTimeToFileDate(TDateTime value) {
  uint16_t y, m, d, h, n, s, ms;
  DecodeDate(value, y, m, d);
  if (y < 1980 || y > 2107) return 0;
  DecodeTime(value, h, n, s, ms);
  uint32_t date = (static_cast<uint32_t>(y - 1980) << 9) | (m << 5) | d;
  uint32_t time = (h << 11) | (n << 5) | (s / 2);
  return static_cast<int32_t>((date << 16) | time);
}

TDateTime FileDateToDateTime(int32_t fileDate) {
  uint32_t v = static_cast<uint32_t>(fileDate);
  uint32_t date = v >> 16, time = v & 0xFFFF;
  TDateTime d, t;
  if (!TryEncodeDate(static_cast<int>((date >> 9) + 1980), (date >> 5) & 15, date & 31, d) ||
      !TryEncodeTime(time >> 11, (time >> 5) & 63, (time & 31) * 2, 0, t))
    return 0;
  return d + t;
}

int32_t FileAge(const AnsiString& fileName) {
  TDateTime t;
  return FileAge(fileName, t) ? DateTimeToFileDate(t) : -1;
}

bool FileAge(const AnsiString& fileName, TDateTime& value) {
  struct stat st {};
  if (!StatPath(fileName, st) || S_ISDIR(st.st_mode)) return false;
  value = FileTimeToLocalDateTime(TimespecToFileTime(st.st_mtim));
  return true;
}

int64_t FileSizeByName(const AnsiString& fileName) {
  struct stat st {};
  if (!StatPath(fileName, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FileSetDateTime(const AnsiString& fileName, TDateTime value) {
  uint64_t ft = LocalDateTimeToFileTime(value).Value();
  if (ft == 0) return false;
  int64_t units = static_cast<int64_t>(ft - kFileTimeUnixOffset);
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(units / 10000000 - (units % 10000000 < 0 ? 1 : 0));
  times[1].tv_nsec = static_cast<long>(((units % 10000000) + 10000000) % 10000000 * 100);
  return ::utimensat(AT_FDCWD, vn::SysPath(fileName).c_str(), times, 0) == 0;
}

TDateTime FileTimeToLocalDateTime(const FILETIME& ft) {
  uint64_t v = ft.Value();
  if (v == 0) return 0;
  double unixSecs = (static_cast<double>(v) - static_cast<double>(kFileTimeUnixOffset)) / 1e7;
  TDateTime local = vn::UtcToLocal(vn::UnixToDateTime(unixSecs));
  uint16_t y, m, d;
  DecodeDate(local, y, m, d);
  return y == 0 ? 0 : local;
}

FILETIME LocalDateTimeToFileTime(TDateTime value) {
  uint16_t y, m, d;
  DecodeDate(value, y, m, d);
  if (y == 0 || y < 1601) return FILETIME{};
  double secs = vn::DateTimeToUnix(vn::LocalToUtc(value));
  double units = std::round(secs * 1e7) + static_cast<double>(kFileTimeUnixOffset);
  if (!(units > 0 && units < 9.2e18)) return FILETIME{};
  return FILETIME::FromValue(static_cast<uint64_t>(units));
}

AnsiString GetTempPath() {
  const char* dir = std::getenv("TMPDIR");
  AnsiString d = dir && *dir ? vn::Utf8ToSjis(dir) : AnsiString("/tmp");
  return IncludeTrailingPathDelimiter(d);
}

AnsiString GetTempFileName(const AnsiString& dir, const AnsiString& prefix) {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  const AnsiString base = dir.empty() ? AnsiString() : IncludeTrailingPathDelimiter(dir);
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(gen()));
    AnsiString name = base + prefix + hex + ".tmp";
    int fd = ::open(vn::SysPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  throw EInOutError("Cannot create a temporary file in \"" + dir + "\". " + std::strerror(err));
}
