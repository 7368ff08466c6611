#include "platform/rtl/str_utils.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Folds ASCII letters of single-byte characters only.
AnsiString MapSingleBytes(const AnsiString& s, char (*map)(char)) {
  AnsiString r = s;
  for (std::size_t i = 0; i < r.size();) {
    std::size_t n = vn::SjisCharLen(r, i);
    if (n == 1) r[i] = map(r[i]);
    i += n;
  }
  return r;
}

// Letters fold to upper case, as ordinal comparisons always did: "_" sorts
// after the letters.
int CompareBytes(const AnsiString& a, const AnsiString& b, bool ignoreCase) {
  std::size_t i = 0;
  const std::size_t n = std::min(a.size(), b.size());
  // Character boundaries are the same in both while the bytes are equal.
  bool trail = false;
  while (i < n) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ignoreCase && !trail) {
      if (!(IsLeadByte(a[i]) && i + 1 < a.size())) ca = static_cast<unsigned char>(AsciiUpper(a[i]));
      if (!(IsLeadByte(b[i]) && i + 1 < b.size())) cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    trail = !trail && IsLeadByte(a[i]) && i + 1 < a.size();
    ++i;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool ParseInt64(const AnsiString& s, int64_t& value) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t mag = 0;
  const uint64_t limit = base == 16 ? std::numeric_limits<uint64_t>::max()
                                    : static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9'                 ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0) return false;
    if (mag > (limit - d) / base) return false;
    mag = mag * base + d;
  }
  if (base == 10) {
    if (!neg && mag > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    value = neg ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
  } else {
    // Hex digits give the bit pattern ($FFFFFFFFFFFFFFFF is -1).
    value = static_cast<int64_t>(neg ? 0 - mag : mag);
  }
  return true;
}

[[noreturn]] void InvalidInteger(const AnsiString& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

}  // namespace

AnsiString IntToStr(int64_t value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return AnsiString(buf, r.ptr);
}

AnsiString IntToHex(int64_t value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(digits, 0, 16), static_cast<unsigned long long>(value));
  return buf;
}

AnsiString IntToHex(int32_t value, int digits) {
  return IntToHex(static_cast<int64_t>(static_cast<uint32_t>(value)), digits);
}

bool TryStrToInt64(const AnsiString& s, int64_t& value) { return ParseInt64(s, value); }

bool TryStrToInt(const AnsiString& s, int32_t& value) {
  int64_t v;
  if (!ParseInt64(s, v)) return false;
  bool hex = s.find('$') != AnsiString::npos || s.find_first_of("xX") != AnsiString::npos;
  if (hex) {
    // A 32-bit hex pattern: $FFFFFFFF is -1.
    if (v >= 0 && v <= 0xFFFFFFFFLL) {
      value = static_cast<int32_t>(static_cast<uint32_t>(v));
      return true;
    }
    if (v < 0 && v >= std::numeric_limits<int32_t>::min()) {
      value = static_cast<int32_t>(v);
      return true;
    }
    return false;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const AnsiString& s) {
  int32_t v;
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

int32_t StrToIntDef(const AnsiString& s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(const AnsiString& s) {
  int64_t v;
  if (!ParseInt64(s, v)) InvalidInteger(s);
  return v;
}

int64_t StrToInt64Def(const AnsiString& s, int64_t def) {
  int64_t v;
  return ParseInt64(s, v) ? v : def;
}

AnsiString FloatToStrG(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, 18);
  if (value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
  // buf: [-]d.ddddde[+-]xx
  const char* p = buf;
  bool neg = *p == '-';
  if (neg) ++p;
  AnsiString digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exp10 = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // exponent as 0.ddd x 10^e
  int e = exp10 + 1;
  AnsiString out = neg ? "-" : "";
  if (e > precision || e < -3) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E";
    out += IntToStr(exp10);
  } else if (e <= 0) {
    out += "0." + AnsiString(static_cast<std::size_t>(-e), '0') + digits;
  } else if (static_cast<std::size_t>(e) >= digits.size()) {
    out += digits + AnsiString(e - digits.size(), '0');
  } else {
    out += digits.substr(0, e) + "." + digits.substr(e);
  }
  return out;
}

AnsiString FloatToStr(double value) { return FloatToStrG(value, 15); }

bool TryStrToFloat(const AnsiString& s, double& value) {
  AnsiString t = Trim(s);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  if (b == e) return false;
  auto r = std::from_chars(b, e, value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(value);
}

double StrToFloat(const AnsiString& s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return v;
}

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return CompareBytes(a, b, false); }
namespace {
bool AsciiOnly(const AnsiString& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// One collator per thread: ICU collators are not to be shared while used.
UCollator* JapaneseCollator() {
  static thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("ja", &status);
    if (U_FAILURE(status)) return std::unique_ptr<UCollator, CollatorCloser>();
    ucol_setStrength(c, UCOL_IDENTICAL);
    return std::unique_ptr<UCollator, CollatorCloser>(c);
  }();
  return collator.get();
}

std::u16string FoldCase(const AnsiString& s) {
  const WideString wide = vn::SjisToWide(s);
  std::u16string out(wide.size() + 8, u'\0');
  for (int pass = 0; pass < 2; ++pass) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), wide.data(),
                                    static_cast<int32_t>(wide.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(n), u'\0');
      continue;
    }
    if (U_FAILURE(status)) return wide;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return wide;
}
}  // namespace

// Texts that differ in more than letter case never compare equal: where the
// collator (or the conversion, which turns bad bytes into "?") cannot tell
// them apart, their bytes decide.
int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  const int bytes = CompareBytes(a, b, true);
  if (bytes == 0 && AsciiOnly(a) && AsciiOnly(b)) return 0;
  UCollator* collator = JapaneseCollator();
  if (!collator) return bytes;
  const std::u16string fa = FoldCase(a), fb = FoldCase(b);
  const UCollationResult r = ucol_strcoll(collator, fa.data(), static_cast<int32_t>(fa.size()), fb.data(),
                                          static_cast<int32_t>(fb.size()));
  if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  if (fa != fb) return bytes;
  const auto faithful = [](const AnsiString& s) { return AsciiOnly(s) || vn::WideToSjis(vn::SjisToWide(s)) == s; };
  return faithful(a) && faithful(b) ? 0 : bytes;
}
int CompareStr(const AnsiString& a, const AnsiString& b) { return CompareBytes(a, b, false); }
int CompareText(const AnsiString& a, const AnsiString& b) { return CompareBytes(a, b, true); }
bool SameText(const AnsiString& a, const AnsiString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }
bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return SameText(a, b); }
bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return a == b; }

AnsiString UpperCase(const AnsiString& s) { return MapSingleBytes(s, AsciiUpper); }
AnsiString LowerCase(const AnsiString& s) { return MapSingleBytes(s, AsciiLower); }
AnsiString AnsiUpperCase(const AnsiString& s) { return MapSingleBytes(s, AsciiUpper); }
AnsiString AnsiLowerCase(const AnsiString& s) { return MapSingleBytes(s, AsciiLower); }

AnsiString TrimLeft(const AnsiString& s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

AnsiString Trim(const AnsiString& s) { return TrimLeft(TrimRight(s)); }

namespace {
// 0-based index of sub in s at or after from, at a character boundary.
std::size_t FindAtBoundary(const AnsiString& s, const AnsiString& sub, std::size_t from) {
  if (sub.empty()) return AnsiString::npos;
  for (std::size_t i = from; i + sub.size() <= s.size(); i += vn::SjisCharLen(s, i))
    if (std::memcmp(s.data() + i, sub.data(), sub.size()) == 0) return i;
  return AnsiString::npos;
}
}  // namespace

int AnsiPos(const AnsiString& sub, const AnsiString& s) {
  std::size_t i = FindAtBoundary(s, sub, 0);
  return i == AnsiString::npos ? 0 : static_cast<int>(i) + 1;
}

int Pos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  std::size_t i = s.find(sub);
  return i == AnsiString::npos ? 0 : static_cast<int>(i) + 1;
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags) {
  if (oldPattern.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  const AnsiString hay = ignoreCase ? AnsiUpperCase(s) : s;
  const AnsiString needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  AnsiString out;
  std::size_t at = 0;
  while (true) {
    std::size_t hit = FindAtBoundary(hay, needle, at);
    if (hit == AnsiString::npos) break;
    out.append(s, at, hit - at);
    out += newPattern;
    at = hit + needle.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  out.append(s, at, AnsiString::npos);
  return out;
}

AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
  AnsiString out(1, quote);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = vn::SjisCharLen(s, i);
    out.append(s, i, n);
    if (n == 1 && s[i] == quote) out += quote;
    i += n;
  }
  out += quote;
  return out;
}

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

AnsiString AnsiExtractQuotedStr(const char*& src, const char* end, char quote) {
  if (!src || src >= end || *src != quote) return AnsiString();
  const char* p = src + 1;
  AnsiString out;
  while (p < end) {
    std::size_t n = vn::SjisCharLen(p, end - p, 0);
    if (n == 1 && *p == quote) {
      if (p + 1 < end && p[1] == quote) {
        out += quote;
        p += 2;
        continue;
      }
      ++p;  // the closing quote
      break;
    }
    out.append(p, n);
    p += n;
  }
  src = p;
  return out;
}

AnsiString AnsiDequotedStr(const AnsiString& s, char quote) {
  const char* p = s.data();
  if (s.empty() || *p != quote) return s;
  return AnsiExtractQuotedStr(p, s.data() + s.size(), quote);
}
