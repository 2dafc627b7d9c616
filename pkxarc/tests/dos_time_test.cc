#include "dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace pkxarc {
namespace {

// Sets TZ for one test and restores it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      saved_ = old;
      had_ = true;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (had_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

constexpr std::uint16_t date(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr std::uint16_t time_of(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DosTime, ReadsLocalTime) {
  struct Case {
    const char* zone;
    std::uint16_t dos_date;
    std::uint16_t dos_time;
    std::time_t expected;
  };
  const std::vector<Case> cases = {
      {"UTC0", date(2025, 1, 1), time_of(12, 0, 0), 1735732800},
      {"UTC0", date(2025, 1, 1), time_of(12, 0, 59), 1735732800 + 58},  // two-second steps
      {"UTC0", date(1980, 1, 1), 0, 315532800},
      {"UTC0", date(2024, 2, 29), time_of(23, 59, 58), 1709251198},
      {"XYZ-2", date(2025, 1, 1), time_of(12, 0, 0), 1735732800 - 7200},
      {"CET-1CEST,M3.5.0,M10.5.0/3", date(2025, 7, 1), time_of(12, 0, 0), 1751364000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TimeZone zone(c.zone);
    std::time_t result = 0;
    ASSERT_TRUE(dos_to_time(c.dos_date, c.dos_time, result));
    EXPECT_EQ(result, c.expected);
  }
}

TEST(DosTime, RejectsImpossibleFields) {
  const TimeZone zone("UTC0");
  struct Case {
    const char* label;
    std::uint16_t dos_date;
    std::uint16_t dos_time;
  };
  const std::vector<Case> cases = {
      {"no date recorded", 0, 0},
      {"month 13", date(2000, 13, 1), 0},
      {"day 0", date(2000, 1, 0), 0},
      {"February 30", date(2000, 2, 30), 0},
      {"February 29 of a common year", date(2023, 2, 29), 0},
      {"April 31", date(2001, 4, 31), 0},
      {"hour 24", date(2000, 1, 1), time_of(24, 0, 0)},
      {"minute 60", date(2000, 1, 1), time_of(0, 60, 0)},
      {"second 62", date(2000, 1, 1), 0x1F},
  };
  for (const Case& c : cases) {
    std::time_t result = 0;
    EXPECT_FALSE(dos_to_time(c.dos_date, c.dos_time, result)) << c.label;
  }
}

}  // namespace
}  // namespace pkxarc
