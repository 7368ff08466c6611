/*
 * Reads a gallery index into genres and answers which genre and entry a picture file belongs to.
 * TShadeList opens the ini file and builds one TShadeInfo for each section; these parse their
 * entries at once but go on referring to the list's ini file.
 */
#include "dialogs/content/shade.h"

#include "base/macro_strings.h"
#include "dialogs/content/catalogue.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"

namespace {

// The name after the last "/" or "\" (a trail byte is never a delimiter).
AnsiString BareName(const AnsiString& Path) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < Path.size(); i += vn::SjisCharLen(Path, i))
    if (Path[i] == '/' || Path[i] == '\\') after = i + 1;
  return Path.substr(after);
}

}  // namespace

TShadeInfo::TShadeInfo(const TIniFile& IniFile, const AnsiString& Section) : FIniFile(IniFile) {
  FFolder = FIniFile.ReadString(Section, "Folder", "");
  TStringList keys;
  FIniFile.ReadSection(Section, keys);
  for (int k = 0; k < keys.Count(); ++k) {
    // The test is case-sensitive and skips other keys, such as "Folder".
    if (keys[k].compare(0, 4, "File") != 0) continue;
    auto fields = SplitTokensKeepEmpty(FIniFile.ReadString(Section, keys[k], ""), ",");
    if (fields->Count() == 0) continue;
    TShadeFile f;
    AnsiString* names[] = {&f.ThumbName, &f.PlainName, &f.BlurName};
    // Empty fields keep their place: "a.jpg,,c.jpg" gives a thumbnail and a blurred name with no
    // plain one, and a short line leaves the rest empty.
    for (int n = 0; n < 3 && n < fields->Count(); ++n) *names[n] = UnquoteToken(Trim((*fields)[n]));
    FFiles.push_back(f);
  }
}

bool TShadeInfo::ContainsFile(const AnsiString& FileName) const {
  return ContentFolderHoldsFile(FFolder, FileName);
}

int TShadeInfo::IndexOfFile(const AnsiString& FileName) const {
  const AnsiString name = BareName(FileName);
  for (int i = 0; i < Count(); ++i) {
    const TShadeFile& f = FFiles[std::size_t(i)];
    for (const AnsiString* n : {&f.PlainName, &f.BlurName, &f.ThumbName})
      if (!n->empty() && AnsiSameText(*n, name)) return i;
  }
  return -1;
}

TShadeList::TShadeList(const AnsiString& FileName) : FIniFile(std::make_unique<TIniFile>(FileName)) {
  FIniFile->ReadSections(FSections);
  // The ini file is declared ahead of the items in the class, so it is destroyed after the infos
  // that refer to it.
  for (int i = 0; i < FSections.Count(); ++i)
    FItems.push_back(std::make_unique<TShadeInfo>(*FIniFile, FSections[i]));
}

TShadeList::~TShadeList() = default;

// To search all genres, pass a negative Index; it keeps its value when nothing is found.
bool TShadeList::FindGenre(const AnsiString& FileName, int& Index) const {
  if (Index >= 0) return Index < Count() && FItems[std::size_t(Index)]->ContainsFile(FileName);
  for (int i = 0; i < Count(); ++i) {
    if (!FItems[std::size_t(i)]->ContainsFile(FileName)) continue;
    Index = i;
    return true;
  }
  return false;
}
