#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/rtl/str_utils.h"

namespace {

// Splits at ';' outside quotes.
std::vector<AnsiString> Sections(const AnsiString& f) {
  std::vector<AnsiString> out(1);
  char quote = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    std::size_t n = vn::SjisCharLen(f, i);
    if (n == 2) {
      out.back().append(f, i, 2);
      ++i;
      continue;
    }
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';' && out.size() < 3) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

struct TPicture {
  int intZeros = 0;  // '0' placeholders from the first '0' before the point
  int decMin = 0;    // after the point, up to the last '0'
  int decMax = 0;    // all placeholders after the point
  bool thousands = false;
  bool scientific = false;
  int expDigits = 0;
};

TPicture Analyse(const AnsiString& f) {
  TPicture p;
  bool afterPoint = false, seenZero = false;
  char quote = 0;
  for (std::size_t i = 0; i < f.size(); i += vn::SjisCharLen(f, i)) {
    char c = f[i];
    if (vn::SjisCharLen(f, i) == 2) continue;
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case '.':
        if (!p.scientific) afterPoint = true;
        break;
      case ',': p.thousands = true; break;
      case '0':
      case '#':
        if (p.scientific) {
          ++p.expDigits;
        } else if (afterPoint) {
          ++p.decMax;
          if (c == '0') p.decMin = p.decMax;
        } else if (c == '0' || seenZero) {
          seenZero = true;
          ++p.intZeros;
        }
        break;
      case 'E':
      case 'e':
        if (i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-') && !p.scientific) p.scientific = true;
        break;
      default: break;
    }
  }
  return p;
}

// Decimal digits of |v| rounded half away from zero to decimals places,
// from the 18 significant digits the value holds.
void FixedDigits(double v, int decimals, AnsiString& intPart, AnsiString& fracPart) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
  AnsiString digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exp10 = std::atoi(p + 1);
  // value = 0.digits x 10^(exp10 + 1); keep intLen + decimals digits.
  int intLen = exp10 + 1;
  int keep = intLen + decimals;
  if (keep < 0) {
    intPart = "0";
    fracPart.assign(decimals, '0');
    return;
  }
  if (keep < static_cast<int>(digits.size())) {
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      int k = keep - 1;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits.insert(0, 1, '1');
        ++intLen;
      }
    }
  } else {
    digits.append(keep - digits.size(), '0');
  }
  if (intLen <= 0) {
    intPart = "0";
    fracPart = AnsiString(-intLen, '0') + digits;
  } else {
    intPart = digits.substr(0, intLen);
    fracPart = digits.substr(intLen);
  }
  std::size_t nz = intPart.find_first_not_of('0');
  intPart = nz == AnsiString::npos ? "0" : intPart.substr(nz);
}

AnsiString Group(const AnsiString& s) {
  AnsiString out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && (s.size() - i) % 3 == 0) out += ',';
    out += s[i];
  }
  return out;
}

AnsiString Apply(const AnsiString& f, double v, bool withSign) {
  const TPicture pic = Analyse(f);
  AnsiString intPart, fracPart;
  int exp10 = 0;
  if (pic.scientific) {
    if (v != 0) exp10 = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    int intDigits = std::max(pic.intZeros, 1);
    exp10 -= intDigits - 1;
    FixedDigits(v / std::pow(10.0, exp10), pic.decMax, intPart, fracPart);
    if (static_cast<int>(intPart.size()) > intDigits) {  // rounding carried a digit
      ++exp10;
      FixedDigits(v / std::pow(10.0, exp10), pic.decMax, intPart, fracPart);
    }
  } else {
    FixedDigits(v, pic.decMax, intPart, fracPart);
  }
  while (static_cast<int>(fracPart.size()) > pic.decMin && !fracPart.empty() && fracPart.back() == '0')
    fracPart.pop_back();
  if (intPart == "0" && pic.intZeros == 0) intPart.clear();
  if (static_cast<int>(intPart.size()) < pic.intZeros) intPart.insert(0, pic.intZeros - intPart.size(), '0');
  if (pic.thousands) intPart = Group(intPart);
  const bool negative = withSign && v < 0 &&
                        ((!intPart.empty() && intPart.find_first_not_of("0,") != AnsiString::npos) ||
                         fracPart.find_first_not_of('0') != AnsiString::npos);

  AnsiString out;
  bool intDone = false, pointDone = false, expDone = false, afterPoint = false;
  char quote = 0;
  for (std::size_t i = 0; i < f.size();) {
    std::size_t n = vn::SjisCharLen(f, i);
    char c = f[i];
    if (n == 2) {
      out.append(f, i, 2);
      i += 2;
      continue;
    }
    ++i;
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out += c;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case ',': break;
      case '0':
      case '#':
        if (afterPoint || expDone) break;
        if (!intDone) {
          if (negative) out += '-';
          out += intPart;
          intDone = true;
        }
        break;
      case '.':
        if (afterPoint || (pic.scientific && expDone)) break;
        afterPoint = true;
        if (!intDone) {
          if (negative) out += '-';
          out += intPart;
          intDone = true;
        }
        if (!fracPart.empty() && !pointDone) {
          out += '.';
          out += fracPart;
        }
        pointDone = true;
        break;
      case 'E':
      case 'e':
        if (pic.scientific && !expDone && i < f.size() && (f[i] == '+' || f[i] == '-')) {
          char sign = f[i++];
          out += c;
          if (exp10 < 0)
            out += '-';
          else if (sign == '+')
            out += '+';
          std::size_t d = 0;
          while (i < f.size() && (f[i] == '0' || f[i] == '#')) {
            ++i;
            ++d;
          }
          AnsiString e = IntToStr(std::abs(exp10));
          if (e.size() < d) e.insert(0, d - e.size(), '0');
          out += e;
          expDone = true;
          break;
        }
        out += c;
        break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace

AnsiString FormatFloat(const AnsiString& format, double value) {
  if (!std::isfinite(value)) return FloatToStr(value);
  if (format.empty()) return FloatToStr(value);
  std::vector<AnsiString> sec = Sections(format);
  if (value < 0 && sec.size() >= 2 && !sec[1].empty()) return Apply(sec[1], -value, false);
  if (value == 0 && sec.size() >= 3 && !sec[2].empty()) return Apply(sec[2], value, false);
  return Apply(sec[0], value, true);
}
