// DOS date and time stamps, read as local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace pkxarc {

// Date: bits 15-9 year - 1980, 8-5 month, 4-0 day. Time: bits 15-11 hour,
// 10-5 minute, 4-0 seconds / 2. Returns false when the fields hold no valid
// date or time (an all-zero date means none was recorded).
bool dos_to_time(std::uint16_t dos_date, std::uint16_t dos_time, std::time_t& result);

}  // namespace pkxarc
