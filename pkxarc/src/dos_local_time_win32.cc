// DOS stamps as local time on Windows: the system's time zone with the
// daylight rules of the stamp's year, as prtupg.exe reads them back (see
// src/platform/win32/win32_local_time.h); a TZ variable is not consulted.
#include <windows.h>

#include "dos_time.h"
#include "platform/win32/win32_local_time.h"

namespace pkxarc {

namespace {

// Seconds from 1601-01-01 (file times) to 1970-01-01.
constexpr long long kUnixEpochSeconds = 11644473600LL;

}  // namespace

bool dos_to_time(std::uint16_t dos_date, std::uint16_t dos_time, std::time_t& result) {
  DosStamp stamp;
  if (!decode_dos_stamp(dos_date, dos_time, stamp)) {
    return false;
  }
  static const prtupg::ZoneRules zone = prtupg::system_zone_rules();
  const SYSTEMTIME local = {static_cast<WORD>(stamp.year),
                            static_cast<WORD>(stamp.month),
                            0,
                            static_cast<WORD>(stamp.day),
                            static_cast<WORD>(stamp.hour),
                            static_cast<WORD>(stamp.minute),
                            static_cast<WORD>(stamp.second),
                            0};
  const std::optional<SYSTEMTIME> utc = prtupg::utc_time_of(local, zone);
  FILETIME file_time;
  if (!utc || !SystemTimeToFileTime(&*utc, &file_time)) {
    return false;
  }
  ULARGE_INTEGER ticks;
  ticks.LowPart = file_time.dwLowDateTime;
  ticks.HighPart = file_time.dwHighDateTime;
  result = static_cast<std::time_t>(static_cast<long long>(ticks.QuadPart / 10000000u) -
                                    kUnixEpochSeconds);
  return true;
}

}  // namespace pkxarc
