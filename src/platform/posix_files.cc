#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/posix_cleanup.h"
#include "platform/posix_io.h"

namespace prtupg {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr std::string_view kTemporaryPrefix = ".prtupg-";
constexpr std::string_view kExtractorTemporaryPrefix = ".pkxarc-";

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Checks that the descriptor is a regular file (and writable for update),
// and makes it blocking; closes it and returns -1 otherwise.
int accept_regular(int fd, OpenMode mode) {
  if (fd < 0) return -1;
  struct stat info;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (mode == OpenMode::kReadUpdate && (info.st_mode & 0222) == 0) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_for_writing(const HostEntry& entry) {
  std::string path = entry.path();
  if (entry.exists) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return -1;
    if (S_ISREG(info.st_mode)) {
      int fd = accept_regular(::open(path.c_str(), O_WRONLY | kOpenFlags), OpenMode::kWrite);
      if (fd >= 0 && ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
      }
      return fd;
    }
    if (!S_ISLNK(info.st_mode) || unlink(path.c_str()) != 0) return -1;
  }
  return accept_regular(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666),
                        OpenMode::kWrite);
}

// Creates a new file named prefix + six random letters and digits in the
// folder; returns its descriptor, or -1.
int create_temporary(const std::string& folder, std::string* path) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = 0;
  if (state == 0) {
    state = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(kTemporaryPrefix);
    for (int i = 0; i < 6; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      name += kLetters[state % (sizeof kLetters - 1)];
    }
    *path = join_host_path(folder, name);
    int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

class PosixReplacement final : public BufferedStream<ReplacementFile> {
 public:
  PosixReplacement(int fd, std::string folder, std::string dos_name, std::string temporary,
                   int slot)
      : BufferedStream(fd, FileMode::kBinary),
        folder_(std::move(folder)),
        dos_name_(std::move(dos_name)),
        temporary_(std::move(temporary)),
        slot_(slot) {}
  ~PosixReplacement() override { discard(); }

  bool commit() override {
    if (done_) return false;
    bool written = file_.is_open() && file_.sync();
    if (!file_.close() || !written) {
      discard();
      return false;
    }
    std::string name = find_host_name(folder_, dos_name_).value_or(dos_name_);
    if (rename(temporary_.c_str(), join_host_path(folder_, name).c_str()) != 0) {
      discard();
      return false;
    }
    unregister_temporary(slot_);
    done_ = true;
    // unlink() leaves a folder of the name alone.
    for (const std::string& other : host_spellings(folder_, dos_name_)) {
      if (other != name && unlink(join_host_path(folder_, other).c_str()) == 0) {
        note_host_entry_gone(folder_, other);
      }
    }
    return sync_folder(folder_);
  }

 private:
  void discard() {
    if (done_) return;
    file_.abandon();
    unlink(temporary_.c_str());
    unregister_temporary(slot_);
    done_ = true;
  }

  std::string folder_;
  std::string dos_name_;
  std::string temporary_;
  int slot_;
  bool done_ = false;  // committed or discarded
};

}  // namespace

DosDateTime dos_date_time(time_t time) {
  tm local = {};
  if (localtime_r(&time, &local) == nullptr || local.tm_year + 1900 < 1980) {
    return DosDateTime{0, (1 << 5) | 1};
  }
  if (local.tm_year + 1900 > 2107) {
    return DosDateTime{(23 << 11) | (59 << 5) | (58 / 2), (127 << 9) | (12 << 5) | 31};
  }
  DosDateTime result;
  result.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                      (local.tm_sec / 2));
  result.date = static_cast<uint16_t>(((local.tm_year + 1900 - 1980) << 9) |
                                      ((local.tm_mon + 1) << 5) | local.tm_mday);
  return result;
}

FileBuffer::FileBuffer(int fd, FileMode mode)
    : fd_(fd), text_(mode == FileMode::kText), buffer_(new char[kBufferSize]) {}

bool FileBuffer::read_line(std::string* line, size_t max_bytes) {
  line->clear();
  if (fd_ < 0 || max_bytes == 0) return false;
  if (writing_) {
    writing_ = false;
    if (!drain()) {
      read_failed_ = true;
      return false;
    }
  }
  while (line->size() < max_bytes) {
    if (start_ == end_) {
      ssize_t count = read_retrying(fd_, buffer_.get(), kBufferSize);
      start_ = end_ = 0;
      if (count < 0) {
        line->clear();
        read_failed_ = true;
        return false;
      }
      if (count == 0) break;
      end_ = static_cast<size_t>(count);
    }
    const char* from = buffer_.get() + start_;
    size_t take = std::min(end_ - start_, max_bytes - line->size());
    const void* line_feed = std::memchr(from, '\n', take);
    if (line_feed != nullptr) take = static_cast<size_t>(static_cast<const char*>(line_feed) - from) + 1;
    line->append(from, take);
    start_ += take;
    if (line_feed != nullptr) return true;
  }
  return !line->empty();
}

bool FileBuffer::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  if (!writing_) {
    if (!leave_reading()) return false;
    writing_ = true;
  }
  if (!text_) return append(bytes.data(), bytes.size());
  while (!bytes.empty()) {
    size_t line_feed = bytes.find('\n');
    if (line_feed == std::string_view::npos) return append(bytes.data(), bytes.size());
    if (!append(bytes.data(), line_feed) || !append("\r\n", 2)) return false;
    bytes.remove_prefix(line_feed + 1);
  }
  return true;
}

bool FileBuffer::append(const char* data, size_t size) {
  while (size > 0) {
    if (end_ == kBufferSize && !drain()) return false;
    size_t take = std::min(size, kBufferSize - end_);
    std::memcpy(buffer_.get() + end_, data, take);
    end_ += take;
    data += take;
    size -= take;
  }
  return true;
}

bool FileBuffer::drain() {
  size_t size = end_;
  end_ = 0;
  if (size == 0 || write_all(fd_, buffer_.get(), size)) return true;
  failed_ = true;
  return false;
}

bool FileBuffer::leave_reading() {
  size_t unread = end_ - start_;
  start_ = end_ = 0;
  return unread == 0 || lseek(fd_, -static_cast<off_t>(unread), SEEK_CUR) >= 0;
}

bool FileBuffer::rewind() {
  if (fd_ < 0) return false;
  bool drained = true;
  if (writing_) {
    writing_ = false;
    drained = drain();
  }
  start_ = end_ = 0;
  read_failed_ = false;
  return lseek(fd_, 0, SEEK_SET) == 0 && drained;
}

bool FileBuffer::flush() {
  if (fd_ < 0) return false;
  return (!writing_ || drain()) && !failed_;
}

DosDateTime FileBuffer::date_time() const {
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0) return dos_date_time(0);
  return dos_date_time(info.st_mtim.tv_sec);
}

bool FileBuffer::sync() { return flush() && fsync(fd_) == 0; }

bool FileBuffer::close() {
  if (fd_ < 0) return false;
  bool flushed = flush();
  bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return flushed && closed;
}

void FileBuffer::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode,
                                       FileMode file_mode) {
  int fd = -1;
  if (mode == OpenMode::kWrite) {
    fd = open_for_writing(entry);
  } else if (entry.exists) {
    int access = mode == OpenMode::kRead ? O_RDONLY : O_RDWR;
    fd = accept_regular(::open(entry.path().c_str(), access | kOpenFlags), mode);
  }
  if (fd < 0) return nullptr;
  return std::make_unique<BufferedStream<Stream>>(fd, file_mode);
}

std::unique_ptr<ReplacementFile> create_host_replacement(const std::string& folder,
                                                         const std::string& dos_name) {
  std::string temporary;
  int fd = create_temporary(folder, &temporary);
  if (fd < 0) return nullptr;
  int slot = register_temporary(temporary);
  if (slot < 0) {
    ::close(fd);
    unlink(temporary.c_str());
    return nullptr;
  }
  return std::make_unique<PosixReplacement>(fd, folder, dos_name, std::move(temporary), slot);
}

void remove_host_temporaries(const std::string& folder) {
  for (const std::string& name : list_host_folder(folder)) {
    if (!name.starts_with(kTemporaryPrefix) && !name.starts_with(kExtractorTemporaryPrefix)) {
      continue;
    }
    std::string path = join_host_path(folder, name);
    if (is_regular_host_file(path)) unlink(path.c_str());
  }
}

}  // namespace prtupg
