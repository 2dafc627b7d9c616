#include "inspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pkxarc {
namespace {

TEST(Inspect, ListingRows) {
  struct Case {
    MemberHeader header;
    std::string row;
  };
  const std::vector<Case> cases = {
      {{4, "PRINTER.MFG", 1706, 0x5998, 0xA2C3, 0xa1b8, 3893},
       "PRINTER.MFG         3893        1706  squeezed  2024-12-24 20:22:06  a1b8"},
      {{2, "A", 0, 0x0021, 0, 0x0000, 0},
       "A                      0           0  stored    1980-01-01 00:00:00  0000"},
      {{9, "BIG.TXT", 123456789, 0x5998, 0xA2C3, 0xffff, 4000000000u},
       "BIG.TXT       4000000000   123456789  squashed  2024-12-24 20:22:06  ffff"},
      {{8, "N\x1b[2J", 1, 0, 0, 0x1234, 1},
       "N?[2J                  1           1  crunched  (no valid date)      1234"},
      {{40, "ODD.DAT", 5, 0x5998, 0xA2C3, 0x0001, 5},
       "ODD.DAT                5           5  type 40   2024-12-24 20:22:06  0001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_member_row(c.header), c.row);
  }
}

TEST(Inspect, MethodNames) {
  const std::vector<std::string> names = {"type 0",   "stored",   "stored",   "packed",
                                          "squeezed", "crunched", "crunched", "crunched",
                                          "crunched", "squashed", "type 10"};
  for (std::uint8_t method = 0; method < names.size(); ++method) {
    EXPECT_EQ(method_name(method), names[method]) << int{method};
  }
}

}  // namespace
}  // namespace pkxarc
