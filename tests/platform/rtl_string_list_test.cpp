#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

namespace {
AnsiString Join(const TStrings& l) {
  AnsiString out;
  for (int i = 0; i < l.Count(); ++i) out += (i ? "|" : "") + l[i];
  return out;
}
}  // namespace

TEST(RtlStringList, TextSplitsOnEveryBreakWithoutExtraFinalLine) {
  struct Case {
    const char* in;
    const char* lines;
    int count;
  };
  const Case cases[] = {
      {"", "", 0},           {"a", "a", 1},        {"a\r\n", "a", 1},       {"a\n", "a", 1},
      {"a\r", "a", 1},       {"a\r\nb", "a|b", 2}, {"a\nb\rc", "a|b|c", 3}, {"a\r\rb", "a||b", 3},
      {"a\n\rb", "a||b", 3}, {"\r\n", "", 1},      {"a\r\n\r\n", "a|", 2},  {"\n\nx", "||x", 3},
  };
  TStringList l;
  for (const Case& c : cases) {
    l.SetText(c.in);
    EXPECT_EQ(l.Count(), c.count) << c.in;
    EXPECT_EQ(Join(l), c.lines) << c.in;
  }
  l.SetText("a\nb");
  EXPECT_EQ(l.Text(), "a\r\nb\r\n");
  l.SetText("表\n"_sj);  // trail byte 0x5C, never a break
  EXPECT_EQ(l[0], "表"_sj);
}

TEST(RtlStringList, NamesAndValuesIgnoreCase) {
  TStringList l;
  l.SetText("Width=10\nname=Taro\nplain\n=empty\nk=a=b");
  EXPECT_EQ(l.Names(0), "Width");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.Values("WIDTH"), "10");
  EXPECT_EQ(l.Values("k"), "a=b");
  EXPECT_EQ(l.Values("missing"), "");
  EXPECT_EQ(l.IndexOfName("NAME"), 1);
  EXPECT_EQ(l.IndexOfName("plain"), -1);
  EXPECT_EQ(l.ValueFromIndex(2), "");
  l.SetValues("Name", "Hanako");
  EXPECT_EQ(l[1], "Name=Hanako");
  l.SetValues("new", "1");
  EXPECT_EQ(l[l.Count() - 1], "new=1");
  l.SetValues("width", "");
  EXPECT_EQ(l.IndexOfName("Width"), -1);
  EXPECT_EQ(l.IndexOf("PLAIN"), 1);  // IndexOf ignores case too
  l.SetNameValueSeparator(':');
  l.Add("a:b");
  EXPECT_EQ(l.Values("A"), "b");
}

TEST(RtlStringList, CommaAndDelimitedText) {
  TStringList l;
  struct Case {
    const char* in;
    const char* lines;
  };
  const Case cases[] = {
      {"a,b,c", "a|b|c"}, {"a b", "a|b"}, {"\"a b\",c", "a b|c"}, {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"a,,b", "a||b"},   {"a,", "a|"},   {" a , b ", "a|b"},     {"\"\"", ""},
      {"\"open", "open"},
  };
  for (const Case& c : cases) {
    l.SetCommaText(c.in);
    EXPECT_EQ(Join(l), c.lines) << c.in;
  }
  l.Clear();
  for (const char* s : {"plain", "with space", "q\"uote", "", "c,d"}) l.Add(s);
  const AnsiString text = l.CommaText();
  EXPECT_EQ(text, "plain,\"with space\",\"q\"\"uote\",,\"c,d\"");
  TStringList back;
  back.SetCommaText(text);
  EXPECT_TRUE(back.Equals(l));
  back.SetCommaText("\"\"");
  EXPECT_EQ(back.Count(), 1);
  EXPECT_EQ(back.CommaText(), "\"\"");

  // A trail byte equal to the delimiter does not split ("ソ" ends in 0x5C).
  l.SetDelimiter('\\');
  l.SetQuoteChar('\'');
  l.SetDelimitedText("ソ\\x"_sj);
  EXPECT_EQ(Join(l), "ソ|x"_sj);
  l.Clear();
  l.Add("it's");
  l.Add("b");
  EXPECT_EQ(l.DelimitedText(), "'it''s'\\b");
}

TEST(RtlStringList, SortedListsFollowTheDuplicatesRule) {
  TStringList l;
  l.SetText("pear\nApple\nbanana\napple");
  l.SetSorted(true);
  // The quicksort of old: strings equal without case swap places.
  EXPECT_EQ(Join(l), "apple|Apple|banana|pear");
  int index = -1;
  EXPECT_TRUE(l.Find("BANANA", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(l.Find("cherry", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(l.Add("Banana"), 2);  // dupIgnore: the existing index
  EXPECT_EQ(l.Count(), 4);
  l.SetDuplicates(dupError);
  EXPECT_THROW(l.Add("PEAR"), EStringListError);
  l.SetDuplicates(dupAccept);
  EXPECT_EQ(l.Add("APPLE"), 0);
  EXPECT_EQ(Join(l), "APPLE|apple|Apple|banana|pear");
  EXPECT_TRUE(l.Find("apple", index));
  EXPECT_EQ(index, 0);  // the first of the equal ones
  EXPECT_EQ(l.Add("cherry"), 4);
  EXPECT_THROW(l.Insert(0, "x"), EStringListError);
  EXPECT_THROW(l.SetStrings(0, "x"), EStringListError);
  EXPECT_THROW(l.Move(0, 1), EStringListError);
  EXPECT_EQ(l.Count(), 6);  // nothing lost

  l.SetCaseSensitive(true);
  EXPECT_EQ(Join(l), "APPLE|Apple|apple|banana|cherry|pear");
  EXPECT_EQ(l.IndexOf("Apple"), 1);
  EXPECT_EQ(l.IndexOf("BANANA"), -1);
}

TEST(RtlStringList, EditingObjectsAndIndexErrors) {
  TObject o1, o2;
  TStringList l;
  l.AddObject("a", &o1);
  l.Add("b");
  l.InsertObject(0, "z", &o2);
  EXPECT_EQ(Join(l), "z|a|b");
  EXPECT_EQ(l.Objects(1), &o1);
  EXPECT_EQ(l.IndexOfObject(&o2), 0);
  l.Exchange(0, 2);
  EXPECT_EQ(Join(l), "b|a|z");
  EXPECT_EQ(l.Objects(2), &o2);
  l.Move(2, 0);
  EXPECT_EQ(Join(l), "z|b|a");
  EXPECT_EQ(l.Objects(0), &o2);
  l.Delete(1);
  EXPECT_EQ(Join(l), "z|a");
  for (int bad : {-1, 2}) {
    try {
      l.Strings(bad);
      FAIL();
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + IntToStr(bad) + ")");
    }
    EXPECT_THROW(l.Delete(bad), EStringListError);
    EXPECT_THROW(l.Objects(bad), EStringListError);
  }
  EXPECT_THROW(l.Insert(3, "x"), EStringListError);
  EXPECT_THROW(l.Move(0, 2), EStringListError);  // a bad target loses nothing
  EXPECT_EQ(Join(l), "z|a");
  l.Insert(2, "end");
  EXPECT_EQ(l[2], "end");

  TStringList copy;
  copy.Add("old");
  copy.Assign(l);
  EXPECT_TRUE(copy.Equals(l));
  EXPECT_EQ(copy.Objects(0), &o2);
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 3);
  copy.AddStrings(copy);
  EXPECT_EQ(Join(copy), "z|a|end|z|a|end");
}

TEST(RtlStringList, ChangeEventsWaitForTheOutermostEndUpdate) {
  TStringList l;
  int changing = 0, changed = 0;
  TObject* sender = nullptr;
  l.SetOnChanging([&](TObject*) { ++changing; });
  l.SetOnChange([&](TObject* s) {
    ++changed;
    sender = s;
  });
  l.Add("a");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(sender, &l);
  l.BeginUpdate();
  l.BeginUpdate();
  l.Add("b");
  l.Add("c");
  l.EndUpdate();
  EXPECT_EQ(changed, 1);
  l.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  l.SetText("x\ny\nz");  // one change for the whole text
  EXPECT_EQ(changed, 3);
  l.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(changed, 3);
}

TEST(RtlStringList, FilesAndStreams) {
  const AnsiString dir = AnsiString(std::getenv("TMPDIR")) + "/";
  const AnsiString name = dir + "一覧.txt"_sj;
  TStringList l;
  l.SetText("一\n二\n"_sj);
  l.SaveToFile(name);
  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(AnsiString(static_cast<const char*>(m.Memory()), m.Size()), "一\r\n二\r\n"_sj);
  l.Clear();
  l.Add("replaced");
  l.SaveToFile(name);
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_EQ(Join(back), "replaced");

  TStringStream s("skip\rrest\n");
  s.SetPosition(5);
  back.LoadFromStream(s);  // from the current position
  EXPECT_EQ(Join(back), "rest");
  EXPECT_THROW(back.LoadFromFile(dir + "missing.txt"), EFOpenError);
  EXPECT_THROW(l.SaveToFile(dir + "no/such/dir.txt"), EFCreateError);
  std::remove(vn::SysPath(name).c_str());
}

TEST(RtlStringList, CustomSortSurvivesContradictoryComparisons) {
  TStringList l;
  for (int i = 0; i < 50; ++i) l.Add(IntToStr((i * 37) % 50));
  l.CustomSort([](TStringList& list, int a, int b) { return StrToInt(list[a]) - StrToInt(list[b]); });
  for (int i = 0; i < 50; ++i) EXPECT_EQ(l[i], IntToStr(i));
  for (int sign : {-1, 1}) {
    l.CustomSort([sign](TStringList&, int, int) { return sign; });
    EXPECT_EQ(l.Count(), 50);
  }
}
