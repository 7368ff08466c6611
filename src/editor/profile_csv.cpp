/*
 * Turns CSV records into profile database records and back, around one fixed column list. For an
 * import, GuessProfileCSVMapping ties CSV columns to profile columns by header name, and
 * TGenericCSVAccess reorders each record by the mapping before a callback stores it. Export uses
 * the same driver the other way, gathers the lines in memory and writes the file at the end. The
 * order of the column list matters throughout: mapping entries, row entries and the two picture
 * paths are found by position.
 */
#include "editor/profile_csv.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "graphics/picture_files.h"
#include "layout/profiles/profile_fields.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"

const std::vector<TProfileCSVColumn>& ProfileCSVColumns() {
  // Built once, on first use. The two paths must stay last, face before mark:
  // ProfileCSVFieldColumns takes 2 off the size, and ProfileFromCSVRow finds the pictures from
  // there.
  static const std::vector<TProfileCSVColumn> columns = [] {
    TStringList names;
    GetAllFieldNames(names, false);
    std::vector<TProfileCSVColumn> r;
    for (int i = 0; i < names.Count(); ++i) r.push_back({names[i], ProfileFieldNumberOf(names, i)});
    r.push_back({"写真イメージパス"_sj, kFacePathColumn});
    r.push_back({"マークイメージパス"_sj, kMarkPathColumn});
    return r;
  }();
  return columns;
}

int ProfileCSVFieldColumns() { return static_cast<int>(ProfileCSVColumns().size()) - 2; }

namespace {
// ASCII and full-width letters in lower case; everything else as it is.
AnsiString FoldHeader(const AnsiString& S) {
  AnsiString r;
  r.reserve(S.size());
  // Steps by whole characters, since a trail byte can look like an ASCII capital: ア is 0x83 0x41,
  // and that 0x41 must not change. Full-width Ａ, 0x82 0x60, becomes 0x82 0x81, as 0x60 + 0x21 =
  // 0x81.
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = vn::SjisCharLen(S, i);
    const auto c = static_cast<unsigned char>(S[i]);
    if (n == 2 && c == 0x82) {
      const auto t = static_cast<unsigned char>(S[i + 1]);
      r += static_cast<char>(c);
      r += static_cast<char>(t >= 0x60 && t <= 0x79 ? t + 0x21 : t);  // Ａ..Ｚ -> ａ..ｚ
    } else if (n == 1 && c >= 'A' && c <= 'Z') {
      r += static_cast<char>(c + 32);
    } else {
      r.append(S, i, n);
    }
    i += n;
  }
  return r;
}

// Column is a name from ProfileCSVColumns, Header another name a CSV file may use for it.
struct TAlias {
  AnsiString Column, Header;
};
const std::vector<TAlias>& Aliases() {
  static const std::vector<TAlias> aliases = {
      {"自由項目1"_sj, "メモ１"_sj},
      {"自由項目2"_sj, "メモ２"_sj},
      {"自由項目3"_sj, "メモ３"_sj},
      {"自由項目4"_sj, "メモ４"_sj},
      {"写真イメージパス"_sj, "イメージパス"_sj},
      {"E-Mail(パソコン)"_sj, "e-mail"},
      {"URL(パソコン)"_sj, "ホームページ"_sj},
      {"E-Mail(携帯)"_sj, "e-mail(Personal)"},
      {"URL(携帯)"_sj, "Home Page(Personal)"},
      {"会社E-Mail(パソコン)"_sj, "会社e-mail"_sj},
      {"会社URL(パソコン)"_sj, "会社ホームページ"_sj},
      {"会社E-Mail(携帯)"_sj, "e-mail(Company)"},
      {"会社URL(携帯)"_sj, "Home Page(Company)"},
  };
  return aliases;
}

// Folded must hold names already folded; Name is folded here. Of duplicate headers the leftmost
// wins, and -1 means no match.
int FindHeader(const std::vector<AnsiString>& Folded, const AnsiString& Name) {
  const AnsiString name = FoldHeader(Name);
  for (std::size_t i = 0; i < Folded.size(); ++i)
    if (Folded[i] == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

bool SameHeaderName(const AnsiString& A, const AnsiString& B) { return FoldHeader(A) == FoldHeader(B); }

// For the headers 氏名,E-MAIL the column E-Mail(パソコン) finds no header of its own name, so its alias
// e-mail is tried and gives 1. Columns are searched independently, so two of them can be tied to
// the same CSV column.
std::vector<int> GuessProfileCSVMapping(const TStrings& Header) {
  std::vector<AnsiString> folded;
  for (int i = 0; i < Header.Count(); ++i) folded.push_back(FoldHeader(Header[i]));
  std::vector<int> mapping;
  for (const TProfileCSVColumn& c : ProfileCSVColumns()) {
    int at = FindHeader(folded, c.Name);
    if (at < 0) {
      for (const TAlias& a : Aliases())
        if (a.Column == c.Name) {
          at = FindHeader(folded, a.Header);
          break;
        }
    }
    mapping.push_back(at < 0 ? kUnmappedColumn : at);
  }
  return mapping;
}

// ---- the row driver ----

int TGenericCSVAccess::Import(const TCSVLines& Lines, int FirstLine, const TCSVProgress& Progress) {
  // Skipping the first line of an empty file would give -1, hence the floor of 0.
  const int total = std::max(Lines.Count() - FirstLine, 0);
  if (Progress) Progress(0, total);
  TCSVStringList fields, row;
  int done = 0;
  for (int i = FirstLine; i < Lines.Count(); ++i) {
    ParseProfileCSVRecord(Lines.View(i), fields);
    row.Clear();
    for (std::size_t k = 0; k < Mapping.size(); ++k) {
      const int col = Mapping[k];
      // An unmapped column, or one past the end of a short record, becomes an empty string, so the
      // positions in row stay aligned with the mapping.
      row.Add(col != kUnmappedColumn && col >= 0 && col < fields.Count() ? fields[col] : AnsiString());
    }
    if (OnImportRow) OnImportRow(i, row);
    ++done;
    if (Progress) Progress(done, total);
    // Asked after the row is handed over and counted, so a cancel keeps that row.
    if (Cancelled()) break;
  }
  return done;
}

bool TGenericCSVAccess::Export(TStrings& Lines, const TCSVProgress& Progress) {
  if (Progress) Progress(0, RowCount);
  TCSVStringList fields;
  for (int i = 0; i < RowCount; ++i) {
    fields.Clear();
    if (OnExportRow) OnExportRow(i, fields);
    Lines.Add(fields.GetCommaText());
    if (Progress) Progress(i + 1, RowCount);
    // A cancel after the last row still counts as complete: with 3 rows the result is true at i =
    // 2 and false at i = 1.
    if (Cancelled()) return i + 1 == RowCount;
  }
  return true;
}

// ---- files ----

void ReadProfileCSVFile(const AnsiString& FileName, TCSVLines& Lines) {
  TMemoryStream file;
  file.LoadFromFile(FileName);
  const auto* bytes = static_cast<const char*>(file.Memory());
  // The size test comes first, so that a file shorter than the mark is not read past its end.
  if (file.Size() >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
    const AnsiString text = vn::Utf8ToSjis(bytes + 3, static_cast<std::size_t>(file.Size() - 3));
    TMemoryStream converted;
    converted.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    // Writing left the position at the end; reading must start from the first byte.
    converted.SetPosition(0);
    Lines.ReadRecords(converted);
    return;
  }
  file.SetPosition(0);
  Lines.ReadRecords(file);
}

// The import dialog splits its records here too, so its preview shows the fields the import will
// get.
void ParseProfileCSVRecord(std::string_view Record, TCSVStringList& Fields) {
  if (const auto zero = Record.find('\0'); zero != Record.npos) Record = Record.substr(0, zero);
  Fields.ParseCSVLine(AnsiString(Record));
}

namespace {
// "\" separates only once the path is decoded, so that the trail byte of a
// double-byte character never splits a name.
AnsiString ResolvePicturePath(const AnsiString& Path, const AnsiString& BaseFolder) {
  // In Shift-JIS 表 is 0x95 0x5C, and the second byte equals a backslash; UTF-8 has no such
  // overlap. The path a\b.bmp with the base /data becomes /data/a/b.bmp, while a path starting
  // with a slash ignores the base.
  std::string utf8 = vn::SjisToUtf8(Path);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  AnsiString path = vn::Utf8ToSjis(utf8);
  if (!path.empty() && path[0] != '/' && !BaseFolder.empty())
    path = IncludeTrailingPathDelimiter(BaseFolder) + path;
  return path;
}

void LoadRowPicture(const AnsiString& Path, const AnsiString& BaseFolder, int LineNo, TPicture& Picture) {
  if (Path.empty()) return;
  const AnsiString file = ResolvePicturePath(Path, BaseFolder);
  // A missing file, like an empty path, leaves Picture alone and raises nothing.
  if (!FileExists(file)) return;
  bool loaded = false;
  // A loader that throws and one that returns false end alike, in the exception below.
  try {
    loaded = LoadPictureFile(nullptr, &Picture, file);
  } catch (const Exception&) {
  }
  if (!loaded)
    throw EProfileCSVPicture(vn::graphics::PictureLoadFailedMessage() + "\r\n" +
                             Format("CSVファイルの%d行目: %s"_sj, LineNo, Path));
}
}  // namespace

void ProfileFromCSVRow(const TStrings& Row, const AnsiString& BaseFolder, int LineNo, TProfileInfo2& Record) {
  TStringList& values = Record.GetValues();
  values.BeginUpdate();
  values.Clear();
  // Values are set by field number below, so every slot has to exist first. Slots that no column
  // fills stay empty.
  for (int i = 0; i < kProfileFieldCount; ++i) values.Add(AnsiString());
  const auto& columns = ProfileCSVColumns();
  for (int k = 0; k < static_cast<int>(columns.size()) && k < Row.Count(); ++k) {
    const int field = columns[static_cast<std::size_t>(k)].Field;
    if (field >= 0) values.SetStrings(field, Row[k]);
  }
  values.EndUpdate();
  const int fields = ProfileCSVFieldColumns();
  // With 51 field columns the face path is Row[51] and the mark path Row[52]. The mark is loaded
  // first, so if both pictures are unreadable the error names the mark.
  LoadRowPicture(fields + 1 < Row.Count() ? Row[fields + 1] : AnsiString(), BaseFolder, LineNo,
                 Record.MarkPicture());
  LoadRowPicture(fields < Row.Count() ? Row[fields] : AnsiString(), BaseFolder, LineNo, Record.FacePicture());
}

int ImportProfileCSV(TProfileDB2& DB, const TCSVLines& Lines, const std::vector<int>& Mapping,
                     const TProfileImportOptions& Options, const AnsiString& BaseFolder,
                     const std::function<bool()>& QueryCancel, const TCSVProgress& Progress) {
  // Opened before the clearing, so that emptying the database and adding the rows form one action.
  TProfileDBUpdate action(DB);
  if (Options.ClearFirst) DB.Clear();
  TGenericCSVAccess access;
  access.Mapping = Mapping;
  access.OnQueryCancel = QueryCancel;
  int added = 0;
  access.OnImportRow = [&](int RowIndex, const TStrings& Row) {
    TProfileInfo2 record;
    ProfileFromCSVRow(Row, BaseFolder, RowIndex + 1, record);
    DB.Write(DB.GetCount(), record);
    ++added;
  };
  access.Import(Lines, Options.SkipFirst ? 1 : 0, Progress);
  return added;
}

void ProfileToCSVRow(const TProfileInfo2& Record, TStrings& Fields) {
  const auto& columns = ProfileCSVColumns();
  for (int k = 0; k < ProfileCSVFieldColumns(); ++k) {
    const int field = columns[static_cast<std::size_t>(k)].Field;
    // The loop stops before the path columns, so field is not negative here. A record with fewer
    // values gives empty strings, which keeps the columns aligned.
    Fields.Add(field < Record.GetValueCount() ? Record.GetValue(field) : AnsiString());
  }
}

namespace {
void WriteWholeFile(const AnsiString& FileName, const AnsiString& Text) {
  if (const int err = vn::WriteFileReplacing(vn::SysPath(FileName), Text))
    throw EFCreateError("Cannot write file \"" + FileName + "\". " + std::strerror(err));
}
}  // namespace

bool ExportProfileCSV(TProfileDB2& DB, const AnsiString& FileName, bool WithHeader,
                      const std::function<bool()>& QueryCancel, const TCSVProgress& Progress) {
  TStringList lines;
  TGenericCSVAccess access;
  access.RowCount = DB.GetCount();
  access.ColCount = ProfileCSVFieldColumns();
  access.OnQueryCancel = QueryCancel;
  TProfileInfo2 record;
  access.OnExportRow = [&](int RowIndex, TStrings& Fields) {
    DB.ReadText(RowIndex, record);
    ProfileToCSVRow(record, Fields);
  };
  // Nothing has been written yet, so leaving here is what keeps an existing file as it was.
  if (!access.Export(lines, Progress)) return false;
  if (WithHeader) {
    TCSVStringList header;
    for (const TProfileCSVColumn& c : ProfileCSVColumns()) header.Add(c.Name);
    // Inserted after the run, so that RowCount and the progress count records alone.
    lines.Insert(0, header.GetCommaText());
  }
  AnsiString text;
  for (int i = 0; i < lines.Count(); ++i) {
    text += lines[i];
    text += "\r\n";
  }
  WriteWholeFile(FileName, text);
  return true;
}
