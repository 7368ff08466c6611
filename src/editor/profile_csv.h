#pragma once
// Profiles in and out of CSV files: the column list, the guess that ties
// CSV columns to it, the row driver, and the import and export runs. The
// windows around them live in profile_csv_form.
#include <functional>
#include <vector>

#include "base/csv_table.h"
#include "layout/profiles/profile_db.h"

// The profile columns: the visible fields in display order (51), then the
// face and the mark picture paths.
struct TProfileCSVColumn {
  AnsiString Name;
  int Field;  // kFacePathColumn / kMarkPathColumn for the paths
};
constexpr int kFacePathColumn = -1;
constexpr int kMarkPathColumn = -2;
constexpr int kUnmappedColumn = 2147483647;
const std::vector<TProfileCSVColumn>& ProfileCSVColumns();
// The columns that hold field values (all but the two paths).
int ProfileCSVFieldColumns();

// Header names compare ignoring the case of ASCII and full-width letters.
bool SameHeaderName(const AnsiString& A, const AnsiString& B);
// For every profile column the CSV column of Header it is tied to (by name,
// then by the first alias pair of that column), or kUnmappedColumn.
std::vector<int> GuessProfileCSVMapping(const TStrings& Header);

// The row loops. The progress procedure gets (0, total) first, then (done,
// total) after each row.
using TCSVProgress = std::function<void(int Done, int Total)>;
class TGenericCSVAccess {
 public:
  int RowCount = 0;
  int ColCount = 0;
  std::vector<int> Mapping;  // per profile column
  std::function<void(int RowIndex, const TStrings& Fields)> OnImportRow;
  std::function<void(int RowIndex, TStrings& Fields)> OnExportRow;
  std::function<bool()> OnQueryCancel;

  // Imports the records of Lines from FirstLine on; answers the number
  // handed to OnImportRow.
  int Import(const TCSVLines& Lines, int FirstLine, const TCSVProgress& Progress);
  // Appends RowCount lines in comma text form; false when cancelled.
  bool Export(TStrings& Lines, const TCSVProgress& Progress);

 private:
  bool Cancelled() { return OnQueryCancel && OnQueryCancel(); }
};

// The lines of a CSV file, Shift-JIS as written, or converted from UTF-8
// when the file starts with a UTF-8 byte-order mark (what code page 932
// lacks becomes "?"). A file that cannot be read raises EFOpenError.
void ReadProfileCSVFile(const AnsiString& FileName, TCSVLines& Lines);
// The fields of one record; a zero byte ends it as the end of the text does.
void ParseProfileCSVRecord(std::string_view Record, TCSVStringList& Fields);

// Raised for a picture file that exists but cannot be read; its message
// names the CSV line and the file.
VN_DECLARE_EXCEPTION(EProfileCSVPicture, Exception)

struct TProfileImportOptions {
  bool ClearFirst = false;
  bool SkipFirst = false;
};

// Appends one record per CSV line to DB as one action (after emptying it
// with ClearFirst). Picture paths resolve against BaseFolder ("\" and "/"
// both separate). A cancel keeps what was read; so does a picture that
// cannot be read, whose EProfileCSVPicture is raised after the commit.
// Answers the number of records added.
int ImportProfileCSV(TProfileDB2& DB, const TCSVLines& Lines, const std::vector<int>& Mapping,
                     const TProfileImportOptions& Options, const AnsiString& BaseFolder,
                     const std::function<bool()>& QueryCancel = {}, const TCSVProgress& Progress = {});
// One imported row (an entry per profile column) as a new record.
void ProfileFromCSVRow(const TStrings& Row, const AnsiString& BaseFolder, int LineNo, TProfileInfo2& Record);

// The export line of a record: its values of the field columns.
void ProfileToCSVRow(const TProfileInfo2& Record, TStrings& Fields);
// Writes every record (after a header of all column names with
// WithHeader) to FileName in Shift-JIS with CR LF. The file is replaced only
// when the run completes: a cancel (false) or a failure leaves it as it was.
bool ExportProfileCSV(TProfileDB2& DB, const AnsiString& FileName, bool WithHeader,
                      const std::function<bool()>& QueryCancel = {}, const TCSVProgress& Progress = {});
