/*
 * Opens and reads host files for disk images and configuration text, and answers what kind of
 * thing a host path names. open_host_image passes its checked descriptor to a PosixImageSource,
 * which owns it and reads at given offsets until it is destroyed. read_host_text opens a file the
 * same way but reads it at once and closes it before returning. Both tell a failure as text in the
 * caller's *error.
 */
#include "platform/posix/posix_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_io.h"

namespace prtupg {

namespace {

class PosixImageSource final : public ImageSource {
 public:
  PosixImageSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixImageSource() override { close(fd_); }
  PosixImageSource(const PosixImageSource&) = delete;
  PosixImageSource& operator=(const PosixImageSource&) = delete;

  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, char* data, size_t size, std::string* reason) override {
    // pread may return fewer bytes than asked, so the loop moves on by what came: 512 wanted and
    // 200 got leaves 312 at offset + 200. A false result may leave data partly filled.
    while (size > 0) {
      ssize_t got = pread(fd_, data, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        *reason = got < 0 ? std::strerror(errno) : "the file ends early";
        return false;
      }
      data += got;
      size -= static_cast<size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

bool has_kind(const std::string& path, mode_t kind) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

std::string working_directory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

}  // namespace

std::shared_ptr<ImageSource> open_host_image(const std::string& path, std::string* error) {
  // With O_NONBLOCK the open of a FIFO without a writer returns at once, and the fstat below then
  // refuses it.
  int fd = open_for_reading(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = "not a regular file";
    close(fd);
    return nullptr;
  }
  return std::make_shared<PosixImageSource>(fd, static_cast<uint64_t>(info.st_size));
}

HostPaths posix_host_paths() {
  HostPaths host;
  host.is_folder = [](const std::string& path) { return has_kind(path, S_IFDIR); };
  host.is_file = [](const std::string& path) { return has_kind(path, S_IFREG); };
  host.absolute = [](const std::string& path) {
    return !path.empty() && path.front() == '/' ? path : join_host_path(working_directory(), path);
  };
  host.list_separator = ':';
  return host;
}

std::optional<std::string> read_host_text(const std::string& path, size_t most,
                                          std::string* error) {
  // Emptied first, because an empty *error is what tells success at the end.
  error->clear();
  int fd = open_for_reading(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info;
  std::string text;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = "not a regular file";
  } else {
    char buffer[65536];
    ssize_t got = 0;
    // The size is tested before each append, so text can pass most by one buffer at most: with
    // most at 100000, two full reads give 131072 bytes and the loop ends.
    while ((got = read_retrying(fd, buffer, sizeof buffer)) > 0 && text.size() <= most) {
      text.append(buffer, static_cast<size_t>(got));
    }
    if (got < 0) *error = std::strerror(errno);
    if (text.size() > most) *error = "larger than " + std::to_string(most) + " bytes";
  }
  close(fd);
  if (!error->empty()) return std::nullopt;
  return text;
}

}  // namespace prtupg
