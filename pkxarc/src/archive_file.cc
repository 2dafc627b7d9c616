#include "archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace pkxarc {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ArchiveFile::Error ArchiveFile::load(const char* path, std::uint64_t max_size) {
  data_.reset();
  size_ = 0;
  error_number_ = 0;
  const Descriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error_number_ = errno;
    return Error::open;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error_number_ = errno;
    return Error::read;
  }
  if (!S_ISREG(info.st_mode)) {
    return Error::not_regular;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > max_size) {
    return Error::too_large;
  }
  const auto wanted = static_cast<std::size_t>(size);
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[wanted == 0 ? 1 : wanted]);
  if (!data) {
    return Error::no_memory;
  }
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t n = ::read(fd.get(), data.get() + done, wanted - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      error_number_ = errno;
      return Error::read;
    }
    if (n == 0) {
      break;  // the file shrank meanwhile; what was read is all there is
    }
    done += static_cast<std::size_t>(n);
  }
  data_ = std::move(data);
  size_ = done;
  return Error::none;
}

}  // namespace pkxarc
