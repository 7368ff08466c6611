/*
 * Resolves system colours against a fixed table and converts colours to and from text. The sign
 * bit of a colour decides the route in ColorToRGB: negative values are table indexes, others
 * already hold their RGB bits. One name table serves both text directions. StringToColor tries it
 * before parsing a number, and ColorToString falls back to a hex form that StringToColor reads
 * back to the same value.
 */
#include "platform/gdi/colors.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/rtl/sysutils.h"

namespace {

// A light scheme close to the platform's classic defaults.
constexpr COLORREF kSysColors[COLOR_ENDCOLORS + 1] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};

struct ColorName {
  TColor color;
  const char* name;
};
// Both lookups scan from the top and stop at the first match, so order would decide between names
// sharing a value. clLtGray and clDkGray are not listed; their values print as clSilver and
// clGray.
constexpr ColorName kNames[] = {{clBlack, "clBlack"},
                                {clMaroon, "clMaroon"},
                                {clGreen, "clGreen"},
                                {clOlive, "clOlive"},
                                {clNavy, "clNavy"},
                                {clPurple, "clPurple"},
                                {clTeal, "clTeal"},
                                {clGray, "clGray"},
                                {clSilver, "clSilver"},
                                {clRed, "clRed"},
                                {clLime, "clLime"},
                                {clYellow, "clYellow"},
                                {clBlue, "clBlue"},
                                {clFuchsia, "clFuchsia"},
                                {clAqua, "clAqua"},
                                {clWhite, "clWhite"},
                                {clMoneyGreen, "clMoneyGreen"},
                                {clSkyBlue, "clSkyBlue"},
                                {clCream, "clCream"},
                                {clMedGray, "clMedGray"},
                                {clActiveBorder, "clActiveBorder"},
                                {clActiveCaption, "clActiveCaption"},
                                {clAppWorkSpace, "clAppWorkSpace"},
                                {clBackground, "clBackground"},
                                {clBtnFace, "clBtnFace"},
                                {clBtnHighlight, "clBtnHighlight"},
                                {clBtnShadow, "clBtnShadow"},
                                {clBtnText, "clBtnText"},
                                {clCaptionText, "clCaptionText"},
                                {clDefault, "clDefault"},
                                {clGradientActiveCaption, "clGradientActiveCaption"},
                                {clGradientInactiveCaption, "clGradientInactiveCaption"},
                                {clGrayText, "clGrayText"},
                                {clHighlight, "clHighlight"},
                                {clHighlightText, "clHighlightText"},
                                {clHotLight, "clHotLight"},
                                {clInactiveBorder, "clInactiveBorder"},
                                {clInactiveCaption, "clInactiveCaption"},
                                {clInactiveCaptionText, "clInactiveCaptionText"},
                                {clInfoBk, "clInfoBk"},
                                {clInfoText, "clInfoText"},
                                {clMenu, "clMenu"},
                                {clMenuBar, "clMenuBar"},
                                {clMenuHighlight, "clMenuHighlight"},
                                {clMenuText, "clMenuText"},
                                {clNone, "clNone"},
                                {clScrollBar, "clScrollBar"},
                                {cl3DDkShadow, "cl3DDkShadow"},
                                {cl3DLight, "cl3DLight"},
                                {clWindow, "clWindow"},
                                {clWindowFrame, "clWindowFrame"},
                                {clWindowText, "clWindowText"}};

}  // namespace

COLORREF GetSysColor(int index) {
  // Indexes outside 0 to 30 give 0, which is black.
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return kSysColors[index];
}

COLORREF ColorToRGB(TColor color) {
  // The top bit makes a system colour negative, and its low byte is the index: clWindow is
  // $80000005, so entry 5 gives RGB(255, 255, 255).
  if (color < 0) return GetSysColor(color & 0xFF);
  // Dropping the high byte turns $020000FF into plain red, clNone ($1FFFFFFF) into white and
  // clDefault ($20000000) into black.
  return COLORREF(color) & 0x00FFFFFFu;
}

// Matching ignores case, and color is written only on a match.
bool IdentToColor(const AnsiString& ident, TColor& color) {
  for (const auto& n : kNames)
    if (strcasecmp(ident.c_str(), n.name) == 0) {
      color = n.color;
      return true;
    }
  return false;
}

bool ColorToIdent(TColor color, AnsiString& ident) {
  for (const auto& n : kNames)
    if (n.color == color) {
      ident = n.name;
      return true;
    }
  return false;
}

// Names come first, then "$" or "0x" hex, then decimal with an optional sign. "-2147483643" yields
// the bits $80000005, which is clWindow.
TColor StringToColor(const AnsiString& s) {
  TColor color;
  if (IdentToColor(s, color)) return color;
  const char* p = s.c_str();
  int base = 10;
  if (*p == '$') {
    base = 16;
    ++p;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  bool negative = false;
  if (base == 10 && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // Catches "", "$", "0x" and a lone sign. strtoull would parse nothing, leave end at the
  // terminator and pass the test below as 0.
  if (*p == 0) throw EConvertError("'" + s + "' is not a valid integer value");
  char* end = nullptr;
  unsigned long long v = strtoull(p, &end, base);
  // strtoull accepts a sign of its own, so "$-5" and "--5" are refused by looking at the first
  // character. A number too large for it saturates, which the 32-bit limit also rejects.
  if (*end != 0 || *p == '-' || *p == '+' || v > 0xFFFFFFFFull)
    throw EConvertError("'" + s + "' is not a valid integer value");
  // Going through uint32_t keeps the bit pattern, so "$80000005" becomes the negative value that
  // marks a system colour.
  return negative ? TColor(-int64_t(v)) : TColor(uint32_t(v));
}

AnsiString ColorToString(TColor color) {
  AnsiString name;
  if (ColorToIdent(color, name)) return name;
  char buf[16];
  // The unsigned cast lets negative colours print as exactly eight digits: $00123456 for 0x123456.
  // With the "$" and terminator that takes 10 of the 16 bytes.
  std::snprintf(buf, sizeof buf, "$%.8X", uint32_t(color));
  return buf;
}
