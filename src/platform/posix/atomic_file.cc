#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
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

int create_new_temporary_file(const std::string& folder, std::string_view prefix,
                              std::string* path) {
  // Names as mkstemp makes them, six characters of 62, from a generator of
  // the thread's own seeded once from the system.
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local uint64_t state = [] {
    uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != sizeof seed) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      seed = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(getpid()) << 32;
    }
    return seed | 1;
  }();
  std::string name = folder.empty() || folder == "." ? std::string() : folder + "/";
  name += prefix;
  size_t letters = name.size();
  name.append(6, 'X');
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    uint64_t bits = state * 0x2545F4914F6CDD1DULL;
    for (size_t j = 0; j < 6; ++j, bits /= 62) name[letters + j] = kLetters[bits % 62];
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *path = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;  // errno: EEXIST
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
