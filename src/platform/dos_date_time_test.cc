#include "platform/dos_date_time.h"

#include <gtest/gtest.h>

namespace prtupg {
namespace {

TEST(DosDateTime, PacksTheLocalTimeAndClampsToTheYearsMsDosCanHold) {
  struct Case {
    LocalTime local;
    uint16_t date;
    uint16_t time;
  };
  const Case cases[] = {
      {{2001, 2, 3, 4, 5, 6}, (21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3},
      {{2001, 2, 3, 4, 5, 7}, (21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3},  // odd second
      {{1980, 1, 1, 0, 0, 0}, (0 << 9) | (1 << 5) | 1, 0},
      {{1979, 12, 31, 23, 59, 59}, 0x21, 0},
      {{1601, 1, 1, 0, 0, 0}, 0x21, 0},
      {{2107, 12, 31, 23, 59, 59}, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {{2108, 1, 1, 0, 0, 0}, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    DosDateTime result = dos_date_time(c.local);
    EXPECT_EQ(result.date, c.date) << c.local.year;
    EXPECT_EQ(result.time, c.time) << c.local.year;
  }
}

}  // namespace
}  // namespace prtupg
