#include "base/path_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/japanese_conversion.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/streams.h"

namespace {

// Entries of a folder in the order the system gives them, by their
// file-system names.
struct Entry {
  std::string sysName;
  bool isDir;  // a real folder, not a link to one
  bool isLink;
};

std::vector<Entry> ListFolder(const std::string& sysDir) {
  std::vector<Entry> out;
  DIR* d = ::opendir(sysDir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::lstat((sysDir + "/" + name).c_str(), &st) != 0) continue;
    out.push_back({name, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
  }
  ::closedir(d);
  return out;
}

// Works on file-system names throughout, so that names Shift-JIS cannot
// hold are deleted too.
void DeleteTreeSys(const std::string& dir, bool removeDir) {
  for (const Entry& e : ListFolder(dir)) {
    const std::string full = dir + "/" + e.sysName;
    if (e.isDir)
      DeleteTreeSys(full, true);
    else
      ::unlink(full.c_str());
  }
  if (removeDir) ::rmdir(dir.c_str());
}

std::size_t FindDelim(const AnsiString& s, char delim) {
  for (std::size_t i = 0; i < s.size(); i += vn::SjisCharLen(s, i))
    if (s[i] == delim) return i;
  return AnsiString::npos;
}

AnsiString Join(const AnsiString& dir, const AnsiString& name, char delim) {
  if (dir.empty() || LastCharIs(dir, delim)) return dir + name;
  return dir + delim + name;
}

}  // namespace

bool IsDirectory(const AnsiString& Path) {
  struct stat st {};
  return ::stat(vn::SysPath(Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CollectFiles(TStrings& List, const AnsiString& Dir) {
  const AnsiString dir = RemoveBackslash(Dir);
  if (!IsDirectory(dir)) return;
  for (const Entry& e : ListFolder(vn::SysPath(dir))) {
    const AnsiString name = vn::Utf8ToSjis(e.sysName);
    // A name Shift-JIS cannot hold could not be opened by its listed name.
    if (name[0] == '.' || vn::SjisToUtf8(name) != e.sysName) continue;
    const AnsiString full = ConcatPath(dir, name);
    if (e.isDir)
      CollectFiles(List, full);
    else if (!e.isLink || !IsDirectory(full))  // a linked folder could lead back up
      List.Add(full);
  }
}

bool LastCharIs(const AnsiString& S, char C) {
  if (S.empty() || S.back() != C) return false;
  return ByteType(S, static_cast<int>(S.size())) == mbSingleByte;
}

AnsiString AppendBackslash(const AnsiString& Dir) { return Join(Dir, AnsiString(), PathDelim); }

AnsiString RemoveBackslash(const AnsiString& Dir) {
  return LastCharIs(Dir, PathDelim) ? Dir.substr(0, Dir.size() - 1) : Dir;
}

AnsiString ConcatPath(const AnsiString& Dir, const AnsiString& Name) { return AppendBackslash(Dir) + Name; }

void SplitFirstPathItem(AnsiString& Path, AnsiString& Item, char Delim) {
  const std::size_t at = FindDelim(Path, Delim);
  if (at == AnsiString::npos) {
    Item = Path;
    Path.clear();
  } else {
    Item = Path.substr(0, at);
    Path.erase(0, at + 1);
  }
}

void ResolvePathItems(TStrings& List, const AnsiString& Path, char Delim) {
  AnsiString rest = Path;
  if (!rest.empty() && rest[0] == Delim) {
    List.Clear();
    rest.erase(0, 1);
  }
  if (LastCharIs(rest, Delim)) rest.pop_back();
  int count = List.Count();
  auto dropBeyond = [&] {
    while (List.Count() > count) List.Delete(List.Count() - 1);
  };
  while (!rest.empty()) {
    AnsiString item;
    SplitFirstPathItem(rest, item, Delim);
    if (item == "..") {
      if (count == 0) throw EPathUtil("too many \"..\"");
      --count;
    } else if (item != ".") {
      dropBeyond();
      List.Add(item);
      ++count;
    }
  }
  dropBeyond();
}

AnsiString ResolvePath(const AnsiString& Name, const AnsiString& Base, char Delim) {
  TStringList items;
  ResolvePathItems(items, Base, Delim);
  ResolvePathItems(items, Name, Delim);
  AnsiString result = !Base.empty() && Base[0] == Delim ? AnsiString(1, Delim) : AnsiString();
  for (int i = 0; i < items.Count(); ++i) result = Join(result, items[i], Delim);
  return result;
}

void DeleteTree(const AnsiString& Dir, bool RemoveDir) {
  std::string dir = vn::SysPath(Dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  DeleteTreeSys(dir, RemoveDir);
}

AnsiString CreateTempFileName(const AnsiString& Prefix) {
  return GetTempFileName(GetTempPath(), MBLeft(Prefix, 3));
}

AnsiString CreateTempDir(const AnsiString& Prefix) {
  // A name unused as a file is almost always unused as a folder; a few tries
  // cover races, and a folder that can never be made ends in an error.
  for (int attempt = 0; attempt < 100; ++attempt) {
    AnsiString file = CreateTempFileName(Prefix);
    ::unlink(vn::SysPath(file).c_str());
    AnsiString dir = file.substr(0, file.size() - 4) + ".dir";
    if (::mkdir(vn::SysPath(dir).c_str(), 0700) == 0) return dir;
  }
  throw EInOutError("Cannot create a temporary folder in " + GetTempPath());
}
