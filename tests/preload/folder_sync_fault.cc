// Loaded into prtupg with LD_PRELOAD by the whole-run test of a failed
// folder sync: fails the Nth fsync of a folder with EIO, as a disk that
// lost a write reports it (once: the syncs after it succeed), and logs
// every folder sync and every removal in order, so that the test can tell
// what was removed after the failure.
//
//   FOLDER_SYNC_FAIL=N      the folder sync to fail, counted from 1 (0: none)
//   FOLDER_SYNC_LOG=PATH    where the lines go: "synced DIR", "failed DIR",
//                           "unlink PATH"
//
// Only the process named prtupg is watched; the extractor it runs inherits
// the library and is left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool watching = false;
long failing = 0;
int log_fd = -1;
std::atomic<long> folder_syncs{0};

__attribute__((constructor)) void start() {
  if (std::strcmp(program_invocation_short_name, "prtupg") != 0) return;
  watching = true;
  if (const char* nth = std::getenv("FOLDER_SYNC_FAIL")) failing = std::atol(nth);
  if (const char* path = std::getenv("FOLDER_SYNC_LOG")) {
    log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

// One line in one write: the removals run on several threads at once.
void note(const char* what, const std::string& path) {
  if (log_fd < 0) return;
  std::string line = std::string(what) + " " + path + "\n";
  if (write(log_fd, line.data(), line.size()) < 0) return;
}

std::string path_of(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  char path[4096];
  ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "?";
}

template <typename Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto* const next = real<int(int)>("fsync");
  struct stat info;
  if (!watching || fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return next(fd);
  int result = next(fd);
  if (++folder_syncs == failing) {
    note("failed", path_of(fd));
    errno = EIO;
    return -1;
  }
  note("synced", path_of(fd));
  return result;
}

extern "C" int unlink(const char* path) {
  static auto* const next = real<int(const char*)>("unlink");
  int result = next(path);
  if (watching && result == 0) note("unlink", path);
  return result;
}

extern "C" int unlinkat(int folder, const char* path, int flags) {
  static auto* const next = real<int(int, const char*, int)>("unlinkat");
  int result = next(folder, path, flags);
  if (watching && result == 0) {
    note("unlink", path[0] == '/' || folder == AT_FDCWD ? path : path_of(folder) + "/" + path);
  }
  return result;
}
