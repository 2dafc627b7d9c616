#include "platform/posix/posix_mounts.h"

#include <gtest/gtest.h>

namespace prtupg {
namespace {

constexpr std::string_view kMountinfo =
    "26 32 0:24 / /proc rw,relatime - proc proc rw\n"
    "32 2 254:0 / / rw,relatime - ext4 /dev/vda rw,discard,resuid=65534\n"
    "40 32 7:0 / /mnt/a rw,discard,relatime shared:5 - ext4 /dev/loop0 rw\n"
    "41 32 7:1 / /mnt/b rw,relatime shared:6 master:1 - ext4 /dev/loop1 rw,nodiscard\n"
    "42 32 7:2 / /mnt/c rw,relatime - ext4 /dev/loop2 rw,discard_x\n"
    "43 32 0:27 / /dev/shm rw,relatime - tmpfs tmpfs rw,size=24678068k";

// The option is found among the mount's options or its file system's, for
// the device asked about only, and only as a whole option.
TEST(PosixMountsTest, TellsADeviceMountedWithDiscard) {
  struct Case {
    unsigned major, minor;
    bool discard;
  };
  const Case cases[] = {
      {254, 0, true},  // the file system's options
      {7, 0, true},    // the mount's own, before optional fields
      {7, 1, false},   // nodiscard
      {7, 2, false},   // another option that begins alike
      {0, 27, false},  // tmpfs
      {8, 1, false},   // no such mount
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mountinfo_says_discard(kMountinfo, c.major, c.minor), c.discard)
        << c.major << ":" << c.minor;
  }
  EXPECT_FALSE(mountinfo_says_discard("", 254, 0));
  EXPECT_FALSE(mountinfo_says_discard("32 2 254:0 / /", 254, 0));  // cut short
}

}  // namespace
}  // namespace prtupg
