// MS-DOS date and time words from a local time, as every system's file
// stamps give them.
#ifndef PRTUPG_PLATFORM_DOS_DATE_TIME_H_
#define PRTUPG_PLATFORM_DOS_DATE_TIME_H_

#include "platform/platform.h"

namespace prtupg {

// A time of day on a date of the local calendar.
struct LocalTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The earliest and latest stamps MS-DOS can hold: 1980-01-01 00:00:00 and
// 2107-12-31 23:59:58.
inline constexpr DosDateTime kEarliestDosTime{0, (1 << 5) | 1};
inline constexpr DosDateTime kLatestDosTime{(23 << 11) | (59 << 5) | (58 / 2),
                                            (127 << 9) | (12 << 5) | 31};

// The words of the local time; a year before 1980 gives the earliest
// stamp, a year after 2107 the latest. Seconds count in twos.
DosDateTime dos_date_time(const LocalTime& local);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_DOS_DATE_TIME_H_
