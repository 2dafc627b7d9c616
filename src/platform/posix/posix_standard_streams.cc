#include "platform/posix/posix_standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace prtupg {

void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as the lower ones are open.
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool same_terminal(int fd, int other) {
  struct stat first = {};
  struct stat second = {};
  if (!isatty(fd) || !isatty(other) || fstat(fd, &first) != 0 || fstat(other, &second) != 0) {
    return false;
  }
  return first.st_rdev == second.st_rdev;
}

}  // namespace prtupg
