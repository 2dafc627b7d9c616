/*
 * Tries a non-blocking flock on the opened folder and treats only EWOULDBLOCK as a refusal.
 */
#include "platform/posix/posix_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace prtupg {

bool lock_host_folder(const std::string& folder, std::vector<int>* held) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    held->push_back(fd);
    return true;
  }
  // errno is read before close, which may overwrite it.
  bool held_elsewhere = errno == EWOULDBLOCK;
  ::close(fd);
  return !held_elsewhere;
}

}  // namespace prtupg
