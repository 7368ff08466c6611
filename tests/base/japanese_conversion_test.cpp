#include "base/japanese_conversion.h"

#include <gtest/gtest.h>

namespace {
struct Conv {
  AnsiString in, out;
};
}  // namespace

TEST(JapaneseConversion, TableBytesAreTheCodePageOnes) {
  // The symbols whose code-page form differs between converters.
  EXPECT_EQ(HanToZen("-\\~\"'*"), "\x81\x7C\x81\x8F\x81\x8D\x81\x68\x81\x66\x81\x7E");
}

TEST(JapaneseConversion, HanToZen) {
  const Conv cases[] = {
      {"ｶﾞｷﾞ"_sj, "ガギ"_sj},
      {"ｳﾞ"_sj, "ヴ"_sj},
      {"ｱﾞ"_sj, "ア゛"_sj},
      {"Aﾞ"_sj, "Ａ゛"_sj},
      {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_sj, "パピプペポ"_sj},
      {"ｦｧｯｰﾝ"_sj, "ヲァッーン"_sj},
      {"a Z 09"_sj, "ａ Ｚ ０９"_sj},  // the blank stays
      {"!\"#$%&'()*+,-./:;<=>?@_^[\\]`{|}~｡｢｣､･ｰﾞﾟ"_sj,
       "！”＃＄％＆’（）×＋，－．／：；＜＝＞？＠＿＾［￥］｀｛｜｝″。「」、・ー゛゜"_sj},
      {"漢字ｶ\tx"_sj, "漢字カ\tｘ"_sj},
      {AnsiString("a\x81"), AnsiString("\x82\x81\x81")},  // a lone lead byte at the end stays
  };
  for (const Conv& c : cases) EXPECT_EQ(HanToZen(c.in), c.out) << vn::SjisToUtf8(c.in);
  EXPECT_EQ(HanToZenExcept("1-2-ｶ"_sj, "-"), "１-２-カ"_sj);
}

TEST(JapaneseConversion, ZenToHan) {
  const Conv cases[] = {
      {"ガ"_sj, "ｶﾞ"_sj},
      {"ヴ"_sj, "ｳﾞ"_sj},
      {"×"_sj, "*"},
      {"　"_sj, "　"_sj},  // the full-width blank stays
      {"＊"_sj, "＊"_sj},  // no symbol outside the table goes back
      {"がぱあぁゎっ"_sj, "ｶﾞﾊﾟｱｧﾜｯ"_sj},
      {"ヵヶヮヰヱゐゑ"_sj, "ｶｹﾜｲｴｲｴ"_sj},
      {"ＡＢｃ１２￥漢ｶ"_sj, "ABc12\\漢ｶ"_sj},
  };
  for (const Conv& c : cases) EXPECT_EQ(ZenToHan(c.in), c.out) << vn::SjisToUtf8(c.in);
  // Every half-width form goes to full width and back.
  const AnsiString all = "ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝｶﾞｻﾞﾀﾞﾊﾞﾊﾟｳﾞ09AZaz!~"_sj;
  EXPECT_EQ(ZenToHan(HanToZen(all)), all);
}

TEST(JapaneseConversion, ListsConvertEveryLine) {
  TStringList l;
  l.SetText("1-ｶ\r\n２\r\n"_sj);
  ListHanToZenExcept(l, "-");
  EXPECT_EQ(l.Text(), "１-カ\r\n２\r\n"_sj);
  ListHanToZen(l);
  ListNumToKanji(l);
  EXPECT_EQ(l.Text(), "一－カ\r\n二\r\n"_sj);
}

TEST(JapaneseConversion, KanaAndNumerals) {
  EXPECT_EQ(HiraganaToKatakana("ぁゐんア漢a"_sj), "ァヰンア漢a"_sj);
  EXPECT_EQ(HiraganaToKatakana("みむめもゃ"_sj), "ミムメモャ"_sj);  // across the gap at 0x837F
  EXPECT_EQ(NumToKanji("２０２４年12"_sj), "二〇二四年12"_sj);
}

TEST(JapaneseConversion, CharacterRoutines) {
  const AnsiString s = "漢字表ab"_sj;  // 表 has the trail byte 0x5C
  EXPECT_EQ(MBLength(s), 5);
  EXPECT_EQ(MBRight(s, 1), "b");
  EXPECT_EQ(MBRight(s, 3), "表ab"_sj);
  EXPECT_EQ(MBLeft(s, 2), "漢字"_sj);
  EXPECT_EQ(MBLeft(s, 0), "漢"_sj);
  EXPECT_EQ(MBLeft("", 0), "");
  EXPECT_EQ(MBCopy(s, 3, 2), "表a"_sj);
  EXPECT_EQ(MBCopy(s, -5, 1), "漢"_sj);
  EXPECT_EQ(MBCopy(s, 4, 99), "ab");
  EXPECT_EQ(MBReverse(s), "ba表字漢"_sj);
  EXPECT_TRUE(IsDoubleByteChar(s));
  EXPECT_FALSE(IsDoubleByteChar("a"));
  EXPECT_FALSE(IsDoubleByteChar(""));

  const AnsiString lone("a\x88");  // a lead byte with nothing after it
  EXPECT_EQ(MBLength(lone), 2);
  EXPECT_EQ(MBReverse(lone), AnsiString("\x88"
                                        "a"));
  EXPECT_EQ(MBRight(lone, 1), AnsiString("\x88"));

  int pos = -1;
  EXPECT_TRUE(FindPos(pos, "ab", s));
  EXPECT_EQ(pos, 7);
  EXPECT_FALSE(FindPos(pos, "\\", s));  // the trail byte of 表 is no backslash
  EXPECT_EQ(pos, 0);
  EXPECT_TRUE(FindPos(pos, "\\", s + "\\"));
  EXPECT_EQ(pos, 9);
  EXPECT_FALSE(FindPos(pos, "", s));

  EXPECT_EQ(TrimSpaces(""), "");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("　漢 "_sj), "　漢"_sj);  // only the half-width blank counts
}

TEST(JapaneseConversion, EscapeRoundTrip) {
  const AnsiString text = "表\\a\r\nb\tc\x01\x7F\x1F"_sj;
  const AnsiString escaped = EscapeControlChars(text);
  EXPECT_EQ(escaped, "表\\\\a\\r\\nb\\tc\\x01\\x7F\\x1F"_sj);
  for (char c : escaped) EXPECT_GE(static_cast<unsigned char>(c), 32);
  EXPECT_EQ(UnescapeControlChars(escaped), text);
}

TEST(JapaneseConversion, UnescapeKeepsWhatItDoesNotKnow) {
  const Conv cases[] = {
      {"\\x41\\x7f", "A\x7F"}, {"C:\\dir", "C:\\dir"},  // unknown escape: both characters stay
      {"\\1000", "\\1000"},                             // a yen sign stored undoubled
      {"end\\", "end\\"},                               // a lone backslash at the end
      {"\\x4", "\\x4"},                                 // \x without two hex digits
      {"\\xG1", "\\xG1"},      {"\\\\n", "\\n"},
      {"\\表"_sj, "\\表"_sj},  // the character after an unknown escape stays whole
      {"表\\n"_sj, "表\n"_sj},
  };
  for (const Conv& c : cases) EXPECT_EQ(UnescapeControlChars(c.in), c.out) << c.in;
}
