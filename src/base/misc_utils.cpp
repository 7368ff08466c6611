#include "base/misc_utils.h"

#include <cstdlib>

#include "base/macro_strings.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"

std::unique_ptr<TStringList> SplitString(const AnsiString& S, char Delimiter) {
  auto list = std::make_unique<TStringList>();
  std::size_t start = 0;
  for (std::size_t i = 0; i < S.size(); i += vn::SjisCharLen(S, i)) {
    if (S[i] != Delimiter) continue;
    list->Add(S.substr(start, i - start));
    start = i + 1;
  }
  if (start < S.size()) list->Add(S.substr(start));
  return list;
}

AnsiString TenthsToStr(int Value) {
  // The sign goes in front once: -15 is "-1.5", -5 is "-0.5".
  long long v = Value;
  AnsiString sign = v < 0 ? "-" : "";
  long long a = std::llabs(v);
  AnsiString text = sign + IntToStr(a / 10);
  if (a % 10 != 0) text += "." + IntToStr(a % 10);
  return text;
}

AnsiString FormatDateWithMonthNames(const AnsiString& Format, TDateTime Date) {
  static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  uint16_t year = 0, month = 1, day = 0;
  DecodeDate(Date, year, month, day);
  AnsiString name = names[(month >= 1 && month <= 12 ? month : 1) - 1];
  AnsiString shortName = name.substr(0, 3);
  TMacroString table;
  table.SetStripQuotes(false);
  auto quoted = [](const AnsiString& s) { return "\"" + s + "\""; };
  table.SetValues("LongMonthA", quoted(name));
  table.SetValues("LongMonthB", quoted(LowerCase(name)));
  table.SetValues("LongMonthC", quoted(UpperCase(name)));
  table.SetValues("ShortMonthA", quoted(shortName));
  table.SetValues("ShortMonthB", quoted(LowerCase(shortName)));
  table.SetValues("ShortMonthC", quoted(UpperCase(shortName)));
  return FormatDateTime(table.Expand(Format), Date);
}

namespace {

// Lower case, every delimiter as "/"; a trail byte is left as it is, so the
// byte positions stay those of S.
AnsiString FolderForm(const AnsiString& S) {
  AnsiString r = AnsiLowerCase(S);
  for (std::size_t i = 0; i < r.size(); i += vn::SjisCharLen(r, i))
    if (r[i] == '\\') r[i] = '/';
  return r;
}

}  // namespace

bool IsInDataFolder(const AnsiString& FileName, const AnsiString& Path) {
  const AnsiString file = FolderForm(FileName);
  const std::size_t data = file.find("/data/");
  if (data == AnsiString::npos) return false;
  const std::size_t nameAt = file.rfind('/') + 1;
  const AnsiString name = FileName.substr(nameAt);
  const AnsiString tail = file.substr(data, nameAt - data);
  const AnsiString path = FolderForm(Path);
  const std::size_t folderEnd = path.rfind('/');
  if (folderEnd == AnsiString::npos || name.empty()) return false;
  const AnsiString folder = path.substr(0, folderEnd + 1);
  const std::size_t at = folder.find(tail);
  if (at == AnsiString::npos || at + tail.size() != folder.size()) return false;
  return FileExists(Path.substr(0, folderEnd + 1) + name);
}

bool SameSizeWithin2mm(const TPoint& A, const TPoint& B) {
  return std::llabs(int64_t(A.X) - B.X) <= 20 && std::llabs(int64_t(A.Y) - B.Y) <= 20;
}
