#include "platform/posix/posix_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace prtupg {

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

namespace {

bool keeping_access_times = false;

}  // namespace

void keep_access_times() { keeping_access_times = true; }

int open_for_reading(const char* path, int flags) {
#ifdef O_NOATIME
  if (keeping_access_times) {
    int fd = ::open(path, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
  }
#endif
  return ::open(path, flags);
}

ssize_t read_retrying(int fd, void* buffer, size_t size) {
  ssize_t result;
  do {
    result = ::read(fd, buffer, size);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace prtupg
