#include "dos_time.h"

namespace pkxarc {

bool decode_dos_stamp(std::uint16_t dos_date, std::uint16_t dos_time, DosStamp& stamp) {
  const DosStamp fields{1980 + (dos_date >> 9), (dos_date >> 5) & 0x0F, dos_date & 0x1F,
                        dos_time >> 11,         (dos_time >> 5) & 0x3F, (dos_time & 0x1F) * 2};
  if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.hour > 23 ||
      fields.minute > 59 || fields.second > 59) {
    return false;
  }
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (fields.year % 4 == 0 && fields.year % 100 != 0) || fields.year % 400 == 0;
  if (fields.day > kDaysInMonth[fields.month - 1] ||
      (fields.month == 2 && fields.day == 29 && !leap)) {
    return false;
  }
  stamp = fields;
  return true;
}

}  // namespace pkxarc
