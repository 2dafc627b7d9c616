#include "platform/win32/win32_local_time.h"

#include <gtest/gtest.h>

#include <string>

namespace prtupg {
namespace {

// Daylight time from the week-th Sunday of one month to that of another,
// at 2:00 (week 5 is the last); months 0 for none.
TIME_ZONE_INFORMATION zone(LONG bias, WORD begin_month, WORD begin_week, WORD end_month,
                           WORD end_week) {
  TIME_ZONE_INFORMATION rules = {};
  rules.Bias = bias;
  rules.DaylightBias = -60;
  rules.DaylightDate = {0, begin_month, 0, begin_week, 2, 0, 0, 0};
  rules.StandardDate = {0, end_month, 0, end_week, 2, 0, 0, 0};
  return rules;
}

// New York: from 2007 the second Sunday of March to the first of November,
// before that the first Sunday of April to the last of October.
std::optional<TIME_ZONE_INFORMATION> new_york(int year) {
  return year >= 2007 ? zone(300, 3, 2, 11, 1) : zone(300, 4, 1, 10, 5);
}

// A zone ten hours east whose daylight time (October to March) ends with
// the year 2000.
std::optional<TIME_ZONE_INFORMATION> southern(int year) {
  return year <= 2000 ? zone(-600, 10, 5, 3, 5) : zone(-600, 0, 0, 0, 0);
}

SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  return {year, month, 0, day, hour, minute, 0, 0};
}

std::string shown(const std::optional<SYSTEMTIME>& time) {
  if (!time) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", time->wYear, time->wMonth,
                time->wDay, time->wHour, time->wMinute);
  return text;
}

// A file dated in a year whose daylight rules differ from today's takes
// that year's rules, both ways; near New Year the local year's rules decide.
TEST(Win32LocalTime, EachYearTakesItsOwnDaylightRules) {
  struct Case {
    ZoneRules rules;
    SYSTEMTIME utc;
    const char* local;
  };
  const Case cases[] = {
      {new_york, at(1998, 3, 20, 17, 0), "1998-03-20 12:00"},   // before April: standard
      {new_york, at(2024, 3, 20, 17, 0), "2024-03-20 13:00"},   // after March's second Sunday
      {new_york, at(1998, 10, 30, 17, 0), "1998-10-30 12:00"},  // after October's last Sunday
      {new_york, at(2024, 10, 30, 16, 0), "2024-10-30 12:00"},  // before November
      {new_york, at(1998, 7, 1, 16, 0), "1998-07-01 12:00"},
      {new_york, at(1999, 1, 1, 3, 0), "1998-12-31 22:00"},
      {southern, at(2000, 12, 31, 14, 30), "2001-01-01 00:30"},  // 2001 keeps no daylight time
      {southern, at(2000, 12, 30, 14, 30), "2000-12-31 01:30"},
  };
  for (const Case& c : cases) {
    std::optional<SYSTEMTIME> local = local_time_of(c.utc, c.rules);
    EXPECT_EQ(shown(local), c.local) << shown(c.utc);
    if (local) {
      EXPECT_EQ(shown(utc_time_of(*local, c.rules)), shown(c.utc)) << c.local;
    }
  }
  EXPECT_EQ(local_time_of(at(1998, 3, 20, 17, 0),
                          [](int) { return std::optional<TIME_ZONE_INFORMATION>(); }),
            std::nullopt);
}

// The system's zone has rules for every year a file can carry.
TEST(Win32LocalTime, TheSystemZoneHasRulesForEveryYear) {
  ZoneRules rules = system_zone_rules();
  for (int year : {1601, 1980, 1998, 2024, 2107, 30827}) EXPECT_TRUE(rules(year)) << year;
  EXPECT_FALSE(rules(1600));
}

}  // namespace
}  // namespace prtupg
