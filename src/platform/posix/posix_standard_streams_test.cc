#include "platform/posix/posix_standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace prtupg {
namespace {

std::string target_of(int fd) {
  char path[PATH_MAX] = {};
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  return length < 0 ? "" : std::string(path, static_cast<size_t>(length));
}

// In a child process: the streams closed, then the program's first file.
TEST(PosixStandardStreamsDeathTest, ClosedStreamsAreNotHandedToTheNextFile) {
  EXPECT_EXIT(
      {
        close(0);
        close(1);
        open_closed_standard_streams();
        int file = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
        bool ok = file > 2 && target_of(0) == "/dev/null" && target_of(1) == "/dev/null" &&
                  (fcntl(0, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                  (fcntl(1, F_GETFL) & O_ACCMODE) == O_WRONLY;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PosixStandardStreamsDeathTest, OpenStreamsStayAsTheyAre) {
  EXPECT_EXIT(
      {
        std::string before = target_of(2);
        open_closed_standard_streams();
        std::_Exit(target_of(2) == before ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace prtupg
