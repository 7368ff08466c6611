// The CSV table: address lists imported from other programs.
#include "base/csv_table.h"
#include "fuzz/replay.h"
#include "platform/rtl/streams.h"

namespace {

void WriteSeeds(const std::string& Dir) {
  using vn::fuzz::WriteFileBytes;
  // The seeds also differ in line ends: CRLF here and in quoted.csv, LF in sjis.csv, a bare CR in
  // wide.csv.
  WriteFileBytes(Dir + "plain.csv", "name,zip,address\r\nYamada,100-0001,Tokyo\r\nSuzuki,530-0001,Osaka\r\n");
  WriteFileBytes(Dir + "quoted.csv",
                 "\"name\",\"memo\"\r\n\"Sato\",\"two\r\nlines\"\r\n\"Ito\",\"a \"\"quoted\"\" word\"\r\n"
                 "\"Kato\",\"open quote\r\nnext,line\r\n");
  std::string sjis = "\x96\xbc\x91\x4f,\x8f\x5a\x8f\x8a\n\x8e\x52\x93\x63,\x93\x8c\x8b\x9e\x93\x73\x5c\n";
  WriteFileBytes(Dir + "sjis.csv", sjis);  // Shift-JIS with a trail byte 0x5C
  std::string wide;
  // Row 7 reads 7,"x7",, and so has four fields, the last two empty.
  for (int i = 0; i < 200; ++i) wide += std::to_string(i) + ",\"x" + std::to_string(i) + "\",,\r";
  WriteFileBytes(Dir + "wide.csv", wide);
}

void Read(const std::string& Path) {
  TFileStream f(Path, fmOpenRead | fmShareDenyWrite);
  TCSVData table;
  table.SetHasHeader(true);
  table.LoadFromStream(f);
  const int rows = table.GetLines().Count();
  const int cols = table.GetColCount();
  for (int r = 0; r < rows; ++r) {
    TCSVStringList& row = table.GetRow(r);
    // Bounded by the row's own count, not by cols, since rows may differ in length.
    for (int c = 0; c < row.Count(); ++c) (void)row[c];
    (void)row.GetCommaText();
  }
  // Without columns there is no column 0 to sort by, and cols - 1 would be -1.
  if (cols > 0) {
    table.Sort(0);
    (void)table.Find(cols - 1, "x1");
  }
  TMemoryStream out;
  // Saved after the sort, so the rows are written in their new order.
  table.SaveToStream(out);
}

}  // namespace

int main(int argc, char** argv) { return vn::fuzz::Main(argc, argv, {"csv", WriteSeeds, Read, nullptr, false}); }
