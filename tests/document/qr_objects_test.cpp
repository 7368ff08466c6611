/*
 * Table-driven checks that one TProfileQRTexts gives the right text in both layouts. Each row
 * fills a fresh object through its callback, then BuildMECardText and BuildMemoryText run on that
 * same object, so a rule that holds for only one layout shows up side by side. QRKind picks
 * between address, bookmark and free text. The second test covers the conversion to half-width,
 * which the table leaves out.
 */
#include "document/qr_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/japanese_conversion.h"

namespace {

// The expected strings are whole outputs; an empty one means the builder returns no text at all,
// not even a header.
struct TextCase {
  const char* name;
  std::function<void(TProfileQRTexts&)> set;
  std::string mecard, memory;
};

}  // namespace

TEST(ProfileQRText, LayoutsOfTheTwoCarriers) {
  const TextCase cases[] = {
      {"nothing", [](TProfileQRTexts&) {}, "", ""},
      {"name only", [](TProfileQRTexts& t) { t.QRName = "ABC"; }, "MECARD:N:ABC;;", "MEMORY:\r\nNAME1:ABC\r\n"},
      {"two words split",
       [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         // Outer blanks vanish and the double blank yields a single comma in MECARD, while MEMORY
         // keeps the name exactly as typed.
         t.QRName = " Yamada  Taro ";
       },
       "MECARD:N:Yamada,Taro;;", "MEMORY:\r\nNAME1: Yamada  Taro \r\n"},
      {"three words split",
       [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         // Only the first blank separates, so the rest stays together as "b c".
         t.QRName = "a b c";
       },
       "MECARD:N:a,b c;;", "MEMORY:\r\nNAME1:a b c\r\n"},
      {"one word with split", [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         t.QRName = "word";
       },
       "MECARD:N:word;;", "MEMORY:\r\nNAME1:word\r\n"},
      {"full-width blank is no split",
       [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         t.QRName = "山田　太郎"_sj;
       },
       "MECARD:N:"_sj + "山田　太郎"_sj + ";;", "MEMORY:\r\nNAME1:"_sj + "山田　太郎"_sj + "\r\n"},
      {"split parts escaped",
       [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         // Each part is escaped on its own; the comma put between them stays bare.
         t.QRName = "a;b c:d";
       },
       "MECARD:N:a\\;b,c\\:d;;", "MEMORY:\r\nNAME1:a;b c:d\r\n"},
      {"telephone 1 escaped only in MECARD",
       [](TProfileQRTexts& t) { t.QRTel1 = "03;1234:5"; }, "MECARD:TEL:03\\;1234\\:5;;",
       "MEMORY:\r\nTEL1:03;1234:5\r\n"},
      {"every address part",
       [](TProfileQRTexts& t) {
         t.QRName = "N";
         t.QRFurigana = "F";
         t.QRTel1 = "1";
         t.QRTel2 = "2";
         t.QREmail1 = "a@b";
         t.QREmail2 = "c@d";
         // URL and nickname have no line in the MEMORY layout.
         t.QRUrl = "u";
         t.QRNickName = "k";
       },
       "MECARD:N:N;SOUND:F;TEL:1;TEL:2;EMAIL:a@b;EMAIL:c@d;URL:u;NICKNAME:k;;",
       "MEMORY:\r\nNAME1:N\r\nNAME2:F\r\nTEL1:1\r\nTEL2:2\r\nMAIL1:a@b\r\nMAIL2:c@d\r\n"},
      {"reading split and escaped",
       [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         t.QRFuriganaHankaku = false;
         // The typed comma is escaped, the one that replaces the blank is not.
         t.QRFurigana = "ya,ma da";
       },
       "MECARD:SOUND:ya\\,ma,da;;", "MEMORY:\r\nNAME2:ya,ma da\r\n"},
      {"backslash and double-byte trail bytes",
       // 0x955C has the trail byte of a backslash, which stays unescaped.
       [](TProfileQRTexts& t) { t.QRNickName = "\\\x95\x5c"; }, "MECARD:NICKNAME:\\\\\x95\x5c;;", ""},
      {"bookmark",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkURL;
         t.QRUrlTitle = "t;";
         t.QRUrl = "u:1";
       },
       "MEBKM:TITLE:t\\;;URL:u\\:1;;", "http://u:1"},
      {"bookmark without anything", [](TProfileQRTexts& t) { t.QRKind = prqkURL; }, "", ""},
      {"bookmark with scheme in capitals",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkURL;
         // The scheme is recognised whatever its case, and its letters are kept.
         t.QRUrl = "HTTPS://x.jp/";
       },
       "MEBKM:URL:HTTPS\\://x.jp/;;", "HTTPS://x.jp/"},
      {"bookmark with plain scheme",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkURL;
         t.QRUrl = "Http://x.jp/";
       },
       "MEBKM:URL:Http\\://x.jp/;;", "Http://x.jp/"},
      {"free text",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkTEXT;
         t.QRText = "a;b\r\nc\r\n";
         // A name set beside free text must not leak into either result.
         t.QRName = "ignored";
       },
       "a;b\r\nc\r\n", "a;b\r\nc\r\n"},
  };
  for (const TextCase& c : cases) {
    TProfileQRTexts t;
    c.set(t);
    EXPECT_EQ(BuildMECardText(t), c.mecard) << c.name;
    EXPECT_EQ(BuildMemoryText(t), c.memory) << c.name;
  }
}

TEST(ProfileQRText, HalfWidthReadingAndURL) {
  TProfileQRTexts t;
  t.QRFurigana = "ヤマダ"_sj;
  EXPECT_EQ(BuildMemoryText(t), "MEMORY:\r\nNAME2:" + ZenToHan("ヤマダ"_sj) + "\r\n");
  // Guards the check above, which would also pass if ZenToHan returned its input unchanged.
  EXPECT_NE(ZenToHan("ヤマダ"_sj), "ヤマダ"_sj);
  t.QRFuriganaHankaku = false;
  EXPECT_EQ(BuildMECardText(t), "MECARD:SOUND:"_sj + "ヤマダ"_sj + ";;");
  // A full-width URL is made half-width before the scheme is looked for.
  TProfileQRTexts u;
  u.QRKind = prqkURL;
  u.QRUrl = "ｈｔｔｐ：／／ｘ．ｊｐ"_sj;
  EXPECT_EQ(BuildMemoryText(u), "http://x.jp");
}
