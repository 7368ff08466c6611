/*
 * Builds the text that gtest failure messages show for geometry, GUIDs, colours and strings.
 * SameColor words its failure with ColorText, and the header's string printer passes each
 * std::string to TextForFailure. Nothing here keeps state between calls.
 */
#include "support/printers.h"

#include <cstdio>

#include "platform/rtl/ansi_string.h"

void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

void PrintTo(const TSize& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }

void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ") " << r.Width() << " x "
      << r.Height();
}

void PrintTo(const GUID& g, std::ostream* os) { *os << GUIDToString(g); }

namespace vn::test {

std::string ColorText(TColor color) {
  const AnsiString text = ColorToString(color);
  // Text without a leading '$' is already a name. A value with its top byte set also stays as it
  // is, because the figures below cover only the lower three bytes.
  if (text.empty() || text[0] != '$' || (uint32_t(color) >> 24) != 0) return text;
  char parts[48];
  std::snprintf(parts, sizeof parts, " (%u, %u, %u)", GetRValue(COLORREF(color)), GetGValue(COLORREF(color)),
                GetBValue(COLORREF(color)));
  return text + parts;
}

testing::AssertionResult SameColor(const char* actualText, const char* expectedText, TColor actual,
                                   TColor expected) {
  if (actual == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << actualText << " is " << ColorText(actual) << ", " << expectedText << " is "
                                     << ColorText(expected);
}

std::string TextForFailure(const std::string& text) {
  std::ostringstream shown;
  // Called directly because UniversalPrinter<std::string> is specialised in the header to call
  // this function, and going through it would recurse without end.
  testing::internal::PrintStringTo(text, &shown);
  bool wide = false;
  for (unsigned char c : text) wide = wide || c >= 0x80;
  if (!wide) return shown.str();
  constexpr std::size_t kShown = 64;
  const std::string head = text.substr(0, kShown);
  const char* more = text.size() > kShown ? " ..." : "";
  std::string hex;
  for (unsigned char c : head) {
    // Room for a space, two hex digits and the closing NUL; the first byte goes without the space.
    char b[4];
    std::snprintf(b, sizeof b, hex.empty() ? "%02X" : " %02X", c);
    hex += b;
  }
  return shown.str() + " [" + hex + more + "] reads \"" + vn::SjisToUtf8(head) + more + "\"";
}

}  // namespace vn::test
