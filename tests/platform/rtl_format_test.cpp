/*
 * Feeds Format patterns with typed arguments and compares the text it builds. A pattern item may
 * carry an argument index, a left-align sign, a width and a precision before its type letter. A
 * bad pattern or an argument of the wrong type raises EConvertError.
 */
#include <gtest/gtest.h>

#include "platform/rtl/format.h"

TEST(RtlFormat, Conversions) {
  struct Case {
    AnsiString got;
    const char* want;
  };
  const int64_t big = 1234567890123LL;
  // All calls run while the table is built, so one that throws ends the test before any
  // comparison. Each "*" takes an argument: {8, 1, 2.25} is width 8, precision 1, and the tie 2.25
  // rounds to the even 2.2. For %e the precision counts all digits, so .2 gives -1.2. After "%0:s"
  // a plain %s goes on with argument 1, which gives "b a b".
  const Case cases[] = {
      {Format("%d%%", {50}), "50%"},
      {Format("%s:[%s]", {"A4", AnsiString("12")}), "A4:[12]"},
      {Format("%5d|%-5d|", {42, 42}), "   42|42   |"},
      {Format("%.3d", {-7}), "-007"},
      {Format("%*d", {4, 7}), "   7"},
      {Format("%-*.*f|", {8, 1, 2.25}), "2.2     |"},
      {Format("%d", {big}), "1234567890123"},
      {Format("%u", {-1}), "4294967295"},
      {Format("%x %X %.4x", {255, 255, 10}), "FF FF 000A"},
      {Format("%x", {-1}), "FFFFFFFF"},
      {Format("%f", {1.005}), "1.00"},
      {Format("%.1f", {-0.04}), "0.0"},
      {Format("%.0f", {2.5}), "2"},
      {Format("%g", {0.1 + 0.2}), "0.3"},
      {Format("%g", {1.0 / 3}), "0.333333333333333"},
      {Format("%g", {2.0}), "2"},
      {Format("%.3g", {3.14159}), "3.14"},
      {Format("%e", {1234.5}), "1.23450000000000E+003"},
      {Format("%.2e", {-0.000123}), "-1.2E-004"},
      {Format("%n", {1234567.891}), "1,234,567.89"},
      {Format("%.0n", {-999.0}), "-999"},
      {Format("%.0n", {-1000.0}), "-1,000"},
      {Format("%.3s|%5s", {"abcdef", "ab"}), "abc|   ab"},
      {Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
      {Format("%s%d.%dmm", {"-", 1, 5}), "-1.5mm"},
      {Format("%s", {'c'}), "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(Format("「%s」は見つかりませんでした"_sj, {"X"}), "「X」は見つかりませんでした"_sj);
  // A trail byte 0x25 cannot occur, but '%' after a double-byte character still formats.
  EXPECT_EQ(Format("ガイドは%d本までです"_sj, {10}), "ガイドは10本までです"_sj);
  EXPECT_EQ(Format("plain"), "plain");
  EXPECT_EQ(Format("%d-%s", 3, AnsiString("x")), "3-x");  // variadic form
}

TEST(RtlFormat, ErrorsRaiseConvertError) {
  // The unary plus turns each lambda into a plain function pointer. Without it the lambdas have
  // different types and the list would not compile.
  for (auto f : {+[] { return Format("%d", {"x"}); }, +[] { return Format("%s", {1}); },
                 +[] { return Format("%d %d", {1}); }, +[] { return Format("%q", {1}); },
                 +[] { return Format("%", {1}); }, +[] { return Format("%x", {1.5}); }})
    EXPECT_THROW(f(), EConvertError);
  // The loop above already requires both of these calls to throw, so only the message text is
  // checked here.
  try {
    Format("%d %d", {1});
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format '%d %d'");
  }
  try {
    Format("%d", {"x"});
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
  }
}
