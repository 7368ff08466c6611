/*
 * Checks a CSV table that keeps its records as text lines and parses one into fields when a row is
 * asked for. Loading splits text into records, taking a quoted line break as part of a field if
 * the quote is closed later; saving writes the header and the lines back. GetRow fills a single
 * shared field list, and edits to that list are written back to the line it came from. The last
 * test compares the table's line storage with an ordinary string list under a long run of mixed
 * edits.
 */
#include "base/csv_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Parses one line and copies the fields into a vector, so that a whole result can be compared at
// once.
std::vector<AnsiString> Fields(const AnsiString& line) {
  TCSVStringList l;
  l.ParseCSVLine(line);
  std::vector<AnsiString> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

std::unique_ptr<TCSVStringList> Row(std::initializer_list<AnsiString> fields) {
  auto l = std::make_unique<TCSVStringList>();
  for (const AnsiString& f : fields) l->Add(f);
  return l;
}

AnsiString Saved(TCSVData& d) {
  TStringStream s;
  d.SaveToStream(s);
  return s.DataString();
}

// Loads through a stream, as a file would be; Saved is the way back, and together they make the
// round trips below.
void Load(TCSVData& d, const AnsiString& text) {
  TStringStream s(text);
  d.LoadFromStream(s);
}
}  // namespace

// The first table covers reading and the second writing. The two are not exact mirrors: a tab
// separates fields outside quotes just as a comma does, but on writing a comma is put between
// fields and one holding a tab is quoted.
TEST(CsvTable, Dialect) {
  using V = std::vector<AnsiString>;
  struct Case {
    AnsiString line;
    V fields;
  } cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {" \"x\",y", {" \"x\"", "y"}},  // a blank first: unquoted, quotes kept
      {"\"a,b\",\"say \"\"hi\"\"\"", {"a,b", "say \"hi\""}},
      {"\"open to the end", {"open to the end"}},
      {"a\tb,c", {"a", "b", "c"}},
      {"\t\x01 lead, trail ", {" lead", " trail "}},
      {"表|,ソ,c"_sj, {"表|"_sj, "ソ"_sj, "c"}},  // trail bytes 0x5C and 0x7C stay inside
      {"\"表\"\",x\""_sj, {"表\",x"_sj}},
      {AnsiString("a\0b,c", 5), {"a", "b", "c"}},  // a zero byte neither ends nor stalls
      {"", {}},
      {",", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;

  struct Out {
    std::unique_ptr<TCSVStringList> row;
    AnsiString text;
  } outs[] = {
      {Row({"a", "b c", "d\"e", "f,g", "表"_sj}), "a,\"b c\",\"d\"\"e\",\"f,g\","_sj + "表"_sj},
      {Row({""}), "\"\""},
      {Row({}), ""},
      {Row({"", ""}), ","},
      {Row({"x\ty"}), "\"x\ty\""},
  };
  for (const Out& o : outs) {
    // A single empty field is written as a pair of quotes, which tells it from a row with no
    // fields, written as nothing. Two empty fields need just the comma between them.
    EXPECT_EQ(o.row->GetCommaText(), o.text);
    // A trailing empty field is not read back; reads past the end are empty anyway.
    if (o.row->Count() > 1 && !(*o.row)[o.row->Count() - 1].empty()) {
      EXPECT_EQ(Fields(o.text).size(), static_cast<size_t>(o.row->Count())) << o.text;
    }
  }
}

TEST(CsvTable, FieldListToleratesIndexesPastTheEnd) {
  auto owned = Row({"a", "b", "c"});
  TCSVStringList& l = *owned;
  int changes = 0;
  l.SetOnChange([&](TObject*) { ++changes; });
  EXPECT_EQ(l[7], "");
  EXPECT_EQ(l.Objects(7), nullptr);
  // The list has 3 fields, so writing index 5 first adds empty ones at 3 and 4 and ends with a
  // count of 6.
  l.SetStrings(5, "f");
  EXPECT_EQ(l.Count(), 6);
  EXPECT_EQ(l.GetCommaText(), "a,b,c,,,f");
  EXPECT_EQ(changes, 1);  // the padding itself is silent
  TObject o;
  // Setting an object past the end grows the list in the same way; index 7 was outside the 6
  // fields.
  l.SetObjects(7, &o);
  EXPECT_EQ(l.Objects(7), &o);
}

TEST(CsvTable, RowsWriteThemselvesBack) {
  TCSVData d;
  for (const char* line : {"0", "1", "2", "a,b,c"}) d.GetLines().Add(line);
  d.Modified = false;
  // Reading a row makes it current and must not mark the table as modified, which is why the flag
  // was cleared just before.
  TCSVStringList& row = d.GetRow(3);
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(d.CurrentRowIndex(), 3);
  row.SetStrings(2, "new value");
  EXPECT_EQ(d.GetLines()[3], "a,b,\"new value\"");
  EXPECT_TRUE(d.Modified);
  // The reference obtained for row 3 now shows row 0. A caller who needs two rows at once must
  // copy one of them.
  EXPECT_EQ(&d.GetRow(0), &row);  // one list for every row
  EXPECT_EQ(row[0], "0");

  d.SetRow(1, *Row({"x", "y"}));
  EXPECT_EQ(d.GetLines()[1], "x,y");
  // With 4 lines the valid indexes are 0 to 3, so these are the nearest values outside on either
  // side.
  for (int bad : {-1, 4}) {
    EXPECT_THROW(d.GetRow(bad), ECSVDataBase);
    EXPECT_THROW(d.SetRow(bad, row), ECSVDataBase);
  }
  try {
    d.Find(-1, "x");
    ADD_FAILURE();
  } catch (const ECSVDataBase& e) {
    EXPECT_EQ(e.Message(), "Out Of Index in Find");
  }
  // Takes a column and a text, returns the index of the matching row or -1, and makes the row it
  // finds the current one.
  EXPECT_EQ(d.Find(1, "y"), 1);
  EXPECT_EQ(d.CurrentRowIndex(), 1);
  EXPECT_EQ(d.Find(9, ""), 0);  // a missing field reads as empty
  EXPECT_EQ(d.Find(0, "none"), -1);
}

TEST(CsvTable, HeaderHandling) {
  TCSVData d;
  Load(d, "A,B\r\n1,2\r\n3,4\r\n");
  EXPECT_FALSE(d.HasHeader());
  EXPECT_EQ(d.GetLines().Count(), 3);
  // Switching the header on takes the first line out of the data, and switching it off puts it
  // back, so the saved text stays the same and the table does not count as modified.
  d.SetHasHeader(true);
  EXPECT_EQ(d.Header().GetCommaText(), "A,B");
  EXPECT_EQ(d.GetLines().Count(), 2);
  d.SetHasHeader(false);
  d.SetHasHeader(true);
  EXPECT_EQ(d.Header().GetCommaText(), "A,B");
  EXPECT_EQ(Saved(d), "A,B\r\n1,2\r\n3,4\r\n");
  EXPECT_FALSE(d.Modified);

  TCSVData one;
  one.SetHasHeader(true);
  // A text of one line is kept as data even with the header switched on, and the header stays
  // empty.
  Load(one, "only line");
  EXPECT_EQ(one.GetLines().Count(), 1);
  EXPECT_EQ(one.Header().Count(), 0);

  TCSVData cols;
  cols.SetHeader(*Row({"A", "B", "C"}));
  EXPECT_TRUE(cols.HasHeader());
  cols.AddRow(*Row({"1", "2"}));
  cols.AddRow(*Row({"1", "2", "3", "4"}));
  // The longest row counts: 4 fields, although the header has 3.
  EXPECT_EQ(cols.GetColCount(), 4);
}

TEST(CsvTable, LineBreaksInsideFieldsRoundTrip) {
  TCSVData d;
  d.SetHeader(*Row({"name", "memo"}));
  d.AddRow(*Row({"a", "line 1\r\nline 2"}));
  d.AddRow(*Row({"b", "lf\nonly, \"quoted\""}));
  d.AddRow(*Row({"c", "cr\r"}));
  // The three rows hold CR LF, a lone LF and a lone CR inside a field. Each must come back as it
  // was, and saving again must give the same bytes.
  const AnsiString text = Saved(d);

  TCSVData back;
  back.SetHasHeader(true);
  Load(back, text);
  ASSERT_EQ(back.GetLines().Count(), 3);
  EXPECT_EQ(back.GetRow(0)[1], "line 1\r\nline 2");
  EXPECT_EQ(back.GetRow(1)[1], "lf\nonly, \"quoted\"");
  EXPECT_EQ(back.GetRow(2)[1], "cr\r");
  EXPECT_EQ(Saved(back), text);

  // An unquoted stray quote does not swallow the following lines.
  TCSVData stray;
  // The quote follows a blank, so it does not open a quoted field. The lone LF ends a record as CR
  // LF does, and the empty line counts, which makes four.
  Load(stray, "x, \"open\nnext\r\n\r\nlast");
  EXPECT_EQ(stray.GetLines().Count(), 4);
  EXPECT_EQ(stray.GetLines()[3], "last");
}

TEST(CsvTable, Sort) {
  TCSVData d;
  Load(d, "b,2\r\na,3\r\nc\r\nB,1\r\n");
  d.Modified = false;
  // Capital letters have lower byte values than small ones, so "B" comes before "a".
  d.Sort(0);
  EXPECT_EQ(d.GetLines().Text(), "B,1\r\na,3\r\nb,2\r\nc\r\n");  // bytes, case-sensitive
  EXPECT_TRUE(d.Modified);
  d.Sort(1);
  EXPECT_EQ(d.GetLines()[0], "c");  // a missing field sorts as empty
  EXPECT_EQ(d.GetLines()[1], "B,1");
  // The handler replaces the byte comparison. Swapping its arguments gives descending order, so
  // column 1 reads 3, 2, 1 and then the missing field, and "2" is found in row 1.
  d.OnCompare = [](const AnsiString& a, const AnsiString& b) { return b.compare(a); };
  d.Sort(1);
  EXPECT_EQ(d.GetLines()[0], "a,3");
  EXPECT_EQ(d.Find(1, "2"), 1);
}

TEST(CsvTable, QuoteThatNeverClosesEndsWithItsLine) {
  using V = std::vector<AnsiString>;
  struct Case {
    const char* what;
    AnsiString text;
    V lines;
  } cases[] = {
      {"unclosed", "a,\"open\r\nb,c\r\nd\r\n", {"a,\"open", "b,c", "d"}},
      {"unclosed, a later quote opens a field", "x,\"never\r\ny,\"z\",w\r\n", {"x,\"never", "y,\"z\",w"}},
      {"unclosed on the last line", "a\r\n\"open", {"a", "\"open"}},
      {"closed on a later line", "a,\"line 1\r\nline 2\",b\r\nc\r\n", {"a,\"line 1\r\nline 2\",b", "c"}},
      {"closed at the end of the text", "\"x\ny\"", {"\"x\ny\""}},
      {"closed after doubled quotes", "\"say \"\"hi\"\"\nthere\",1\nz", {"\"say \"\"hi\"\"\nthere\",1", "z"}},
      {"opened after a tab", "a\t\"b\r\nc\",d", {"a\t\"b\r\nc\",d"}},
      {"a quote inside an unquoted field", "ab\"c\r\nd\"", {"ab\"c", "d\""}},
      {"a quote taken by a lead byte", "\"\x81\"\r\nb\r\n", {"\"\x81\"", "b"}},
      {"a comma taken by a lead byte", "\x81,\"x\r\ny\",z", {"\x81,\"x", "y\",z"}},
  };
  // Compares the raw records before they are parsed into fields, since the question here is where
  // one record ends and the next begins.
  for (const Case& c : cases) {
    TCSVData d;
    Load(d, c.text);
    V lines;
    for (int i = 0; i < d.GetLines().Count(); ++i) lines.push_back(d.GetLines()[i]);
    EXPECT_EQ(lines, c.lines) << c.what;
  }

  TCSVData d;
  // An unclosed quote costs its own line alone: the next line still splits into three fields, and
  // a properly closed field after it still spans two lines.
  Load(d, "x,\"never\r\ny,\"z\",w\r\na,\"line 1\r\nline 2\",b\r\n");
  EXPECT_EQ(Fields(d.GetLines()[0]), (V{"x", "never"}));
  EXPECT_EQ(Fields(d.GetLines()[1]), (V{"y", "z", "w"}));
  EXPECT_EQ(d.GetRow(2)[1], "line 1\r\nline 2");
  EXPECT_EQ(Fields("\"\x81\""), V{"\x81\""});  // the lead byte takes the quote along

  // A file of lines that each open a quote and never close it: every line
  // stays a record of its own, and each costs only its own line.
  AnsiString text;
  // Searching ahead for a closing quote from each opening one to the end of the text would take
  // time growing with the square of the 50000 lines.
  for (int i = 0; i < 50000; ++i) text += "\"q" + std::to_string(i) + ",x\r\n";
  TCSVData many;
  Load(many, text);
  ASSERT_EQ(many.GetLines().Count(), 50000);
  EXPECT_EQ(many.GetRow(49999)[0], "q49999,x");
  EXPECT_EQ(Saved(many), text);
}

// The compact line list behaves as a string list through any series of
// edits, with lines long enough to fill blocks and replaced often enough to
// make it move its lines together.
TEST(CsvTable, LineListMatchesAStringList) {
  TCSVData d;
  Load(d, "first\r\nsecond,\"2\"\r\nthird\r\n");
  TStrings& lines = d.GetLines();
  TStringList model;
  model.Assign(lines);
  TObject tags[3];
  // A fixed seed gives the same series of edits on every run, so a failing step number can be
  // reproduced.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    // The unsigned product wraps, which is well defined. The low 8 bits are dropped because in
    // such a generator they repeat after short periods.
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    const int count = model.Count();
    // About one string in three is 70000 characters long and the others have 5 to 44. The step
    // number at the end makes each string different, so lines in the wrong place show up in the
    // comparison.
    const AnsiString s = AnsiString(next(3) ? 5 + next(40) : 70000, char('a' + step % 26)) + std::to_string(step);
    // An empty list can only be added to; a random index would need a remainder by 0.
    switch (count == 0 ? 0 : next(7)) {
      case 0: lines.Add(s), model.Add(s); break;
      case 1: {
        // Inserting may also go behind the last line, so the range is one larger than for the
        // other edits.
        const int at = static_cast<int>(next(count + 1));
        lines.Insert(at, s), model.Insert(at, s);
        break;
      }
      case 2: {
        const int at = static_cast<int>(next(count));
        lines.Delete(at), model.Delete(at);
        break;
      }
      case 3: {
        const int at = static_cast<int>(next(count));
        lines.SetStrings(at, s), model.SetStrings(at, s);
        break;
      }
      case 4: {
        const int a = static_cast<int>(next(count)), b = static_cast<int>(next(count));
        lines.Exchange(a, b), model.Exchange(a, b);
        break;
      }
      case 5: {
        const int a = static_cast<int>(next(count)), b = static_cast<int>(next(count));
        lines.Move(a, b), model.Move(a, b);
        break;
      }
      default: {
        const int at = static_cast<int>(next(count));
        // One time in four the object is cleared, so going back to null is covered as well.
        TObject* tag = next(4) ? &tags[next(3)] : nullptr;
        lines.SetObjects(at, tag), model.SetObjects(at, tag);
      }
    }
    // Joining the whole text is costly with lines this long, so the two are compared every 500
    // steps and after the last one.
    if (step % 500 == 0 || step == 2999) {
      ASSERT_EQ(lines.Text(), model.Text()) << "step " << step;
      for (int i = 0; i < model.Count(); ++i) ASSERT_EQ(lines.Objects(i), model.Objects(i)) << i;
    }
  }
  EXPECT_THROW(lines.Delete(model.Count()), EStringListError);
  EXPECT_THROW(lines.SetStrings(-1, "x"), EStringListError);
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(Saved(d), "");
}
