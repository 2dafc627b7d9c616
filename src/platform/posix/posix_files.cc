#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/posix/atomic_file.h"
#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_io.h"

namespace prtupg {

namespace {

constexpr std::string_view kExtractorTemporaryPrefix = ".pkxarc-";

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Checks that the descriptor (of the path) is a regular file (and writable
// for update), and makes it blocking; closes it and returns -1 otherwise,
// with the cause recorded.
int accept_regular(int fd, OpenMode mode, const std::string& path) {
  if (fd < 0) {
    fail("open", path);
    return -1;
  }
  struct stat info;
  int flags = fcntl(fd, F_GETFL);
  bool accepted = false;
  if (fstat(fd, &info) != 0 || flags < 0) {
    fail("open", path);
  } else if (!S_ISREG(info.st_mode)) {
    fail_because("open", path, "not a regular file");
  } else if (mode == OpenMode::kReadUpdate && (info.st_mode & 0222) == 0) {
    fail_because("open", path, "read-only file");
  } else if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    fail("open", path);
  } else {
    accepted = true;
  }
  if (!accepted) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_for_writing(const HostEntry& entry, HostListings& listings) {
  std::string path = entry.path();
  switch (entry.kind) {
    case HostKind::kNone:
      break;
    case HostKind::kRegular: {
      int fd = accept_regular(::open(path.c_str(), O_WRONLY | kOpenFlags), OpenMode::kWrite, path);
      if (fd >= 0 && ftruncate(fd, 0) != 0) {
        fail("truncate", path);
        ::close(fd);
        return -1;
      }
      return fd;
    }
    case HostKind::kLink:
      if (unlink(path.c_str()) != 0) {
        fail("remove", path);
        return -1;
      }
      listings.removed(entry.folder, entry.name);
      break;
    case HostKind::kFolder:
    case HostKind::kOther:
      fail_because("open", path, "not a regular file");
      return -1;
  }
  int fd = accept_regular(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666),
                          OpenMode::kWrite, path);
  if (fd >= 0) listings.added(entry.folder, entry.name, HostKind::kRegular);
  return fd;
}

// Creates a new file named prefix + six random characters in the folder
// (mkstemp); returns its descriptor, or -1. A failure is told of the file
// it stands in for, `target`: the temporary name means nothing to a user.
int create_temporary(const std::string& folder, const std::string& target, std::string* path) {
  int fd = create_temporary_file(folder, kTemporaryPrefix, path);
  if (fd < 0) fail("create", target);
  return fd;
}

// Gives the temporary file the permission bits of the first of the files
// that is a regular file (and its owner, when the process may give files
// away), or those of a new file. A read-only driver stays read-only after
// its upgrade.
bool take_mode_of(int fd, std::initializer_list<const std::string*> models,
                  const std::string& temporary) {
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  struct stat info;
  const std::string* model = nullptr;
  for (const std::string* candidate : models) {
    if (!candidate->empty() && lstat(candidate->c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      model = candidate;
      break;
    }
  }
  if (model == nullptr) return fchmod(fd, new_file_mode()) == 0 || fail("chmod", temporary);
  if (user == 0 && (info.st_uid != user || info.st_gid != group)) {
    // Best effort: a file system without owners keeps the process's own.
    if (fchown(fd, info.st_uid, info.st_gid) != 0 && errno != EPERM)
      return fail("chown", temporary);
  }
  return fchmod(fd, info.st_mode & 07777) == 0 || fail("chmod", temporary);
}

class PosixReplacement final : public BufferedStream<ReplacementFile> {
 public:
  PosixReplacement(int fd, GroupCommit& batch, HostListings& listings, std::string folder,
                   std::string dos_name, std::string permissions_of, std::string temporary,
                   int slot)
      : FileStream(fd, FileMode::kBinary, join_host_path(folder, dos_name)),
        batch_(batch),
        listings_(listings),
        folder_(std::move(folder)),
        dos_name_(std::move(dos_name)),
        permissions_of_(std::move(permissions_of)),
        temporary_(std::move(temporary)),
        slot_(slot) {}
  ~PosixReplacement() override { discard(); }

  bool write(std::string_view bytes) override {
    bytes_ += bytes.size();
    return file_.write(bytes);
  }

  // Completes the file and hands it to the batch, which gives it its name
  // (at once without group commit: the file is synced here then).
  bool commit() override { return finish(batch_.grouping()); }
  bool commit_now() override { return finish(false); }

 private:
  bool finish(bool join_batch) {
    if (done_) return false;
    std::string target =
        join_host_path(folder_, listings_.find(folder_, dos_name_).value_or(dos_name_));
    bool written = file_.is_open() && file_.flush() &&
                   take_mode_of(file_.descriptor(), {&permissions_of_, &target}, target) &&
                   (join_batch || file_.sync());
    if (!file_.close() || !written) {
      discard();
      return false;
    }
    done_ = true;
    PendingFile file{folder_, dos_name_, temporary_, slot_, bytes_, !join_batch};
    return join_batch ? batch_.add(std::move(file)) : batch_.name_now(file);
  }

  void discard() {
    if (done_) return;
    file_.abandon();
    unlink(temporary_.c_str());
    unregister_temporary(slot_);
    done_ = true;
  }

  GroupCommit& batch_;
  HostListings& listings_;
  std::string folder_;
  std::string dos_name_;
  std::string permissions_of_;  // host path of the file whose permissions it takes, or ""
  std::string temporary_;
  int slot_;
  size_t bytes_ = 0;
  bool done_ = false;  // handed to the batch, or discarded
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
  result.time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  result.date = static_cast<uint16_t>(((local.tm_year + 1900 - 1980) << 9) |
                                      ((local.tm_mon + 1) << 5) | local.tm_mday);
  return result;
}

FileBuffer::FileBuffer(int fd, FileMode mode, std::string path)
    : fd_(fd), buffer_(mode), path_(std::move(path)) {}

bool FileBuffer::read_line(std::string* line, size_t max_bytes) {
  if (fd_ < 0) {
    line->clear();
    return false;
  }
  return buffer_.read_line(*this, line, max_bytes);
}

bool FileBuffer::write(std::string_view bytes) { return fd_ >= 0 && buffer_.write(*this, bytes); }

bool FileBuffer::rewind() { return fd_ >= 0 && buffer_.rewind(*this); }

bool FileBuffer::flush() { return fd_ >= 0 && buffer_.flush(*this); }

std::ptrdiff_t FileBuffer::read_some(char* data, size_t size) {
  ssize_t count = read_retrying(fd_, data, size);
  if (count < 0) fail("read", path_);
  return count;
}

bool FileBuffer::write_all(const char* data, size_t size) {
  return prtupg::write_all(fd_, data, size) || fail("write", path_);
}

bool FileBuffer::step_back(size_t count) {
  return lseek(fd_, -static_cast<off_t>(count), SEEK_CUR) >= 0 || fail("seek", path_);
}

bool FileBuffer::seek_start() { return lseek(fd_, 0, SEEK_SET) == 0 || fail("seek", path_); }

DosDateTime FileBuffer::date_time() const {
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0) return dos_date_time(0);
  return dos_date_time(info.st_mtim.tv_sec);
}

bool FileBuffer::sync() { return flush() && (fsync(fd_) == 0 || fail("fsync", path_)); }

bool FileBuffer::close() {
  if (fd_ < 0) return false;
  bool flushed = flush();
  bool closed = ::close(fd_) == 0 || fail("close", path_);
  fd_ = -1;
  return flushed && closed;
}

void FileBuffer::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode,
                                       HostListings& listings) {
  int fd = -1;
  if (mode == OpenMode::kWrite) {
    fd = open_for_writing(entry, listings);
  } else if (entry.exists()) {
    int access = mode == OpenMode::kRead ? O_RDONLY : O_RDWR;
    fd = accept_regular(open_for_reading(entry.path().c_str(), access | kOpenFlags), mode,
                        entry.path());
  } else {
    errno = ENOENT;
    fail("open", entry.path());
  }
  if (fd < 0) return nullptr;
  return std::make_unique<BufferedStream<Stream>>(fd, file_mode, entry.path());
}

bool host_file_writable(const HostEntry& entry) {
  std::string path = entry.path();
  struct stat info;
  if (!entry.exists()) {
    errno = ENOENT;
    return fail("open", path);
  }
  // lstat, as the open follows no link.
  if (lstat(path.c_str(), &info) != 0) return fail("open", path);
  if (!S_ISREG(info.st_mode)) return fail_because("open", path, "not a regular file");
  if ((info.st_mode & 0222) == 0) return fail_because("open", path, "read-only file");
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return fail("open", path);
  return true;
}

bool host_folder_writable(const std::string& folder) {
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return fail("write", folder);
  }
  return true;
}

std::unique_ptr<ReplacementFile> create_host_replacement(GroupCommit& batch, TemporaryPool* pool,
                                                         HostListings& listings,
                                                         const std::string& folder,
                                                         const std::string& dos_name,
                                                         const std::string& permissions_of) {
  ReadyTemporary ready;
  if (pool != nullptr && pool->take(folder, &ready)) {
    return std::make_unique<PosixReplacement>(ready.fd, batch, listings, folder, dos_name,
                                              permissions_of, std::move(ready.path), ready.slot);
  }
  std::string temporary;
  std::string target = join_host_path(folder, dos_name);
  int fd = create_temporary(folder, target, &temporary);
  if (fd < 0) return nullptr;
  int slot = register_temporary(temporary);
  if (slot < 0) {
    fail_because("create", target, "too many files being written at once");
    ::close(fd);
    unlink(temporary.c_str());
    return nullptr;
  }
  return std::make_unique<PosixReplacement>(fd, batch, listings, folder, dos_name, permissions_of,
                                            std::move(temporary), slot);
}

bool sync_host_folder(const std::string& folder) {
  return sync_folder_entries(folder) || fail("fsync", folder);
}

bool rename_without_replacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return fail("rename", from);
  if (link(from.c_str(), to.c_str()) != 0) return fail("rename", from);
  unlink(from.c_str());
  return true;
}

std::vector<std::string> host_temporaries(HostListings& listings, const std::string& folder) {
  std::vector<std::string> left;
  listings.for_each(folder, [&left](const std::string& name, HostKind kind) {
    if (kind == HostKind::kRegular &&
        (name.starts_with(kTemporaryPrefix) || name.starts_with(kExtractorTemporaryPrefix))) {
      left.push_back(name);
    }
  });
  return left;
}

void remove_host_temporaries(HostListings& listings, const std::string& folder) {
  for (const std::string& name : host_temporaries(listings, folder)) {
    if (unlink(join_host_path(folder, name).c_str()) == 0) listings.removed(folder, name);
  }
}

}  // namespace prtupg
