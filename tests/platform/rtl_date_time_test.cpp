/*
 * Converts TDateTime values, doubles that count days from 1899-12-30 with the time of day as the
 * fraction, to and from calendar fields, text, packed file dates and 64-bit file times. Tables of
 * cases cover the ordinary conversions, and single checks cover the edges. The conversions that
 * depend on the local zone run under ScopedTimeZone, which changes the environment of the whole
 * process until it goes out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

#include "platform/rtl/date_time.h"
#include "platform/rtl/file_utils.h"

namespace {
// Runs the body under a fixed time zone and restores the old one.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) FOld = old;
    setenv("TZ", tz, 1);
    // Makes the C library take up the changed variable at once.
    tzset();
  }
  ~ScopedTimeZone() {
    if (FOld)
      setenv("TZ", FOld->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all. That differs from an empty string, so the destructor unsets
  // the variable in this case.
  std::optional<std::string> FOld;
};
}  // namespace

TEST(RtlDateTime, EncodeAndDecodeDates) {
  struct Case {
    int y, m, d;
    double value;
    int dow;
  };
  // Day 0 is 1899-12-30, so 1900-01-01 is 2. The last column counts weekdays from Sunday as 1:
  // 2000-01-01 was a Saturday, hence 7.
  const Case cases[] = {
      {1899, 12, 30, 0, 7},    {1899, 12, 29, -1, 6},  {1900, 1, 1, 2, 2},    {2000, 1, 1, 36526, 7},
      {2000, 2, 29, 36585, 3}, {2024, 3, 5, 45356, 3}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    uint16_t y, m, d;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(DayOfWeek(c.value), c.dow) << c.value;
  }
  // 1900 is divisible by 100 but not by 400, so it has no 29 February. Years 0 and 10000 lie just
  // outside the accepted 1 to 9999.
  for (auto [y, m, d] : {std::tuple{2001, 2, 29},
                         {1900, 2, 29},
                         {2000, 13, 1},
                         {2000, 0, 1},
                         {0, 1, 1},
                         {10000, 1, 1},
                         {2000, 4, 31},
                         {2000, 1, 0}})
    EXPECT_THROW(EncodeDate(y, m, d), EConvertError) << y << "-" << m << "-" << d;
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

TEST(RtlDateTime, DecodeTimeBeforeTheEpochAndAtMidnight) {
  uint16_t y, m, d, h, n, s, ms;
  // The whole part -1 selects 1899-12-29, and the fraction's size, 0.25, gives 06:00. Negative
  // values therefore do not run in order: -1.25 is later than -1.0.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(d, 29);  // 1899-12-29 06:00: the time still counts forwards
  EXPECT_EQ(h, 6);
  // This is about 0.009 ms short of midnight. Date and time have to round together, or the result
  // would be 00:00 on the 1st, a whole day off.
  const double almostNextDay = 36526 + 0.9999999999;  // rounds to the next midnight
  DecodeDate(almostNextDay, y, m, d);
  DecodeTime(almostNextDay, h, n, s, ms);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(h + n + s + ms, 0);
  // A fraction that was cut off instead of rounded could come back as 998.
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(ms, 999);
}

TEST(RtlDateTime, FormatDateTimeTokens) {
  const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  struct Case {
    AnsiString format, want;
  };
  // An am/pm mark switches the hour to the 12-hour clock even though it follows the hour: 14
  // becomes 02. The era year for 2024 is 2024 - 2018 = 6, padded to two digits by "ee".
  const Case cases[] = {
      {"yyyy/mm/dd hh:nn:ss", "2024/03/05 14:07:09"},
      {"yy m d h n s z zzz", "24 3 5 14 7 9 45 045"},
      {"h:mm", "14:07"},  // m after h is minutes
      {"hh:mm am/pm", "02:07 pm"},
      {"h AM/PM a/p", "2 PM p"},
      {"h ampm", "2 午後"_sj},
      {"ddd dddd mmm mmmm", "火 火曜日 3 3月"_sj},
      {"c", "2024/03/05 14:07:09"},
      {"", "2024/03/05 14:07:09"},
      {"ddddd", "2024/03/05"},
      {"dddddd", "2024年3月5日"_sj},
      {"yyyy\"年\"m\"月\"d\"日\""_sj, "2024年3月5日"_sj},
      {"yyyy年m月d日"_sj, "2024年3月5日"_sj},  // unquoted: "年" ends in 'N'
      {"'d' \"mm\" d", "d mm 5"},
      {"t|tt", "14:07|14:07:09"},
      {"gggee", "令和06"_sj},
      {"ge", "令6"_sj},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, t), c.want) << c.format;
  // Eras change on a day, not at New Year: 1 May 2019 is year 1 of the new era, while the day
  // before is still year 31 of the old one.
  EXPECT_EQ(FormatDateTime("ggge", EncodeDate(2019, 5, 1)), "令和1"_sj);
  EXPECT_EQ(FormatDateTime("ggge", EncodeDate(2019, 4, 30)), "平成31"_sj);
  EXPECT_EQ(FormatDateTime("ggge", EncodeDate(1989, 1, 7)), "昭和64"_sj);
  // Hour 0 is written as 12 on the 12-hour clock.
  EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(0, 5, 0, 0)), "12:05 午前"_sj);
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "2024/03/05");  // no time at midnight
  EXPECT_EQ(FormatDateTime("yyyy", 1e300), "0000");                // out of range: no crash
}

TEST(RtlDateTime, ParsingTheSystemForm) {
  struct Case {
    const char* s;
    bool ok;
    double value;
  };
  const double day = 45356;  // 2024-03-05
  // A bare number such as "14" is neither a date nor a time, and hyphens are not accepted as date
  // separators.
  const Case cases[] = {
      {"2024/03/05 14:07:09", true, day + (14 * 3600 + 7 * 60 + 9) / 86400.0},
      {"2024/3/5", true, day},
      {" 2024/03/05 ", true, day},
      {"14:07", true, (14 * 60 + 7) / 1440.0},
      {"2:07 PM", true, (14 * 60 + 7) / 1440.0},
      {"2024/02/30", false, 0},
      {"2024/03/05 25:00", false, 0},
      {"2024-03-05", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"14", false, 0},
  };
  for (const Case& c : cases) {
    TDateTime v = -1;
    EXPECT_EQ(TryStrToDateTime(c.s, v), c.ok) << c.s;
    if (c.ok) {
      // The tolerance of 1e-9 day is about 0.09 ms, far below the one-second resolution of the
      // text.
      EXPECT_NEAR(v, c.value, 1e-9) << c.s;
    }
  }
  TDateTime v;
  ASSERT_TRUE(TryStrToDateTime("2024/03/05 午後2:07"_sj, v));
  EXPECT_NEAR(v, day + (14 * 60 + 7) / 1440.0, 1e-9);
  EXPECT_THROW(StrToDateTime("x"), EConvertError);
  // The round trip the update dialog relies on.
  const TDateTime t = EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0);
  EXPECT_NEAR(StrToDateTime(DateTimeToStr(t)), t, 1e-9);
}

TEST(RtlDateTime, FileDatesAndTimeZones) {
  const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  const int32_t packed = DateTimeToFileDate(t);
  // From the top: year - 1980 = 44, month 3, day 5, hour 14, minute 7, then seconds halved, 9 / 2
  // = 4. The odd second is lost, so the value comes back as 14:07:08.
  EXPECT_EQ(static_cast<uint32_t>(packed), (44u << 25 | 3u << 21 | 5u << 16 | 14u << 11 | 7u << 5 | 4u));
  EXPECT_DOUBLE_EQ(FileDateToDateTime(packed), t - EncodeTime(0, 0, 1, 0));  // two-second steps
  // The packed year starts at 1980, so earlier dates give 0.
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
  EXPECT_EQ(FileDateToDateTime(0), 0);  // month 0: no date

  // POSIX zone strings have the sign reversed: "JST-9" is nine hours ahead of UTC.
  ScopedTimeZone tz("JST-9");
  EXPECT_NEAR(vn::UtcToLocal(t), t + 9.0 / 24, 1e-9);
  EXPECT_NEAR(vn::LocalToUtc(t), t - 9.0 / 24, 1e-9);
  // 2024-03-05 05:07:09 UTC as a file time.
  const uint64_t units = (1709615229ULL) * 10000000ULL + 116444736000000000ULL;
  // File times count 100 ns steps from 1601, so the Unix seconds are scaled by 10,000,000 and
  // shifted to that start. 05:07:09 UTC is 14:07:09 in the zone set above, which is t.
  EXPECT_NEAR(FileTimeToLocalDateTime(FILETIME::FromValue(units)), t, 1e-9);
  EXPECT_EQ(LocalDateTimeToFileTime(t).Value(), units);
  EXPECT_EQ(FileTimeToLocalDateTime(FILETIME{}), 0);
  EXPECT_EQ(Date(), std::floor(Date()));
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}
