// Local time as Windows keeps it, for file stamps: the system's time zone
// with the daylight rules of each year where the system has them (the
// zone's table of years), never the C runtime's, which reads a TZ variable
// it cannot parse in its POSIX form (TZ=Europe/Berlin) as UTC with U.S.
// rules. Shared by prtupg.exe and pkxarc.exe, so that the stamp the
// extractor sets is the stamp the upgrade reads.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_LOCAL_TIME_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_LOCAL_TIME_H_

#include <windows.h>

#include <functional>
#include <optional>

namespace prtupg {

// The rules of a time zone for a year (its bias and the dates daylight time
// begins and ends); nullopt when there are none.
using ZoneRules = std::function<std::optional<TIME_ZONE_INFORMATION>(int year)>;

// The system's time zone. A year before the first of its table takes the
// first year's rules, and one after the last the last year's, as Windows
// itself does; a zone without a table has the same rules every year, and
// one whose daylight time the user turned off has none.
ZoneRules system_zone_rules();

// The local time of a UTC time, under the rules of the local year; nullopt
// when it cannot be converted.
std::optional<SYSTEMTIME> local_time_of(const SYSTEMTIME& utc, const ZoneRules& rules);

// The UTC time of a local time, under the rules of its year; nullopt when
// it cannot be converted.
std::optional<SYSTEMTIME> utc_time_of(const SYSTEMTIME& local, const ZoneRules& rules);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_LOCAL_TIME_H_
