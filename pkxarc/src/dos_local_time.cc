// DOS stamps as local time on a POSIX system: the C library's, which
// follows TZ.
#include "dos_time.h"

namespace pkxarc {

bool dos_to_time(std::uint16_t dos_date, std::uint16_t dos_time, std::time_t& result) {
  DosStamp stamp;
  if (!decode_dos_stamp(dos_date, dos_time, stamp)) {
    return false;
  }
  std::tm local{};
  local.tm_year = stamp.year - 1900;
  local.tm_mon = stamp.month - 1;
  local.tm_mday = stamp.day;
  local.tm_hour = stamp.hour;
  local.tm_min = stamp.minute;
  local.tm_sec = stamp.second;
  local.tm_isdst = -1;
  const std::time_t converted = std::mktime(&local);
  if (converted == static_cast<std::time_t>(-1)) {
    return false;
  }
  result = converted;
  return true;
}

}  // namespace pkxarc
