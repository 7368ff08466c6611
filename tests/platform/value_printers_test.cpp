// The printers every test program's failures go through.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/ansi_string.h"
#include "support/printers.h"

using testing::PrintToString;

TEST(ValuePrinters, FiguresAndGuids) {
  EXPECT_EQ(PrintToString(Rect(1, -2, 5, 7)), "(1, -2)-(5, 7) 4 x 9");
  EXPECT_EQ(PrintToString(Point(3, -4)), "(3, -4)");
  EXPECT_EQ(PrintToString(TSize{640, 480}), "640 x 480");
  EXPECT_EQ(PrintToString(std::vector<TPoint>{{1, 2}}), "{ (1, 2) }");
  EXPECT_EQ(PrintToString(vn::MakeGUID("{0D01349C-343D-490A-A363-64130FB91C83}")),
            "{0D01349C-343D-490A-A363-64130FB91C83}");
}

TEST(ValuePrinters, TextShowsItsBytesAndReading) {
  EXPECT_EQ(PrintToString(AnsiString("plain")), "\"plain\"");
  // The trail byte 0x5C of the first character is the case that matters.
  EXPECT_EQ(PrintToString("表示"_sj),
            "\"\\x95\\\\\\x8E\\xA6\" [95 5C 8E A6] reads \"" + vn::SjisToUtf8("表示"_sj) + "\"");
  // A long text: its first 64 bytes (32 characters) in hex and read.
  const std::string shown = PrintToString(AnsiString(100, '\x82') + "\x9F");
  std::string hex = "82";
  for (int i = 1; i < 64; ++i) hex += " 82";
  EXPECT_NE(shown.find(" [" + hex + " ...] reads \""), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 5), " ...\"") << shown;
}

TEST(ValuePrinters, ColoursByName) {
  EXPECT_EQ(vn::test::ColorText(clRed), "clRed");
  EXPECT_EQ(vn::test::ColorText(TColor(RGB(1, 2, 3))), "$00030201 (1, 2, 3)");
  EXPECT_PRED_FORMAT2(vn::test::SameColor, clRed, clRed);
  const testing::AssertionResult differ = vn::test::SameColor("a", "b", clRed, TColor(RGB(1, 2, 3)));
  EXPECT_FALSE(differ);
  EXPECT_STREQ(differ.message(), "a is clRed, b is $00030201 (1, 2, 3)");
}
