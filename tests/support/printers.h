#pragma once
// Readable values in test failures: points, sizes and rectangles as figures,
// GUIDs in their text form, colours by name, and text (AnsiString, which is
// std::string) with its bytes in hex and its Shift-JIS reading. The build
// includes this header in every test source first, so that each type prints
// the same way in every test program.
#include <ostream>
#include <string>

namespace vn::test {
// Text as gtest shows it; with bytes above 0x7F also the bytes in hex and
// the text read as Shift-JIS, both cut after the first 64 bytes.
std::string TextForFailure(const std::string& text);
}  // namespace vn::test

// Before gtest's own header: its inline code already prints strings.
namespace testing::internal {
template <typename T>
class UniversalPrinter;
template <>
class UniversalPrinter<std::string> {
 public:
  static void Print(const std::string& text, std::ostream* os) { *os << vn::test::TextForFailure(text); }
};
}  // namespace testing::internal

#include <gtest/gtest.h>

#include "platform/com/guid.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/types.h"

void PrintTo(const TPoint& p, std::ostream* os);
void PrintTo(const TSize& s, std::ostream* os);
void PrintTo(const TRect& r, std::ostream* os);
void PrintTo(const GUID& g, std::ostream* os);

namespace vn::test {

// "clRed", or "$00BBGGRR (r, g, b)" for a colour without a name.
std::string ColorText(TColor color);
// TColor is a plain integer, so its comparisons say which colours they saw
// through this: EXPECT_PRED_FORMAT2(vn::test::SameColor, actual, expected).
testing::AssertionResult SameColor(const char* actualText, const char* expectedText, TColor actual,
                                   TColor expected);

}  // namespace vn::test
