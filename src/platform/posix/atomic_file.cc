#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace prtupg {

mode_t new_file_mode() {
  static const mode_t mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

int create_temporary_file(const std::string& folder, std::string_view prefix, std::string* path) {
  std::string name = folder.empty() || folder == "." ? std::string() : folder + "/";
  name += prefix;
  name += "XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (fchmod(fd, new_file_mode()) != 0) {
    int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return -1;
  }
  *path = std::move(name);
  return fd;
}

bool sync_folder_entries(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  int error = errno;
  bool closed = close(fd) == 0;
  if (!synced) errno = error;
  return synced && closed;
}

}  // namespace prtupg
