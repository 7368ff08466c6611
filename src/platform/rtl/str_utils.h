#pragma once
// String routines of the run-time library over Shift-JIS text. Case rules
// touch ASCII letters only and never a byte of a double-byte character.
#include <cstdint>
#include <initializer_list>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/sysutils.h"

AnsiString IntToStr(int64_t value);
// Upper-case hex, zero-padded to at least digits; a negative 32-bit value
// shows its 32-bit pattern.
AnsiString IntToHex(int64_t value, int digits);
AnsiString IntToHex(int32_t value, int digits);
// Decimal with optional sign, or "$"/"0x" hex; leading blanks allowed.
// EConvertError "'S' is not a valid integer value" otherwise.
int32_t StrToInt(const AnsiString& s);
int32_t StrToIntDef(const AnsiString& s, int32_t def);
bool TryStrToInt(const AnsiString& s, int32_t& value);
int64_t StrToInt64(const AnsiString& s);
int64_t StrToInt64Def(const AnsiString& s, int64_t def);
bool TryStrToInt64(const AnsiString& s, int64_t& value);

// 15 significant digits, no trailing zeros, "." as decimal separator;
// scientific ("1E20", "1E-5") when the fixed form would not do.
AnsiString FloatToStr(double value);
// As FloatToStr with the given number of significant digits.
AnsiString FloatToStrG(double value, int precision);
// Picture formats: "positive;negative;zero" sections of 0 (digit), #
// (digit when significant), . , (thousands), E+ / E- with exponent digits,
// "..." or '...' literals; halves round away from zero. "#,##0" -> "1,234".
AnsiString FormatFloat(const AnsiString& format, double value);
// Decimal text with "." (blanks around allowed); EConvertError otherwise.
double StrToFloat(const AnsiString& s);
bool TryStrToFloat(const AnsiString& s, double& value);

// Byte order (unsigned) comparisons; <0, 0, >0.
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
// The locale's order: both texts decoded from CP932, case-folded and
// compared by the Japanese collator at identical strength, so only texts
// that differ in letter case alone compare equal ("か", "カ" and "ｶ" do not).
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
bool AnsiSameStr(const AnsiString& a, const AnsiString& b);

AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);

// Removes control characters and blanks (bytes <= ' ').
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);

// 1-based position of sub in s at a character boundary, 0 when absent.
int AnsiPos(const AnsiString& sub, const AnsiString& s);
int Pos(const AnsiString& sub, const AnsiString& s);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
class TReplaceFlags {
 public:
  TReplaceFlags() = default;
  TReplaceFlags(TReplaceFlag f) : FBits(f) {}
  TReplaceFlags(std::initializer_list<TReplaceFlag> flags) {
    for (auto f : flags) FBits |= f;
  }
  bool Contains(TReplaceFlag f) const { return (FBits & f) != 0; }

 private:
  unsigned FBits = 0;
};
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags);

// 'It''s' style quoting and its reverse.
AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
// When src starts with quote: the text up to the closing quote (doubled
// quotes become one) and src moved past it; otherwise "" and src unmoved.
AnsiString AnsiExtractQuotedStr(const char*& src, const char* end, char quote);
// The unquoted text, or s itself when it does not start with quote.
AnsiString AnsiDequotedStr(const AnsiString& s, char quote);
