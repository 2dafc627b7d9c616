#include "platform/dos_date_time.h"

#include <cstdint>

namespace prtupg {

DosDateTime dos_date_time(const LocalTime& local) {
  if (local.year < 1980) return kEarliestDosTime;
  if (local.year > 2107) return kLatestDosTime;
  DosDateTime result;
  result.time =
      static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2));
  result.date = static_cast<uint16_t>(((local.year - 1980) << 9) | (local.month << 5) | local.day);
  return result;
}

}  // namespace prtupg
