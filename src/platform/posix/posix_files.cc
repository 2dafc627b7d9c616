#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/dos_date_time.h"
#include "platform/host_replacement.h"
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
// with the cause recorded. The file's permissions and owner go into *info.
int accept_regular(int fd, OpenMode mode, const std::string& path, struct stat* info) {
  if (fd < 0) {
    fail("open", path);
    return -1;
  }
  bool accepted = false;
  if (fstat(fd, info) != 0) {
    fail("open", path);
  } else if (!S_ISREG(info->st_mode)) {
    fail_because("open", path, "not a regular file");
  } else if (mode == OpenMode::kReadUpdate && (info->st_mode & 0222) == 0) {
    fail_because("open", path, "read-only file");
  } else {
#ifdef __linux__
    // O_NONBLOCK has no effect on a regular file here: it stays.
    accepted = true;
#else
    int flags = fcntl(fd, F_GETFL);
    accepted = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (!accepted) fail("open", path);
#endif
  }
  if (!accepted) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int accept_regular(int fd, OpenMode mode, const std::string& path) {
  struct stat info;
  return accept_regular(fd, mode, path, &info);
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

// Gives the temporary file, whose permission bits are `mode`, the
// permission bits of the first of the files that is a regular file (and
// its owner, when the process may give files away), or those of a new
// file. A read-only driver stays read-only after its upgrade. A file the
// run has opened and not changed since is known from the listings.
bool take_mode_of(int fd, mode_t mode, std::initializer_list<const std::string*> models,
                  const std::string& temporary, const HostListings& listings) {
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  std::optional<HostListings::FileStatus> model;
  for (const std::string* candidate : models) {
    if (candidate->empty()) continue;
    model = listings.status_of(*candidate);
    struct stat info;
    if (!model && lstat(candidate->c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      model = HostListings::FileStatus{info.st_mode, info.st_uid, info.st_gid};
    }
    if (model) break;
  }
  mode_t wanted = model ? model->mode & 07777 : new_file_mode();
  if (model && user == 0 && (model->owner != user || model->group != group)) {
    // Best effort: a file system without owners keeps the process's own.
    if (fchown(fd, model->owner, model->group) != 0 && errno != EPERM)
      return fail("chown", temporary);
    // A change of owner may take away the set-ID bits: they are given again.
    mode = static_cast<mode_t>(-1);
  }
  if (wanted == mode) return true;
  return fchmod(fd, wanted) == 0 || fail("chmod", temporary);
}

class PosixReplacement final : public HostReplacement<FileBuffer> {
 public:
  PosixReplacement(int fd, GroupCommit& batch, HostListings& listings, std::string folder,
                   std::string dos_name, std::string permissions_of, std::string temporary,
                   int slot, mode_t mode, TemporaryPool* pool)
      : HostReplacement(batch, folder, dos_name, std::move(temporary), slot, fd, FileMode::kBinary,
                        join_host_path(folder, dos_name)),
        listings_(listings),
        permissions_of_(std::move(permissions_of)),
        mode_(mode),
        pool_(pool) {}
  ~PosixReplacement() override { discard(); }

  // Closing without a commit writes the file out and gives it up (a trial
  // write). With a pool, the file goes back to it emptied and still open,
  // which spares its removal and another file's creation.
  bool close() override {
    if (done_ || pool_ == nullptr) return !done_ && file_.close();
    if (!file_.flush()) return false;
    int fd = file_.descriptor();
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return file_.close();
    file_.release();
    pool_->give_back(folder_, ReadyTemporary{fd, temporary_, slot_, mode_});
    done_ = true;
    return true;
  }

 private:
  // The file takes its permissions, and without a batch is synced.
  bool make_ready(bool join_batch, bool*) override {
    std::string target =
        join_host_path(folder_, listings_.find(folder_, dos_name_).value_or(dos_name_));
    bool written =
        file_.is_open() && file_.flush() &&
        take_mode_of(file_.descriptor(), mode_, {&permissions_of_, &target}, target, listings_) &&
        (join_batch || file_.sync());
    bool closed = file_.close();
    return closed && written;
  }

  void remove_temporary() override {
    unlink(temporary_.c_str());
    unregister_temporary(slot_);
  }

  HostListings& listings_;
  std::string permissions_of_;  // host path of the file whose permissions it takes, or ""
  mode_t mode_;                 // the temporary file's permission bits as it was made
  TemporaryPool* pool_;         // where a file closed without a commit goes, or null
};

}  // namespace

DosDateTime dos_date_time(time_t time) {
  tm local = {};
  if (localtime_r(&time, &local) == nullptr) return kEarliestDosTime;
  return dos_date_time(LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec});
}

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

bool FileBuffer::sync_file() { return fsync(fd_) == 0; }

bool FileBuffer::close_file() {
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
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
    struct stat info;
    fd = accept_regular(open_for_reading(entry.path().c_str(), access | kOpenFlags), mode,
                        entry.path(), &info);
    if (fd >= 0) listings.opened(entry.path(), {info.st_mode, info.st_uid, info.st_gid});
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
                                              permissions_of, std::move(ready.path), ready.slot,
                                              ready.mode, pool);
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
                                            std::move(temporary), slot, new_file_mode(), pool);
}

bool sync_host_folder(const std::string& folder) {
  return sync_folder_entries(folder) || fail("fsync", folder);
}

bool move_over(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 || fail("rename", from);
}

bool delete_host_file(const std::string& path) {
  return unlink(path.c_str()) == 0 || fail("remove", path);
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
