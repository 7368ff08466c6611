/*
 * Locates content files and answers from INI catalogues which background genre holds a file and
 * which ID belongs to a picture. Paths are Shift_JIS byte strings in which a second byte may equal
 * "\", so delimiters are sought by stepping over whole characters. The genre list is read
 * completely when built, and its searches then ask the locator for each folder. The ID list reads
 * only its section names at first and parses a section when a search needs it, so a malformed
 * section raises at that point.
 */
#include "dialogs/content/catalogue.h"

#include "base/app_frame.h"
#include "base/misc_utils.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"

namespace {

// Every delimiter as "\" ("/" is never a trail byte, so bytes may be tested).
AnsiString Backslashes(const AnsiString& S) {
  AnsiString r = S;
  for (char& c : r)
    if (c == '/') c = '\\';
  return r;
}

// The position just past the last "\" that is not a trail byte (0 for none).
std::size_t AfterLastDelimiter(const AnsiString& S) {
  // In Shift_JIS "ソ" is the bytes 83 5C, and 5C is also "\". For "Data\ソ" the result is therefore
  // 5; a plain byte search would give 7.
  std::size_t after = 0;
  for (std::size_t i = 0; i < S.size(); i += vn::SjisCharLen(S, i))
    if (S[i] == '\\') after = i + 1;
  return after;
}

// The empty string passes the first test too (0 equals 0), so it is ruled out separately and
// becomes "\".
AnsiString WithTrailingBackslash(const AnsiString& S) {
  return AfterLastDelimiter(S) == S.size() && !S.empty() ? S : S + '\\';
}

// Whether Folder (both in "\" form, upper-cased, ending in "\") ends Path at
// a folder boundary: "HANA\" ends "X\HANA\" but not "X\XHANA\".
bool EndsAtFolderBoundary(const AnsiString& Path, const AnsiString& Folder) {
  if (Folder.size() > Path.size()) return false;
  const std::size_t at = Path.size() - Folder.size();
  if (Path.compare(at, AnsiString::npos, Folder) != 0) return false;
  // The match starts the path or brings its own "\", so what remains to check is that it does not
  // begin on the second half of a two-byte character.
  if (at == 0 || Folder[0] == '\\') return StrByteType(Path.data(), Path.size(), at) != mbTrailByte;
  // For "HANA\" in "X\HANA\" at is 2 and the last delimiter ends at 2, a match; in "X\XHANA\" at
  // is 3 but the delimiter still ends at 2.
  return AfterLastDelimiter(Path.substr(0, at)) == at;
}

// Longer numbers are not cut: with Width 3, "7" becomes "007" and "1234" stays.
AnsiString PadLeft(const AnsiString& Digits, int Width) {
  return int(Digits.size()) < Width ? AnsiString(std::size_t(Width) - Digits.size(), '0') + Digits : Digits;
}

// The pattern with its one "%s" replaced; the pattern is outside text, so it
// is never handed to a formatting function.
AnsiString FillPattern(const AnsiString& Pattern, const AnsiString& Text) {
  // AnsiPos counts from 1, and AddRun has already made sure that "%S" is there. "HN%S" with "007"
  // gives at 3: two characters before it, none after it, so "HN007".
  std::size_t at = AnsiPos("%S", Pattern);
  return Pattern.substr(0, at - 1) + Text + Pattern.substr(at + 1);
}

// Index must lie within Parts; AddRun checks for seven parts before it calls this.
int RunNumber(const TStringList& Parts, int Index) {
  int32_t v = 0;
  if (!TryStrToInt(Trim(Parts[Index]), v))
    throw EImageIDList(Format("'%s' is not a valid integer value", {Parts[Index]}));
  return v;
}

// The name of the file in Folder that is Name but for ASCII case; empty for none.
AnsiString NameInFolder(const AnsiString& Folder, const AnsiString& Name) {
  AnsiString found;
  TSearchRec rec;
  // A search is open only when FindFirst returned 0, so this early return has nothing to close.
  if (Name.empty() || FindFirst(Folder + "*.*", faAnyFile & ~faDirectory, rec) != 0) return found;
  do {
    if (SameText(rec.Name, Name)) found = rec.Name;
  } while (found.empty() && FindNext(rec) == 0);
  FindClose(rec);
  return found;
}

}  // namespace

// "\Data\BackGrnd\Hana" becomes "BackGrnd/Hana".
AnsiString ContentLocatorName(const AnsiString& ContentPath) {
  AnsiString s = Backslashes(ContentPath);
  while (!s.empty() && s[0] == '\\') s.erase(0, 1);
  if (s.size() >= 5 && SameText(s.substr(0, 5), "Data\\")) s.erase(0, 5);
  AnsiString r;
  // Whole characters are copied, so a trail byte equal to "\" is not turned into "/", which would
  // damage the character.
  for (std::size_t i = 0; i < s.size(); i += vn::SjisCharLen(s, i))
    r.append(s[i] == '\\' && vn::SjisCharLen(s, i) == 1 ? AnsiString("/") : s.substr(i, vn::SjisCharLen(s, i)));
  return r;
}

AnsiString LocateContent(const AnsiString& ContentPath) {
  TAppFrame* frame = AppFrame();
  // Without an application frame the answer is the same empty string as for a missing file, so
  // callers need one test for both.
  if (!frame || ContentPath.empty()) return AnsiString();
  return frame->LocateContentFile(ContentLocatorName(ContentPath), "");
}

AnsiString LocateContentFolderFile(const AnsiString& Folder) {
  if (Folder.empty()) return AnsiString();
  return LocateContent(WithTrailingBackslash(Backslashes(Folder)) + "*.*");
}

bool ContentFolderHoldsFile(const AnsiString& Folder, const AnsiString& FileName) {
  const AnsiString found = LocateContentFolderFile(Folder);
  if (found.empty()) return false;
  if (IsInDataFolder(FileName, found)) return true;
  // A name stored on another system may differ in case from the file here.
  const AnsiString slashed = Backslashes(FileName);
  // Backslashes swaps bytes one for one, so an offset found in slashed is also right for FileName.
  const std::size_t nameAt = AfterLastDelimiter(slashed);
  const AnsiString here = NameInFolder(ExtractFilePath(found), FileName.substr(nameAt));
  return !here.empty() && IsInDataFolder(FileName.substr(0, nameAt) + here, found);
}

// ---- TBackGroundList ----

TBackGroundList::TBackGroundList(const AnsiString& FileName) : FIniFile(FileName) {
  TStringList sections, keys;
  FIniFile.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    TBackGroundInfo info;
    const AnsiString section = sections[i];
    // A section title may list several names for one genre, separated by commas; FindGenreByName
    // accepts each of them.
    auto names = SplitString(section, ',');
    for (int n = 0; n < names->Count(); ++n) info.FNames.push_back(Trim((*names)[n]));
    info.Caption = FIniFile.ReadString(section, "Caption", "");
    info.Genre = FIniFile.ReadString(section, "Genre", "");
    FIniFile.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      // A value such as "Rose,Data\BackGrnd\Rose,1" gives the name, the folder and Tile true.
      // Without a folder the entry is skipped; without a third part Tile stays false.
      if (keys[k].compare(0, 8, "SubGenre") != 0) continue;
      auto parts = SplitString(FIniFile.ReadString(section, keys[k], ""), ',');
      if (parts->Count() < 2) continue;
      TBackGroundGenre genre{(*parts)[0], (*parts)[1], false};
      if (parts->Count() == 3) genre.Tile = StrToIntDef(Trim((*parts)[2]), 0) != 0;
      info.FSubGenres.push_back(genre);
    }
    FGenres.push_back(std::move(info));
  }
}

int TBackGroundList::FindGenreByName(const AnsiString& Name) const {
  // The whole list is searched for Name before "*" is tried, so a "*" genre standing first does
  // not hide a later exact match.
  for (const AnsiString& wanted : {Name, AnsiString("*")})
    for (int i = 0; i < GenreCount(); ++i)
      for (const AnsiString& n : FGenres[i].FNames)
        if (SameText(n, wanted)) return i;
  return -1;
}

bool TBackGroundList::FindFile(const AnsiString& FileName, int& GenreIndex, int& SubGenreIndex) const {
  SubGenreIndex = -1;
  // GenreIndex is both input and output. An index past the end, say 9 with 4 genres, gives a range
  // from 9 to 3, so nothing is searched and the result is false with GenreIndex unchanged.
  const int first = GenreIndex >= 0 ? GenreIndex : 0;
  const int last = GenreIndex >= 0 ? std::min(GenreIndex, GenreCount() - 1) : GenreCount() - 1;
  for (int g = first; g <= last; ++g) {
    const TBackGroundInfo& info = FGenres[g];
    if (info.SubGenreCount() == 0) {
      if (!ContentFolderHoldsFile(info.Genre, FileName)) continue;
      GenreIndex = g;
      return true;
    }
    for (int s = 0; s < info.SubGenreCount(); ++s) {
      if (!ContentFolderHoldsFile(info.SubGenres(s).Folder, FileName)) continue;
      GenreIndex = g;
      SubGenreIndex = s;
      return true;
    }
  }
  return false;
}

// ---- TIDHolder, TImageIDList ----

TIDHolder::TIDHolder(const TIniFile& IniFile, const AnsiString& Section) : FName(Section) {
  TStringList keys;
  IniFile.ReadSection(Section, keys);
  for (int k = 0; k < keys.Count(); ++k) {
    const AnsiString value = IniFile.ReadString(Section, keys[k], "");
    // Keys other than this one are a file name with its ID as the value. Both branches add to the
    // two lists in step, since the searches use an index from one list in the other.
    if (keys[k] == "ShortStyleDefine") {
      AddRun(value);
    } else {
      FFileNames.Add(AnsiUpperCase(keys[k]));
      FIDs.Add(AnsiUpperCase(value));
    }
  }
}

// "hn%s,3,1,3,HA-%s,4,101" gives the names HN001 to HN003 with the IDs HA-0101 to HA-0103. A last
// number below the first adds nothing.
void TIDHolder::AddRun(const AnsiString& Value) {
  auto parts = SplitString(Value, ',');
  if (parts->Count() < 7) throw EImageIDList("ShortStyleDefine needs seven parts: " + Value);
  const AnsiString namePattern = AnsiUpperCase(Trim((*parts)[0]));
  const AnsiString idPattern = AnsiUpperCase(Trim((*parts)[4]));
  for (const AnsiString& p : {namePattern, idPattern}) {
    // Patterns are upper-cased: their "%s" is "%S" by now.
    const int at = AnsiPos("%S", p);
    if (at == 0 || AnsiPos("%", p.substr(0, at - 1) + p.substr(at + 1)) != 0)
      throw EImageIDList("ShortStyleDefine needs one \"%s\" and no other \"%\" in each pattern: " + Value);
  }
  const int nameDigits = RunNumber(*parts, 1), first = RunNumber(*parts, 2), last = RunNumber(*parts, 3);
  const int idDigits = RunNumber(*parts, 5), firstID = RunNumber(*parts, 6);
  // The subtraction is done in 64 bits, as two extreme 32-bit bounds would overflow. A run from 0
  // to 99999 holds exactly MaxRunLength pictures and passes; 0 to 100000 is refused.
  if (nameDigits > 32 || idDigits > 32 || int64_t(last) - first >= MaxRunLength)
    throw EImageIDList("ShortStyleDefine run too large: " + Value);
  // 64-bit counters let the loop end even when last is the largest 32-bit number, and let the IDs
  // run past it.
  for (int64_t n = first, m = firstID; n <= last; ++n, ++m) {
    FFileNames.Add(FillPattern(namePattern, PadLeft(IntToStr(n), nameDigits)));
    FIDs.Add(FillPattern(idPattern, PadLeft(IntToStr(m), idDigits)));
  }
}

TImageIDList::TImageIDList(const AnsiString& FileName) : FIniFile(FileName) {
  FIniFile.ReadSections(FSections);
  // One empty slot for each section, at the same index as its name; Holder fills them.
  FHolders.resize(std::size_t(FSections.Count()));
}

TImageIDList::~TImageIDList() = default;

TIDHolder& TImageIDList::Holder(int Index) {
  auto& h = FHolders[std::size_t(Index)];
  // If parsing throws, the slot stays empty, so the next request parses the section again and
  // raises again.
  if (!h) h = std::make_unique<TIDHolder>(FIniFile, FSections[Index]);
  return *h;
}

// Sections are parsed in file order until one lists the ID, so a malformed section raises only if
// it comes before the match.
AnsiString TImageIDList::FindFileByID(const AnsiString& ID) {
  const AnsiString wanted = AnsiUpperCase(ID);
  for (int i = 0; i < FSections.Count(); ++i) {
    TIDHolder& h = Holder(i);
    for (int n = 0; n < h.IDs().Count(); ++n)
      if (h.IDs()[n] == wanted) return WithTrailingBackslash(h.Name()) + h.FileNames()[n];
  }
  return AnsiString();
}

AnsiString TImageIDList::FindIDByFile(const AnsiString& FileName) {
  const AnsiString path = AnsiUpperCase(Backslashes(FileName));
  const std::size_t nameAt = AfterLastDelimiter(path);
  const AnsiString folder = path.substr(0, nameAt);
  AnsiString name = path.substr(nameAt);
  std::size_t dot = AnsiString::npos;
  for (std::size_t i = 0; i < name.size(); i += vn::SjisCharLen(name, i))
    if (name[i] == '.') dot = i;
  if (dot != AnsiString::npos) name.erase(dot);
  for (int i = 0; i < FSections.Count(); ++i) {
    // The folder is compared by section name alone, so sections for other folders are not parsed.
    if (!EndsAtFolderBoundary(folder, WithTrailingBackslash(AnsiUpperCase(Backslashes(FSections[i]))))) continue;
    TIDHolder& h = Holder(i);
    const int at = h.FileNames().IndexOf(name);
    // The first section whose folder matches decides; a name missing there is not sought in later
    // sections.
    return at >= 0 ? h.IDs()[at] : AnsiString();
  }
  return AnsiString();
}
