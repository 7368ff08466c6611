/*
 * Keeps registry keys and their string values in a text file of the user's and serves TRegistry
 * from a map in memory. All TRegistry objects share one TStore: a method that needs it takes the
 * lock, calls Refresh to pick up a changed file, works on the map, and saves the whole file after
 * a change. An open key is just a remembered path that is looked up again at each use, so it
 * survives reloads. Pointers into the map hold only until the lock is released.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/rtl/durable_save.h"
#include "platform/rtl/str_utils.h"

namespace {

struct TValue {
  AnsiString Name;
  AnsiString Data;
};

// The map holds each key under its folded path; Path keeps the spelling for listing and saving.
struct TKey {
  AnsiString Path;  // as first written, with the root's name in front
  std::vector<TValue> Values;
};

// Root keys other than the two named cases fall under the current user.
const char* RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    default: return "HKEY_CURRENT_USER";
  }
}

// Makes key paths compare without regard to case. Children cuts the unfolded Path at the length of
// a folded prefix, so folding must keep the byte count.
AnsiString Fold(const AnsiString& s) { return UpperCase(s); }

// The next "\" at a character boundary from pos, npos when none.
std::size_t FindSep(const AnsiString& s, std::size_t pos) {
  while (pos < s.size()) {
    if (s[pos] == '\\') return pos;
    // The second byte of a Shift-JIS character can be 0x5C, the code of "\", as in 0x95 0x5C.
    // Stepping by whole characters keeps such a byte from splitting a path.
    pos += vn::SjisCharLen(s, pos);
  }
  return AnsiString::npos;
}

// Collapses repeated "\" and drops them at both ends.
AnsiString NormalizePath(const AnsiString& path) {
  AnsiString out;
  bool pendingSep = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '\\') {
      // The separator is written later, when another character follows, which drops it at the end;
      // an empty out drops it at the start. "\A\\B\" becomes "A\B".
      pendingSep = !out.empty();
      continue;
    }
    if (pendingSep) out += '\\';
    pendingSep = false;
    out += path[i];
    // The trail byte is copied unexamined, because it may equal "\".
    if (IsLeadByte(c) && i + 1 < path.size()) out += path[++i];
  }
  return out;
}

// Text in the file: UTF-8 in quotes with \\ \" \n \r \t \xHH escapes, or, for
// bytes that are no clean Shift-JIS, x"HEX" of the raw bytes.
std::string Encode(const AnsiString& s) {
  std::string utf8 = vn::SjisToUtf8(s);
  std::string out;
  // Text that does not come back the same from UTF-8 is stored as raw bytes, so that nothing is
  // lost. A byte 0xE9 is then written as the digits E9.
  if (vn::Utf8ToSjis(utf8) != s) {
    static const char* hex = "0123456789ABCDEF";
    out = "x\"";
    for (unsigned char c : s) {
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    return out + '"';
  }
  out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32 || c == 127) {
          // Four characters and the terminating zero fill the buffer: byte 27 gives \x1B.
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one encoded text at pos; false on a malformed one.
bool Decode(const std::string& line, std::size_t& pos, AnsiString& result) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  bool raw = false;
  if (pos < line.size() && line[pos] == 'x') {
    raw = true;
    ++pos;
  }
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  std::string text;
  while (pos < line.size() && line[pos] != '"') {
    char c = line[pos++];
    if (raw) {
      if (pos >= line.size()) return false;
      // Digits are taken in pairs. With an odd count the closing quote lands in lo, is no hex
      // digit and fails the text.
      int hi = HexDigit(c), lo = HexDigit(line[pos++]);
      if (hi < 0 || lo < 0) return false;
      text += static_cast<char>(hi * 16 + lo);
      continue;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    if (pos >= line.size()) return false;
    char e = line[pos++];
    switch (e) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      // The escape gives one byte of the UTF-8 text, before the conversion to Shift-JIS.
      case 'x': {
        if (pos + 2 > line.size()) return false;
        int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        text += static_cast<char>(hi * 16 + lo);
        pos += 2;
        break;
      }
      default: text += e;
    }
  }
  // A text without its closing quote, as on a line cut short, is refused.
  if (pos >= line.size()) return false;
  ++pos;
  // The result is set on success only. By now pos is past the quote, so a second call can read the
  // data that follows a name.
  result = raw ? AnsiString(text) : vn::Utf8ToSjis(text);
  return true;
}

// The methods do not lock: the caller holds Lock from Refresh until it is done with the map and
// any Save. The mutex is not recursive, so locking again inside would hang.
class TStore {
 public:
  std::mutex Lock;

  std::string FileName() {
    if (FFile.empty()) {
      const char* config = std::getenv("XDG_CONFIG_HOME");
      std::string base;
      if (config && *config) {
        base = config;
      } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
      }
      FFile = base + "/valdernest/settings";
    }
    return FFile;
  }

  // Clearing FLoaded forces a read even if the new file's stamp happens to equal the old one, as
  // when neither file exists.
  void SetFile(const std::string& Value) {
    FFile = Value;
    FKeys.clear();
    FLoaded = false;
  }

  // Reloads when the file changed since it was last read or written.
  void Refresh() {
    struct stat st {};
    bool exists = ::stat(FileName().c_str(), &st) == 0;
    Stamp now{exists, exists ? st.st_mtim.tv_sec : 0, exists ? st.st_mtim.tv_nsec : 0, exists ? st.st_size : 0,
              exists ? st.st_ino : 0};
    if (FLoaded && now == FStamp) return;
    // This ends the life of earlier TKey and TValue pointers. A file that has been removed leaves
    // an empty store.
    FKeys.clear();
    if (exists) Load();
    // The stamp was taken before the read, so a file replaced during Load differs from it and is
    // read again next time.
    FStamp = now;
    FLoaded = true;
  }

  TKey* Find(const AnsiString& fullPath) {
    auto it = FKeys.find(Fold(fullPath));
    return it == FKeys.end() ? nullptr : &it->second;
  }

  // Creates the key and every key above it.
  TKey& Create(const AnsiString& fullPath) {
    std::size_t pos = 0;
    TKey* key = nullptr;
    while (true) {
      std::size_t sep = FindSep(fullPath, pos);
      AnsiString part = fullPath.substr(0, sep);
      // An existing key keeps its values and first spelling. For "HKEY_CURRENT_USER\A\B" the loop
      // visits the root, then "HKEY_CURRENT_USER\A", then the whole path.
      auto [it, added] = FKeys.try_emplace(Fold(part));
      if (added) it->second.Path = part;
      key = &it->second;
      if (sep == AnsiString::npos) break;
      pos = sep + 1;
    }
    return *key;
  }

  // Keys directly below fullPath.
  std::vector<AnsiString> Children(const AnsiString& fullPath) {
    std::vector<AnsiString> out;
    // The trailing separator keeps a sibling such as "Apple" from counting as a child of "App".
    AnsiString prefix = Fold(fullPath) + '\\';
    for (auto& [folded, key] : FKeys) {
      if (folded.compare(0, prefix.size(), prefix) != 0) continue;
      AnsiString rest = key.Path.substr(prefix.size());
      // Deeper keys still contain a separator and are left out; Create has given their parents
      // entries of their own.
      if (FindSep(rest, 0) == AnsiString::npos) out.push_back(rest);
    }
    return out;
  }

  // Removes the key with everything below it, and answers false when nothing matched.
  bool Delete(const AnsiString& fullPath) {
    AnsiString folded = Fold(fullPath);
    AnsiString prefix = folded + '\\';
    bool found = false;
    for (auto it = FKeys.begin(); it != FKeys.end();) {
      if (it->first == folded || it->first.compare(0, prefix.size(), prefix) == 0) {
        it = FKeys.erase(it);
        found = true;
      } else {
        ++it;
      }
    }
    return found;
  }

  // Writes the whole store to a temporary file and puts it in place after the write, fsync and
  // close have succeeded. A failure before that leaves the old file alone, and the temporary one
  // is removed before the exception.
  void Save() {
    std::string text = "valdernest-settings 1\n";
    for (auto& [folded, key] : FKeys) {
      std::size_t sep = FindSep(key.Path, 0);
      if (sep == AnsiString::npos) continue;  // a root
      // The root stands unquoted and the path encoded, which is how Load splits the line at its
      // second blank.
      text += "key " + key.Path.substr(0, sep) + ' ' + Encode(key.Path.substr(sep + 1)) + '\n';
      for (auto& v : key.Values) text += "value " + Encode(v.Name) + ' ' + Encode(v.Data) + '\n';
    }
    std::filesystem::path file(FileName());
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string temp;
    int fd = vn::CreateReplacementFile(file.string(), temp);
    if (fd < 0) throw ERegistryException("Failed to write the settings file " + vn::Utf8ToSjis(file.string()));
    // The settings are the user's own, whatever the old file's bits were.
    bool ok = ::fchmod(fd, 0600) == 0;
    const char* p = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
      // write may take just a part: if 4096 of 5000 bytes go out, the next round sends the
      // remaining 904.
      ssize_t n = ::write(fd, p, left);
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released after an earlier
    // failure too.
    ok = (::close(fd) == 0) && ok;
    if (!ok || vn::CommitReplacement(temp, file.string()) != 0) {
      ::unlink(temp.c_str());
      throw ERegistryException("Failed to write the settings file " + vn::Utf8ToSjis(file.string()));
    }
    // Taking over the new file's stamp keeps the next Refresh from reloading what was just
    // written.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
      FStamp = Stamp{true, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ino};
  }

 private:
  // Identifies one state of the file. The inode tells a replaced file apart even when its time and
  // size are equal.
  struct Stamp {
    bool Exists = false;
    long Sec = 0, NSec = 0;
    long long Size = 0;
    unsigned long long Inode = 0;
    bool operator==(const Stamp&) const = default;
  };

  // Lines that do not parse are skipped: a damaged file loses only them.
  void Load() {
    std::ifstream in(FileName(), std::ios::binary);
    std::string line;
    TKey* current = nullptr;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("key ", 0) == 0) {
        // Reset before parsing, so that the values after a bad key line are skipped and not added
        // to the previous key.
        current = nullptr;
        std::size_t sp = line.find(' ', 4);
        if (sp == std::string::npos) continue;
        std::string root = line.substr(4, sp - 4);
        if (root != "HKEY_CURRENT_USER" && root != "HKEY_CLASSES_ROOT" && root != "HKEY_LOCAL_MACHINE") continue;
        std::size_t pos = sp;
        AnsiString path;
        if (!Decode(line, pos, path)) continue;
        path = NormalizePath(path);
        if (path.empty()) continue;
        // The pointer stays good while more keys are read, since inserting into a std::map does
        // not move its elements.
        current = &Create(AnsiString(root) + '\\' + path);
      } else if (line.rfind("value ", 0) == 0 && current) {
        std::size_t pos = 6;
        AnsiString name, data;
        if (!Decode(line, pos, name) || !Decode(line, pos, data)) continue;
        bool replaced = false;
        // When a name occurs twice under a key, the later line wins.
        for (auto& v : current->Values)
          if (SameText(v.Name, name)) {
            v.Data = data;
            replaced = true;
          }
        if (!replaced) current->Values.push_back({name, data});
      }
    }
  }

  std::string FFile;
  std::map<AnsiString, TKey> FKeys;
  bool FLoaded = false;
  Stamp FStamp;
};

TStore& Store() {
  static TStore store;
  return store;
}

// Accepts a null key, so the result of CurrentKey can be passed on unchecked. Names match without
// regard to case.
TValue* FindValue(TKey* key, const AnsiString& name) {
  if (!key) return nullptr;
  for (auto& v : key->Values)
    if (SameText(v.Name, name)) return &v;
  return nullptr;
}

}  // namespace

// The open path belongs to the old root, so the key is closed first.
void TRegistry::SetRootKey(HKEY Value) {
  CloseKey();
  FRootKey = Value;
}

// A name without a leading "\" is relative to the open key: with "Software" open, "App" gives
// "Software\App" and "\App" gives "App". An empty name gives the empty path, which stands for the
// root.
AnsiString TRegistry::Resolve(const AnsiString& key) const {
  AnsiString path = NormalizePath(key);
  if (FOpen && !key.empty() && key[0] != '\\' && !FCurrentPath.empty())
    path = path.empty() ? FCurrentPath : FCurrentPath + '\\' + path;
  return path;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  AnsiString path = Resolve(key);
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  AnsiString full = AnsiString(RootName(FRootKey)) + (path.empty() ? "" : "\\" + path);
  // The root needs no entry in the map to be opened. A failed open returns before the members
  // change, so the key opened earlier stays open.
  if (!path.empty() && !store.Find(full)) {
    if (!canCreate) return false;
    store.Create(full);
    store.Save();
  }
  FCurrentPath = path;
  FOpen = true;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  AnsiString path = Resolve(key);
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  if (!path.empty() && !store.Find(AnsiString(RootName(FRootKey)) + '\\' + path)) return false;
  FCurrentPath = path;
  FOpen = true;
  // Checked by CheckWritable before a value is written or deleted.
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FReadOnly = false;
  FCurrentPath.clear();
}

bool TRegistry::KeyExists(const AnsiString& key) const {
  AnsiString path = Resolve(key);
  if (path.empty()) return true;
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  return store.Find(AnsiString(RootName(FRootKey)) + '\\' + path) != nullptr;
}

// Subkeys go too, but a root is refused. An object that has the deleted key open stays open: it
// reads empty strings, and WriteString creates the key again.
bool TRegistry::DeleteKey(const AnsiString& key) {
  AnsiString path = Resolve(key);
  if (path.empty()) return false;
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  if (!store.Delete(AnsiString(RootName(FRootKey)) + '\\' + path)) return false;
  store.Save();
  return true;
}

void TRegistry::CheckOpen() const {
  if (!FOpen) throw ERegistryException("No registry key is open");
}

void TRegistry::CheckWritable() const {
  CheckOpen();
  if (FReadOnly) throw ERegistryException("Failed to set data for '" + FCurrentPath + "'");
}

namespace {
// The caller must hold the store's lock and have called Refresh. Null when the open key has been
// deleted in the meantime.
TKey* CurrentKey(HKEY root, const AnsiString& path) {
  AnsiString full = AnsiString(RootName(root)) + (path.empty() ? "" : "\\" + path);
  return Store().Find(full);
}
}  // namespace

// Answers false without an open key, where ReadString raises.
bool TRegistry::ValueExists(const AnsiString& name) const {
  if (!FOpen) return false;
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  return FindValue(CurrentKey(FRootKey, FCurrentPath), name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) const {
  // ValueExists takes the lock itself, so it must not be held here. Values are stored as text,
  // hence the single type.
  return ValueExists(name) ? rdString : rdUnknown;
}

// A missing value and an empty one both read as ""; ValueExists tells them apart.
AnsiString TRegistry::ReadString(const AnsiString& name) const {
  CheckOpen();
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  TValue* v = FindValue(CurrentKey(FRootKey, FCurrentPath), name);
  return v ? v->Data : AnsiString();
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  CheckWritable();
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  AnsiString full = AnsiString(RootName(FRootKey)) + (FCurrentPath.empty() ? "" : "\\" + FCurrentPath);
  TKey* key = store.Find(full);
  if (!key) key = &store.Create(full);  // deleted meanwhile by another user
  if (TValue* v = FindValue(key, name)) {
    // An unchanged value spares the rewrite of the whole file.
    if (v->Data == value) return;
    v->Data = value;
  } else {
    key->Values.push_back({name, value});
  }
  store.Save();
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  CheckWritable();
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  TKey* key = CurrentKey(FRootKey, FCurrentPath);
  if (!key) return false;
  for (auto it = key->Values.begin(); it != key->Values.end(); ++it) {
    if (SameText(it->Name, name)) {
      // Erasing invalidates the loop's iterator, so the method returns without another step.
      key->Values.erase(it);
      store.Save();
      return true;
    }
  }
  return false;
}

// The list is emptied even when no key is open.
void TRegistry::GetValueNames(TStrings& names) const {
  names.Clear();
  if (!FOpen) return;
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  if (TKey* key = CurrentKey(FRootKey, FCurrentPath))
    for (auto& v : key->Values) names.Add(v.Name);
}

void TRegistry::GetKeyNames(TStrings& names) const {
  names.Clear();
  if (!FOpen) return;
  TStore& store = Store();
  std::lock_guard guard(store.Lock);
  store.Refresh();
  AnsiString full = AnsiString(RootName(FRootKey)) + (FCurrentPath.empty() ? "" : "\\" + FCurrentPath);
  // Names come in the order of their folded paths, spelled as first written.
  for (auto& child : store.Children(full)) names.Add(child);
}

namespace vn::registry {
std::string StoreFile() {
  // FileName may fill in the path on first use, so even this read needs the lock.
  std::lock_guard guard(Store().Lock);
  return Store().FileName();
}
// Objects with an open key keep their path and look it up in the new file from the next call on.
void SetStoreFile(const std::string& fileName) {
  std::lock_guard guard(Store().Lock);
  Store().SetFile(fileName);
}
}  // namespace vn::registry
