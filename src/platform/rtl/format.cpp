#include "platform/rtl/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/str_utils.h"

namespace {

[[noreturn]] void Invalid(const AnsiString& format) {
  throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

AnsiString FixedText(double v, int decimals) {
  if (!std::isfinite(v)) return FloatToStr(v);
  decimals = std::clamp(decimals, 0, 18);
  int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
  AnsiString s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, "%.*f", decimals, v);
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == AnsiString::npos) s.erase(0, 1);
  return s;
}

AnsiString NumberText(double v, int decimals) {
  AnsiString s = FixedText(v, decimals);
  if (!std::isfinite(v)) return s;
  std::size_t start = s[0] == '-' ? 1 : 0;
  std::size_t end = s.find('.');
  if (end == AnsiString::npos) end = s.size();
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(end) - 3; i > static_cast<std::ptrdiff_t>(start); i -= 3)
    s.insert(static_cast<std::size_t>(i), 1, ',');
  return s;
}

// d.dddE+ddd with precision significant digits.
AnsiString ExponentText(double v, int precision) {
  if (!std::isfinite(v)) return FloatToStr(v);
  precision = std::clamp(precision, 1, 18);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", precision - 1, v);
  AnsiString s = buf;
  std::size_t e = s.find('E');
  int exp10 = std::atoi(s.c_str() + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%03d", exp10 < 0 ? '-' : '+', std::abs(exp10));
  return s.substr(0, e) + tail;
}

AnsiString Pad(AnsiString s, int width, bool left) {
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    if (left)
      s.append(width - s.size(), ' ');
    else
      s.insert(0, width - s.size(), ' ');
  }
  return s;
}

}  // namespace

AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args) {
  const TVarRec* argv = args.begin();
  const std::size_t argc = args.size();
  std::size_t next = 0;
  AnsiString out;
  auto take = [&]() -> const TVarRec& {
    if (next >= argc) throw EConvertError("No argument for format '" + format + "'");
    return argv[next++];
  };
  // Reads a number or "*" from the format; -1 when there is none.
  auto number = [&](std::size_t& i) -> int {
    if (i < format.size() && format[i] == '*') {
      ++i;
      const TVarRec& a = take();
      if (!a.IsInteger()) Invalid(format);
      return static_cast<int>(std::clamp<int64_t>(a.AsInt64(), -1, 1 << 20));
    }
    if (i >= format.size() || format[i] < '0' || format[i] > '9') return -1;
    int64_t v = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      v = std::min<int64_t>(v * 10 + (format[i] - '0'), 1 << 20);
      ++i;
    }
    return static_cast<int>(v);
  };

  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      std::size_t n = vn::SjisCharLen(format, i);
      out.append(format, i, n);
      i += n;
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index:]
    std::size_t j = i;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    if (j > i && j < format.size() && format[j] == ':') {
      next = static_cast<std::size_t>(
          std::min<int64_t>(std::strtoll(format.substr(i, j - i).c_str(), nullptr, 10), 1 << 20));
      i = j + 1;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    int width = number(i);
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = number(i);
      if (precision < 0) precision = 0;
    }
    if (i >= format.size()) Invalid(format);
    char type = format[i++];
    const TVarRec& a = take();
    AnsiString text;
    switch (type) {
      case 'd':
      case 'D':
      case 'u':
      case 'U': {
        if (!a.IsInteger()) Invalid(format);
        bool neg = false;
        uint64_t mag;
        int64_t v = a.AsInt64();
        if (type == 'u' || type == 'U') {
          mag = a.Kind() == TVarRec::vtInteger ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
        } else if (a.Kind() == TVarRec::vtUInt64) {
          mag = static_cast<uint64_t>(v);
        } else {
          neg = v < 0;
          mag = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(mag));
        text = buf;
        if (precision > 0 && text.size() < static_cast<std::size_t>(precision))
          text.insert(0, precision - text.size(), '0');
        if (neg) text.insert(0, 1, '-');
        break;
      }
      case 'x':
      case 'X': {
        if (!a.IsInteger()) Invalid(format);
        uint64_t bits = a.Kind() == TVarRec::vtInteger ? static_cast<uint32_t>(a.AsInt64())
                                                       : static_cast<uint64_t>(a.AsInt64());
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(bits));
        text = buf;
        if (precision > 0 && text.size() < static_cast<std::size_t>(precision))
          text.insert(0, precision - text.size(), '0');
        break;
      }
      case 'e':
      case 'E':
        if (!a.IsInteger() && a.Kind() != TVarRec::vtExtended) Invalid(format);
        text = ExponentText(a.AsFloat(), precision < 0 ? 15 : precision);
        break;
      case 'f':
      case 'F':
        if (!a.IsInteger() && a.Kind() != TVarRec::vtExtended) Invalid(format);
        text = FixedText(a.AsFloat(), precision < 0 ? 2 : precision);
        break;
      case 'g':
      case 'G':
        if (!a.IsInteger() && a.Kind() != TVarRec::vtExtended) Invalid(format);
        text = FloatToStrG(a.AsFloat(), precision < 0 ? 15 : std::max(precision, 1));
        break;
      case 'n':
      case 'N':
        if (!a.IsInteger() && a.Kind() != TVarRec::vtExtended) Invalid(format);
        text = NumberText(a.AsFloat(), precision < 0 ? 2 : precision);
        break;
      case 's':
      case 'S': {
        if (a.Kind() != TVarRec::vtString && a.Kind() != TVarRec::vtChar) Invalid(format);
        std::string_view sv = a.AsString();
        if (precision >= 0 && sv.size() > static_cast<std::size_t>(precision)) sv = sv.substr(0, precision);
        text.assign(sv.data(), sv.size());
        break;
      }
      case 'p':
      case 'P': {
        if (a.Kind() != TVarRec::vtPointer) Invalid(format);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.AsPointer())));
        text = buf;
        break;
      }
      default: Invalid(format);
    }
    out += Pad(std::move(text), width, left);
  }
  return out;
}
