#include "platform/rtl/ini_file.h"

#include "platform/rtl/file_utils.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

namespace {

// The byte position of c outside double-byte characters, npos when absent.
std::size_t FindChar(const AnsiString& s, char c) {
  for (std::size_t i = 0; i < s.size(); i += vn::SjisCharLen(s, i))
    if (s[i] == c) return i;
  return AnsiString::npos;
}

AnsiString Unquote(const AnsiString& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

TIniFile::TIniFile(const AnsiString& FileName) : FFileName(FileName) {
  if (!FileExists(FileName)) return;
  AnsiString text;
  try {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    const int64_t size = f.Size();
    if (size > MaxFileSize) throw EInOutError("INI file too large: " + FileName);
    text.resize(static_cast<std::size_t>(size));
    if (size > 0) f.ReadBuffer(text.data(), static_cast<int32_t>(size));
  } catch (const EInOutError&) {
    throw;
  } catch (const Exception&) {
    return;
  }
  FLoaded = true;
  Parse(text);
}

void TIniFile::Parse(const AnsiString& Text) {
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < Text.size()) {
    std::size_t end = Text.find_first_of("\r\n", pos);
    if (end == AnsiString::npos) end = Text.size();
    const AnsiString line = Trim(Text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = FindChar(line, ']');
      const AnsiString name = Trim(line.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
      current = const_cast<Section*>(Find(name));
      if (!current) {
        FSections.push_back({name, {}});
        current = &FSections.back();
      }
      continue;
    }
    std::size_t eq = FindChar(line, '=');
    if (!current || eq == AnsiString::npos) continue;
    const AnsiString key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    current->Entries.push_back({key, Unquote(Trim(line.substr(eq + 1)))});
  }
}

const TIniFile::Section* TIniFile::Find(const AnsiString& Name) const {
  for (const Section& s : FSections)
    if (SameText(s.Name, Name)) return &s;
  return nullptr;
}

const TIniFile::Entry* TIniFile::FindEntry(const AnsiString& Section, const AnsiString& Ident) const {
  const TIniFile::Section* s = Find(Section);
  if (!s) return nullptr;
  for (const Entry& e : s->Entries)
    if (SameText(e.Key, Ident)) return &e;
  return nullptr;
}

void TIniFile::ReadSections(TStrings& Strings) const {
  Strings.BeginUpdate();
  Strings.Clear();
  for (const Section& s : FSections) Strings.Add(s.Name);
  Strings.EndUpdate();
}

void TIniFile::ReadSection(const AnsiString& Section, TStrings& Strings) const {
  Strings.BeginUpdate();
  Strings.Clear();
  if (const TIniFile::Section* s = Find(Section))
    for (const Entry& e : s->Entries) Strings.Add(e.Key);
  Strings.EndUpdate();
}

bool TIniFile::SectionExists(const AnsiString& Section) const { return Find(Section) != nullptr; }

bool TIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) const {
  return FindEntry(Section, Ident) != nullptr;
}

AnsiString TIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident,
                                const AnsiString& Default) const {
  const Entry* e = FindEntry(Section, Ident);
  return e ? e->Value : Default;
}

int32_t TIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int32_t Default) const {
  const Entry* e = FindEntry(Section, Ident);
  return e ? StrToIntDef(e->Value, Default) : Default;
}

bool TIniFile::ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}
