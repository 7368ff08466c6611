// The content-file locator of the application frame: the program's content
// folder, the folder an installer recorded, the user's disc folder, the
// recorded source folders, and last the mounted discs.
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

#include "base/app_frame.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"

namespace {

namespace fs = std::filesystem;

AnsiString Join(const AnsiString& dir, const AnsiString& text) {
  return !dir.empty() && dir.back() == '/' ? dir + text : dir + '/' + text;
}

bool Exists(const AnsiString& path) {
  std::error_code ec;
  return fs::exists(fs::path(vn::SysPath(path)), ec);
}

// Sub-folders or plain files of dir by name, skipping hidden ones.
std::vector<std::string> Entries(const std::string& dir, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code ec2;
    bool ok = folders ? it->is_directory(ec2) : it->is_regular_file(ec2);
    if (ok && !ec2) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<AnsiString> Lines(const AnsiString& text) {
  TStringList list;
  list.SetText(text);
  std::vector<AnsiString> out;
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].empty()) out.push_back(list[i]);
  return out;
}

AnsiString ReadInstallValue(const AnsiString& key, const AnsiString& value, bool& exists) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  exists = reg.OpenKeyReadOnly(key) && reg.ValueExists(value);
  return exists ? reg.ReadString(value) : AnsiString();
}

class TLocator {
 public:
  TLocator(TAppFrame& frame, const AnsiString& fileName) : FFrame(frame), FFileName(fileName) {
    FKeyFiles = Lines(Expand("$(SysKeyFile)"));
    FInstallKeys = Lines(Expand("$(SysInstallKey)"));
  }

  AnsiString Expand(const AnsiString& s) {
    try {
      return FFrame.ExpandMacros(s);
    } catch (const Exception&) {
      return AnsiString();
    }
  }

  // The file below dir. Names may come from Windows ("Illust\\OnePoint\\*.*"):
  // "\\" separates too, and a part with no exact match matches a name that
  // differs in ASCII case only.
  AnsiString FindIn(const AnsiString& dir) {
    if (dir.empty()) return AnsiString();
    std::vector<AnsiString> parts;
    AnsiString part;
    for (std::size_t i = 0; i <= FFileName.size(); i += i < FFileName.size() ? vn::SjisCharLen(FFileName, i) : 1) {
      if (i == FFileName.size() || FFileName[i] == '/' || FFileName[i] == '\\') {
        if (!part.empty()) parts.push_back(part);
        part.clear();
      } else {
        part.append(FFileName, i, vn::SjisCharLen(FFileName, i));
      }
    }
    if (parts.empty()) return AnsiString();
    AnsiString folder = Join(dir, "");
    for (std::size_t n = 0; n < parts.size(); ++n) {
      const bool last = n + 1 == parts.size();
      if (last && parts[n].find_first_of("*?") != AnsiString::npos) {
        std::string pattern = vn::SysPath(parts[n]);
        for (const std::string& name : Entries(vn::SysPath(folder), false))
          if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD | FNM_CASEFOLD) == 0)
            return folder + vn::Utf8ToSjis(name);
        return AnsiString();
      }
      AnsiString next = folder + parts[n];
      if (!Exists(next)) {
        next.clear();
        for (const std::string& name : Entries(vn::SysPath(folder), !last)) {
          AnsiString sj = vn::Utf8ToSjis(name);
          if (SameText(sj, parts[n])) {
            next = folder + sj;
            break;
          }
        }
        if (next.empty() && last)
          for (const std::string& name : Entries(vn::SysPath(folder), true))
            if (SameText(vn::Utf8ToSjis(name), parts[n])) next = folder + vn::Utf8ToSjis(name);
        if (next.empty()) return AnsiString();
      }
      folder = last ? next : next + '/';
    }
    return folder;
  }

  bool HasKeyFile(const AnsiString& dir) {
    return std::any_of(FKeyFiles.begin(), FKeyFiles.end(),
                       [&](const AnsiString& k) { return Exists(Join(dir, k)); });
  }

  AnsiString FindOnDisc(const AnsiString& dir) {
    if (dir.empty() || !HasKeyFile(dir)) return AnsiString();
    AnsiString found = FindIn(dir);
    return found.empty() ? FindInDiskSiblings(dir) : found;
  }

  AnsiString FindInDiskSiblings(const AnsiString& dir) {
    AnsiString d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    std::size_t slash = d.rfind('/');
    AnsiString last = slash == AnsiString::npos ? d : d.substr(slash + 1);
    if (!SameText(last.substr(0, 4), "disk")) return AnsiString();
    AnsiString parent = slash == AnsiString::npos ? AnsiString() : d.substr(0, slash + 1);
    for (int n = 1; n <= 9; ++n) {
      AnsiString sibling = parent + "disk" + IntToStr(n);
      if (!HasKeyFile(sibling)) continue;
      AnsiString found = FindIn(sibling);
      if (!found.empty()) return found;
    }
    return AnsiString();
  }

  AnsiString InstalledFolder() {
    for (const AnsiString& name : FInstallKeys) {
      bool exists = false;
      AnsiString dir = ReadInstallValue(name + "\\dstDir", "", exists);
      if (dir.empty()) continue;
      AnsiString found = FindIn(dir);
      if (!found.empty()) return found;
    }
    return AnsiString();
  }

  // The source folder holding the file; recorded is the first source folder
  // any install key names, whether it holds the file or not.
  AnsiString SourceFolder(AnsiString& recorded) {
    for (const AnsiString& name : FInstallKeys) {
      bool exists = false;
      AnsiString dir = ReadInstallValue(name + "\\srcDir", "", exists);
      if (recorded.empty()) recorded = dir;
      if (!FindOnDisc(dir).empty()) return dir;
      for (int n = 0; n <= 9; ++n) {
        dir = ReadInstallValue(name + "\\srcDir", "srcDir" + IntToStr(n), exists);
        if (!exists) break;
        if (recorded.empty()) recorded = dir;
        if (!FindOnDisc(dir).empty()) return dir;
      }
    }
    return AnsiString();
  }

  // The first mounted disc folder (mount/sub) that holds the file.
  AnsiString ScanDrives(const AnsiString& sub) {
    for (const AnsiString& root : FFrame.ScanRoots()) {
      for (const std::string& mount : Entries(vn::SysPath(root), true)) {
        AnsiString folder = Join(Join(root, vn::Utf8ToSjis(mount)), sub);
        if (!FindOnDisc(folder).empty()) return folder;
      }
    }
    return AnsiString();
  }

  // A recorded folder's path below the mounted disc it lies on.
  AnsiString BelowMount(const AnsiString& folder) {
    for (const AnsiString& root : FFrame.ScanRoots()) {
      AnsiString prefix = Join(root, "");
      if (folder.compare(0, prefix.size(), prefix) != 0) continue;
      AnsiString rest = folder.substr(prefix.size());
      std::size_t slash = rest.find('/');
      return slash == AnsiString::npos ? AnsiString() : Join(rest.substr(slash + 1), "");
    }
    return AnsiString();
  }

  TAppFrame& FFrame;
  AnsiString FFileName;
  std::vector<AnsiString> FKeyFiles;
  std::vector<AnsiString> FInstallKeys;
};

}  // namespace

AnsiString TAppFrame::FindOnePass(const AnsiString& FileName) {
  TLocator l(*this, FileName);
  AnsiString found = l.FindIn(l.Expand("$(SystemPreferenceFolder)"));
  if (found.empty()) found = l.InstalledFolder();
  if (found.empty()) found = l.FindOnDisc(GetCDPath());
  if (found.empty()) found = l.FindOnDisc(FLastCDFolder);
  if (!found.empty()) return found;
  AnsiString recorded;
  AnsiString source = l.SourceFolder(recorded);
  if (!source.empty()) {
    FLastCDFolder = source;
    return l.FindOnDisc(source);
  }
  AnsiString folder = l.ScanDrives("");
  if (folder.empty() && !recorded.empty()) {
    AnsiString sub = l.BelowMount(recorded);
    if (!sub.empty()) folder = l.ScanDrives(sub);
  }
  AnsiString appFolder = l.Expand("$(SysApplicationFolder)");
  if (folder.empty() && !appFolder.empty()) folder = l.ScanDrives(Join(appFolder, ""));
  FLastCDFolder = folder;
  return l.FindIn(FLastCDFolder);
}

AnsiString TAppFrame::LocateContentFile(const AnsiString& FileName, const AnsiString& DisplayName) {
  AnsiString prompt = DisplayName == "@" ? "必要なファイル"_sj : DisplayName;
  while (true) {
    AnsiString found;
    try {
      found = FindOnePass(FileName);
    } catch (const Exception&) {
      found.clear();  // an unreadable place counts as "not here"
    }
    if (!found.empty() || DisplayName.empty()) return found;
    bool retry = false;
    DoCDNotFound(prompt, retry);
    if (!retry) return AnsiString();
  }
}

AnsiString TAppFrame::GetCDPath() { return ReadSettingString("CDPath", ""); }

void TAppFrame::SetCDPath(const AnsiString& Value) { WriteSettingString("CDPath", Value); }

void TAppFrame::DoCDNotFound(const AnsiString& DisplayName, bool& Retry) {
  if (FOnCDNotFound) {
    FOnCDNotFound(DisplayName, Retry);
    return;
  }
  AnsiString text = Format(ExpandMacros("$(SysMsgCDNotFound)"), {DisplayName});
  Retry = AppMessageBoxText(text, {bkYes, bkCancel}, 0, 1) != mrCancel;
}
