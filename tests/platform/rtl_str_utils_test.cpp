#include <gtest/gtest.h>

#include "platform/rtl/str_utils.h"
#include "platform/rtl/string_list.h"

TEST(RtlStrUtils, StrToIntForms) {
  struct Case {
    const char* s;
    bool ok;
    int32_t v;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"-12", true, -12},
      {"+12", true, 12},
      {"  42", true, 42},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"0x10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"abc", false, 0},
      {"$1G", false, 0},
      {"$100000000", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.s, v), c.ok) << c.s;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.s;
    }
    EXPECT_EQ(StrToIntDef(c.s, -99), c.ok ? c.v : -99) << c.s;
    if (!c.ok) {
      EXPECT_THROW(StrToInt(c.s), EConvertError) << c.s;
    }
  }
  try {
    StrToInt("x1");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(IntToStr(-123), "-123");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 4), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
}

TEST(RtlStrUtils, FloatToStrUsesFifteenDigitsWithoutTrailingZeros) {
  struct Case {
    double v;
    const char* s;
  };
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.v), c.s) << c.v;
  EXPECT_DOUBLE_EQ(StrToFloat(" 1.25 "), 1.25);
  EXPECT_THROW(StrToFloat("1,25"), EConvertError);
}

TEST(RtlStrUtils, ComparisonsFoldAsciiOnlyOutsideDoubleByteCharacters) {
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
  EXPECT_GT(CompareText("a_b", "AB"), 0);      // letters fold upwards: '_' after 'B'
  EXPECT_LT(AnsiCompareText("a_b", "ab"), 0);  // the locale's order: punctuation before letters
  EXPECT_GT(AnsiCompareStr("a", "B"), 0);      // byte order: 'a' > 'B'
  EXPECT_GT(AnsiCompareStr("\x81", "a"), 0);   // unsigned bytes
  // "ヘ" ends in 0x77 ('w'), "ジ" in 0x57 ('W'): trail bytes are not folded.
  EXPECT_NE(AnsiCompareText("ヘ"_sj, "ジ"_sj), 0);
  EXPECT_NE(CompareText("ヘ"_sj, "ジ"_sj), 0);
  EXPECT_FALSE(SameText("ヘ"_sj, "ジ"_sj));
  EXPECT_TRUE(SameText("Label", "LABEL"));
  EXPECT_EQ(AnsiUpperCase("abヘc"_sj), "ABヘC"_sj);
  EXPECT_EQ(UpperCase("ヘw"_sj), "ヘW"_sj);
  EXPECT_EQ(AnsiLowerCase("ジW"_sj), "ジw"_sj);
  EXPECT_EQ(AnsiUpperCase(AnsiString("a\x83")), AnsiString("A\x83"));  // lone lead byte at the end
  EXPECT_EQ(ByteType("aヘ"_sj, 1), mbSingleByte);
  EXPECT_EQ(ByteType("aヘ"_sj, 2), mbLeadByte);
  EXPECT_EQ(ByteType("aヘ"_sj, 3), mbTrailByte);
  EXPECT_EQ(ByteType(AnsiString("a\x83"), 2), mbSingleByte);
}

TEST(RtlStrUtils, AnsiCompareTextCollatesJapaneseAndKeepsDistinctTextsApart) {
  struct Case {
    AnsiString a, b;
    int sign;
  };
  const Case cases[] = {
      {"Ａｂｃ"_sj, "ａＢＣ"_sj, 0},  // full-width letters fold too
      {"か"_sj, "カ"_sj, -1},         // kana kinds differ only at identical strength
      {"カ"_sj, "ｶ"_sj, -1},
      {"あ"_sj, "か"_sj, -1},                                // the reading order, not the byte order
      {"ア"_sj, "か"_sj, -1},                                // 0x83 0x41 after 0x82 0xA9 by bytes
      {"ｱ"_sj, "か"_sj, -1},                                 // 0xB1 before 0x82 by bytes the other way round
      {AnsiString("\x81\x20"), AnsiString("\x81\x21"), -1},  // invalid pairs both decode to "?"
  };
  for (const Case& c : cases) {
    const int r = AnsiCompareText(c.a, c.b), back = AnsiCompareText(c.b, c.a);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.a << " " << c.b;
  }
  // A sorted list that ignores duplicates keeps kana that only look alike.
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupIgnore);
  for (const AnsiString& s : {"か"_sj, "カ"_sj, "ｶ"_sj, "カ"_sj, AnsiString("Abc"), AnsiString("aBC")})
    list.Add(s);
  EXPECT_EQ(list.Count(), 4);
}

TEST(RtlStrUtils, SearchAndReplaceRespectCharacterBoundaries) {
  // "表" is 0x95 0x5C: its trail byte is a backslash.
  const AnsiString s = "表\\x"_sj;
  EXPECT_EQ(AnsiPos("\\", s), 3);
  EXPECT_EQ(Pos("\\", s), 2);
  EXPECT_EQ(AnsiPos("z", s), 0);
  EXPECT_EQ(AnsiPos("", s), 0);
  EXPECT_EQ(StringReplace(s, "\\", "/", rfReplaceAll), "表/x"_sj);
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", {rfReplaceAll, rfIgnoreCase}), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
  EXPECT_EQ(StringReplace("axbxc", "x", "-", TReplaceFlags()), "a-bxc");
  EXPECT_EQ(StringReplace("abc", "", "-", rfReplaceAll), "abc");
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(RtlStrUtils, Quoting) {
  EXPECT_EQ(QuotedStr("It's"), "'It''s'");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  // A trail byte equal to the quote is not doubled ("ソ" is 0x83 0x5C).
  EXPECT_EQ(AnsiQuotedStr("ソ"_sj, '\\'), "\\ソ\\"_sj);
  const AnsiString src = "'It''s' rest";
  const char* p = src.data();
  EXPECT_EQ(AnsiExtractQuotedStr(p, src.data() + src.size(), '\''), "It's");
  EXPECT_STREQ(p, " rest");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
  EXPECT_EQ(AnsiDequotedStr("'open", '\''), "open");
}

TEST(RtlStrUtils, FormatFloatPictures) {
  struct Case {
    const char* format;
    double v;
    const char* want;
  };
  const Case cases[] = {
      {",0KB", 1234567, "1,234,567KB"},
      {",0KB", 0, "0KB"},
      {",0KB", 12.5, "13KB"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 1.005, "1.00"},
      {"0.00", 0.125, "0.13"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"000", 7, "007"},
      {"0.0", -0.04, "0.0"},
      {"0;(0);zero", -5, "(5)"},
      {"0;(0);zero", 0, "zero"},
      {"0;(0)", 5, "5"},
      {"\"No.\"0", 3, "No.3"},
      {"0'%'", 50, "50%"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"", 1.5, "1.5"},
      {"0", 1e300, nullptr},
  };
  for (const Case& c : cases) {
    AnsiString got = FormatFloat(c.format, c.v);
    if (c.want) {
      EXPECT_EQ(got, c.want) << c.format << " " << c.v;
    }
  }
  EXPECT_EQ(FormatFloat("0\"円\""_sj, 5), "5円"_sj);
}
