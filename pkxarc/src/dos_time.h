// DOS date and time stamps, read as local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace pkxarc {

struct DosStamp {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Date: bits 15-9 year - 1980, 8-5 month, 4-0 day. Time: bits 15-11 hour,
// 10-5 minute, 4-0 seconds / 2. Returns false when the fields hold no valid
// date or time (an all-zero date means none was recorded).
bool decode_dos_stamp(std::uint16_t dos_date, std::uint16_t dos_time, DosStamp& stamp);

// The stamp as a time_t, the fields taken as local time; false as above.
bool dos_to_time(std::uint16_t dos_date, std::uint16_t dos_time, std::time_t& result);

}  // namespace pkxarc
