#include "platform/rtl/date_time.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/rtl/mbcs.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kEpochDays = DaysFromCivil(1899, 12, 30);  // TDateTime 0 in Unix days
constexpr int64_t kMinDate = DaysFromCivil(1, 1, 1) - kEpochDays;
constexpr int64_t kMaxDate = DaysFromCivil(9999, 12, 31) - kEpochDays;

// Splits into whole days and milliseconds of the day, rounding to the
// millisecond and carrying a full day into the date.
bool SplitDateTime(TDateTime v, int64_t& days, int64_t& msec) {
  if (!std::isfinite(v) || v < kMinDate - 1 || v > kMaxDate + 1) return false;
  days = static_cast<int64_t>(std::trunc(v));
  msec = static_cast<int64_t>(std::llround(std::fabs(v - static_cast<double>(days)) * MSecsPerDay));
  if (msec >= MSecsPerDay) {
    msec -= MSecsPerDay;
    days += v < 0 ? -1 : 1;
  }
  return days >= kMinDate && days <= kMaxDate;
}

struct TEra {
  int64_t start;  // TDateTime day of the first day
  int year;       // its Gregorian year
  const AnsiString* name;
};

const TEra* EraOf(int64_t days) {
  static const TEra eras[] = {
      {DaysFromCivil(2019, 5, 1) - kEpochDays, 2019, &"令和"_sj},
      {DaysFromCivil(1989, 1, 8) - kEpochDays, 1989, &"平成"_sj},
      {DaysFromCivil(1926, 12, 25) - kEpochDays, 1926, &"昭和"_sj},
      {DaysFromCivil(1912, 7, 30) - kEpochDays, 1912, &"大正"_sj},
      {DaysFromCivil(1868, 9, 8) - kEpochDays, 1868, &"明治"_sj},
  };
  for (const TEra& e : eras)
    if (days >= e.start) return &e;
  return nullptr;
}

AnsiString Num(int64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", digits, static_cast<long long>(v));
  return buf;
}

bool StartsWithText(const AnsiString& s, std::size_t i, const char* word) {
  std::size_t n = std::char_traits<char>::length(word);
  return i + n <= s.size() && SameText(s.substr(i, n), word);
}

class TDateFormatter {
 public:
  TDateFormatter(TDateTime v, const TFormatSettings& fs) : FValue(v), FSettings(fs) {
    if (SplitDateTime(v, FDays, FMsec)) {
      CivilFromDays(FDays + kEpochDays, FYear, FMonth, FDay);
    } else {
      FDays = FMsec = 0;
      FYear = FMonth = FDay = 0;
      FBad = true;
    }
  }

  void Append(const AnsiString& f, int level) {
    if (level > 2) return;
    char lastToken = ' ';
    std::size_t i = 0;
    while (i < f.size()) {
      if (vn::SjisCharLen(f, i) == 2) {
        FOut.append(f, i, 2);
        i += 2;
        continue;
      }
      char token = f[i];
      if (token >= 'a' && token <= 'z') token = static_cast<char>(token - 32);
      std::size_t start = i++;
      auto count = [&]() {
        std::size_t n = 1;
        while (i < f.size() && (f[i] == f[start] || f[i] == (f[start] ^ 0x20)) &&
               ((f[start] | 0x20) >= 'a' && (f[start] | 0x20) <= 'z')) {
          ++i;
          ++n;
        }
        return n;
      };
      if (token >= 'A' && token <= 'Z') {
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      const int hour = static_cast<int>(FMsec / 3600000);
      const int minute = static_cast<int>(FMsec / 60000 % 60);
      const int second = static_cast<int>(FMsec / 1000 % 60);
      const int msec = static_cast<int>(FMsec % 1000);
      switch (token) {
        case 'Y': {
          std::size_t n = count();
          FOut += n <= 2 ? Num(FYear % 100, 2) : Num(FYear, 4);
          break;
        }
        case 'G': {
          std::size_t n = count();
          const TEra* era = FBad ? nullptr : EraOf(FDays);
          if (era) {
            const AnsiString& name = *era->name;
            FOut += n == 1 ? name.substr(0, vn::SjisCharLen(name, 0)) : name;
          }
          break;
        }
        case 'E': {
          std::size_t n = count();
          const TEra* era = FBad ? nullptr : EraOf(FDays);
          int y = era ? FYear - era->year + 1 : FYear;
          FOut += Num(y, n >= 2 ? 2 : 1);
          break;
        }
        case 'M': {
          std::size_t n = count();
          if (n <= 2)
            FOut += Num(FMonth, static_cast<int>(n));
          else if (FMonth >= 1)
            FOut += n == 3 ? FSettings.ShortMonthNames[FMonth - 1] : FSettings.LongMonthNames[FMonth - 1];
          break;
        }
        case 'D': {
          std::size_t n = count();
          int dow = static_cast<int>(((FDays - 1) % 7 + 7) % 7);  // 0 = Sunday
          if (n <= 2)
            FOut += Num(FDay, static_cast<int>(n));
          else if (n == 3)
            FOut += FSettings.ShortDayNames[dow];
          else if (n == 4)
            FOut += FSettings.LongDayNames[dow];
          else
            Append(n == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, level + 1);
          break;
        }
        case 'H': {
          std::size_t n = count();
          int h = hour;
          if (TwelveHourAhead(f, i)) {
            h %= 12;
            if (h == 0) h = 12;
          }
          FOut += Num(h, n >= 2 ? 2 : 1);
          break;
        }
        case 'N': FOut += Num(minute, count() >= 2 ? 2 : 1); break;
        case 'S': FOut += Num(second, count() >= 2 ? 2 : 1); break;
        case 'Z': FOut += Num(msec, count() >= 2 ? 3 : 1); break;
        case 'T': Append(count() == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, level + 1); break;
        case 'C':
          count();
          Append(FSettings.ShortDateFormat, level + 1);
          if (FMsec != 0) {
            FOut += ' ';
            Append(FSettings.LongTimeFormat, level + 1);
          }
          break;
        case 'A':
          if (StartsWithText(f, start, "AMPM")) {
            FOut += hour >= 12 ? FSettings.TimePMString : FSettings.TimeAMString;
            i = start + 4;
          } else if (StartsWithText(f, start, "AM/PM")) {
            FOut.append(f, start + (hour >= 12 ? 3 : 0), 2);
            i = start + 5;
          } else if (StartsWithText(f, start, "A/P")) {
            FOut += f[start + (hour >= 12 ? 2 : 0)];
            i = start + 3;
          } else {
            FOut += f[start];
          }
          break;
        case '/': FOut += FSettings.DateSeparator; break;
        case ':': FOut += FSettings.TimeSeparator; break;
        case '\'':
        case '"': {
          while (i < f.size() && f[i] != f[start]) {
            std::size_t n = vn::SjisCharLen(f, i);
            FOut.append(f, i, n);
            i += n;
          }
          if (i < f.size()) ++i;
          break;
        }
        default: FOut += f[start]; break;
      }
    }
  }

  const AnsiString& Out() const { return FOut; }

 private:
  // Whether an am/pm mark follows in the rest of the format (outside quotes).
  static bool TwelveHourAhead(const AnsiString& f, std::size_t i) {
    char quote = 0;
    for (; i < f.size(); i += vn::SjisCharLen(f, i)) {
      char c = f[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if ((c == 'a' || c == 'A') &&
                 (StartsWithText(f, i, "AM/PM") || StartsWithText(f, i, "A/P") || StartsWithText(f, i, "AMPM"))) {
        return true;
      }
    }
    return false;
  }

  TDateTime FValue;
  const TFormatSettings& FSettings;
  int64_t FDays = 0, FMsec = 0;
  int FYear = 0, FMonth = 0, FDay = 0;
  bool FBad = false;
  AnsiString FOut;
};

// Reads a run of digits (at most 9) after blanks.
bool ScanNumber(const AnsiString& s, std::size_t& i, int& value, int* digits = nullptr) {
  while (i < s.size() && s[i] == ' ') ++i;
  std::size_t start = i;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 9) v = v * 10 + (s[i++] - '0');
  if (i == start) return false;
  value = static_cast<int>(v);
  if (digits) *digits = static_cast<int>(i - start);
  return true;
}

bool ScanChar(const AnsiString& s, std::size_t& i, char c) {
  while (i < s.size() && s[i] == ' ' && c != ' ') ++i;
  if (i < s.size() && s[i] == c) {
    ++i;
    return true;
  }
  return false;
}

int CurrentYear() {
  uint16_t y, m, d;
  DecodeDate(Date(), y, m, d);
  return y;
}

bool ScanDate(const AnsiString& s, std::size_t& i, TDateTime& value, const TFormatSettings& fs) {
  // The order of year, month and day in the short date format.
  AnsiString order;
  for (std::size_t k = 0; k < fs.ShortDateFormat.size(); k += vn::SjisCharLen(fs.ShortDateFormat, k)) {
    char c = static_cast<char>(fs.ShortDateFormat[k] & ~0x20);
    if ((c == 'Y' || c == 'M' || c == 'D') && order.find(c) == AnsiString::npos) order += c;
  }
  if (order.size() != 3) order = "YMD";
  int n[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  if (!ScanNumber(s, i, n[0], &digits[0]) || !ScanChar(s, i, fs.DateSeparator) ||
      !ScanNumber(s, i, n[1], &digits[1]))
    return false;
  int count = 2;
  std::size_t save = i;
  if (ScanChar(s, i, fs.DateSeparator) && ScanNumber(s, i, n[2], &digits[2]))
    count = 3;
  else
    i = save;
  int y = 0, m = 0, d = 0, yDigits = 4;
  if (count == 3) {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == 'Y') {
        y = n[k];
        yDigits = digits[k];
      } else if (order[k] == 'M') {
        m = n[k];
      } else {
        d = n[k];
      }
    }
  } else {
    y = CurrentYear();
    bool dayFirst = order.find('D') < order.find('M');
    m = dayFirst ? n[1] : n[0];
    d = dayFirst ? n[0] : n[1];
  }
  if (count == 3 && yDigits <= 2) {
    // Two-digit years fall within 50 years of now.
    int now = CurrentYear();
    y += now / 100 * 100;
    if (y > now + 49) y -= 100;
    if (y <= now - 50) y += 100;
  }
  return TryEncodeDate(y, m, d, value);
}

bool ScanAmPm(const AnsiString& s, std::size_t& i, int& hour, const TFormatSettings& fs) {
  while (i < s.size() && s[i] == ' ') ++i;
  auto mark = [&](const AnsiString& word, bool pm) {
    if (!word.empty() && StartsWithText(s, i, word.c_str())) {
      if (hour > 12 || hour == 0) return false;
      hour = pm ? hour % 12 + 12 : hour % 12;
      i += word.size();
      return true;
    }
    return false;
  };
  if (mark(fs.TimeAMString, false) || mark(fs.TimePMString, true) || mark("AM", false) || mark("PM", true))
    return true;
  return false;
}

bool ScanTime(const AnsiString& s, std::size_t& i, TDateTime& value, const TFormatSettings& fs) {
  int h = 0, n = 0, sec = 0, ms = 0;
  // A leading am/pm mark (as the Japanese form "午後3:00") is allowed too.
  std::size_t save = i;
  int pre = -1;
  while (i < s.size() && s[i] == ' ') ++i;
  if (!fs.TimePMString.empty() && StartsWithText(s, i, fs.TimePMString.c_str())) {
    pre = 1;
    i += fs.TimePMString.size();
  } else if (!fs.TimeAMString.empty() && StartsWithText(s, i, fs.TimeAMString.c_str())) {
    pre = 0;
    i += fs.TimeAMString.size();
  }
  if (!ScanNumber(s, i, h)) {
    i = save;
    return false;
  }
  bool hasMinutes = false;
  std::size_t mark = i;
  if (ScanChar(s, i, fs.TimeSeparator) && ScanNumber(s, i, n)) {
    hasMinutes = true;
    mark = i;
    if (ScanChar(s, i, fs.TimeSeparator) && ScanNumber(s, i, sec)) {
      mark = i;
      int digits = 0;
      if (ScanChar(s, i, '.') && ScanNumber(s, i, ms, &digits) && digits <= 3) {
        for (; digits < 3; ++digits) ms *= 10;
        mark = i;
      }
    }
  }
  i = mark;
  if (pre >= 0) {
    if (h > 12 || h == 0) return false;
    h = pre ? h % 12 + 12 : h % 12;
  } else {
    std::size_t before = i;
    if (!ScanAmPm(s, i, h, fs)) {
      i = before;
      if (!hasMinutes) return false;
    }
  }
  return TryEncodeTime(h, n, sec, ms, value);
}

bool AtEnd(const AnsiString& s, std::size_t i) {
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return i == s.size();
}

}  // namespace

TFormatSettings TFormatSettings::Japanese() {
  TFormatSettings fs;
  fs.ShortDateFormat = "yyyy/mm/dd";
  fs.LongDateFormat = "yyyy'年'm'月'd'日'"_sj;
  fs.ShortTimeFormat = "h:mm";
  fs.LongTimeFormat = "h:mm:ss";
  fs.TimeAMString = "午前"_sj;
  fs.TimePMString = "午後"_sj;
  for (int m = 0; m < 12; ++m) {
    fs.ShortMonthNames[m] = IntToStr(m + 1);
    fs.LongMonthNames[m] = IntToStr(m + 1) + "月"_sj;
  }
  fs.ShortDayNames = {"日"_sj, "月"_sj, "火"_sj, "水"_sj, "木"_sj, "金"_sj, "土"_sj};
  for (int d = 0; d < 7; ++d) {
    fs.LongDayNames[d] = fs.ShortDayNames[d] + "曜日"_sj;
  }
  return fs;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = TFormatSettings::Japanese();
  return settings;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  date = static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
    return false;
  time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day) {
  int64_t days, msec;
  if (!SplitDateTime(date, days, msec)) {
    year = month = day = 0;
    return;
  }
  int y, m, d;
  CivilFromDays(days + kEpochDays, y, m, d);
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
  int64_t days, ms;
  if (!SplitDateTime(time, days, ms)) ms = 0;
  hour = static_cast<uint16_t>(ms / 3600000);
  min = static_cast<uint16_t>(ms / 60000 % 60);
  sec = static_cast<uint16_t>(ms / 1000 % 60);
  msec = static_cast<uint16_t>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
  int64_t days, ms;
  if (!SplitDateTime(date, days, ms)) days = 0;
  return static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
}

namespace vn {
TDateTime UnixToDateTime(double seconds) { return seconds / SecsPerDay - static_cast<double>(kEpochDays); }
double DateTimeToUnix(TDateTime value) {
  // Before the epoch the time of day still counts forwards.
  double days = std::trunc(value);
  double frac = std::fabs(value - days);
  return (days + static_cast<double>(kEpochDays)) * SecsPerDay + frac * SecsPerDay;
}

TDateTime UtcToLocal(TDateTime utc) {
  double secs = DateTimeToUnix(utc);
  if (!std::isfinite(secs)) return utc;
  time_t t = static_cast<time_t>(std::floor(secs));
  struct tm lt {};
  if (!localtime_r(&t, &lt)) return utc;
  return UnixToDateTime(secs + static_cast<double>(lt.tm_gmtoff));
}

TDateTime LocalToUtc(TDateTime local) {
  int64_t days, ms;
  if (!SplitDateTime(local, days, ms)) return local;
  int y, m, d;
  CivilFromDays(days + kEpochDays, y, m, d);
  struct tm lt {};
  lt.tm_year = y - 1900;
  lt.tm_mon = m - 1;
  lt.tm_mday = d;
  lt.tm_hour = static_cast<int>(ms / 3600000);
  lt.tm_min = static_cast<int>(ms / 60000 % 60);
  lt.tm_sec = static_cast<int>(ms / 1000 % 60);
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  if (t == static_cast<time_t>(-1)) return local;
  return UnixToDateTime(static_cast<double>(t) + (ms % 1000) / 1000.0);
}
}  // namespace vn

TDateTime Now() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  double secs = static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
  time_t t = tv.tv_sec;
  struct tm lt {};
  localtime_r(&t, &lt);
  // Whole milliseconds, as the platform's clock gives them.
  double local = std::floor((secs + static_cast<double>(lt.tm_gmtoff)) * 1000.0) / 1000.0;
  return vn::UnixToDateTime(local);
}

TDateTime Date() { return std::floor(Now()); }

TDateTime Time() {
  TDateTime n = Now();
  return n - std::floor(n);
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings) {
  TDateFormatter f(value, settings);
  f.Append(format.empty() ? AnsiString("c") : format, 0);
  return f.Out();
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
AnsiString DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
AnsiString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

bool TryStrToDate(const AnsiString& s, TDateTime& value) {
  std::size_t i = 0;
  TDateTime d;
  if (!ScanDate(s, i, d, FormatSettings()) || !AtEnd(s, i)) return false;
  value = d;
  return true;
}

bool TryStrToTime(const AnsiString& s, TDateTime& value) {
  std::size_t i = 0;
  TDateTime t;
  if (!ScanTime(s, i, t, FormatSettings()) || !AtEnd(s, i)) return false;
  value = t;
  return true;
}

bool TryStrToDateTime(const AnsiString& s, TDateTime& value) {
  const TFormatSettings& fs = FormatSettings();
  std::size_t i = 0;
  TDateTime d = 0, t = 0;
  if (ScanDate(s, i, d, fs)) {
    if (!AtEnd(s, i) && (!ScanTime(s, i, t, fs) || !AtEnd(s, i))) return false;
    value = d < 0 ? d - t : d + t;
    return true;
  }
  return TryStrToTime(s, value);
}

TDateTime StrToDate(const AnsiString& s) {
  TDateTime v;
  if (!TryStrToDate(s, v)) throw EConvertError("'" + s + "' is not a valid date");
  return v;
}

TDateTime StrToTime(const AnsiString& s) {
  TDateTime v;
  if (!TryStrToTime(s, v)) throw EConvertError("'" + s + "' is not a valid time");
  return v;
}

TDateTime StrToDateTime(const AnsiString& s) {
  TDateTime v;
  if (!TryStrToDateTime(s, v)) throw EConvertError("'" + s + "' is not a valid date and time");
  return v;
}
