#include "member_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_names.h"
#include "platform/posix/atomic_file.h"

namespace pkxarc {
namespace {

constexpr char kTempPrefix[] = ".pkxarc-";

bool is_disk_full(int error_number) { return error_number == ENOSPC || error_number == EDQUOT; }

}  // namespace

Status MemberWriter::fail(const char* call, int error_number) {
  failed_call_ = call;
  error_number_ = error_number;
  return is_disk_full(error_number) ? Status::disk_full : Status::io_error;
}

Status MemberWriter::open() {
  abandon();
  std::string name;
  const int fd = prtupg::create_temporary_file(".", kTempPrefix, &name);
  if (fd < 0) {
    return fail("mkstemp", errno);
  }
  fd_ = fd;
  temp_name_ = name;
  return Status::ok;
}

Status MemberWriter::flush() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail("write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
  return Status::ok;
}

Status MemberWriter::commit(const std::string& name, const std::time_t* mtime) {
  if (fd_ < 0) {
    return fail("commit", EBADF);
  }
  Status status = flush();
  if (status == Status::ok && mtime != nullptr) {
    const timespec times[2] = {{*mtime, 0}, {*mtime, 0}};
    if (::futimens(fd_, times) != 0) {
      status = fail("futimens", errno);
    }
  }
  if (status == Status::ok && ::fsync(fd_) != 0) {
    status = fail("fsync", errno);
  }
  if (status == Status::ok) {
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0) {
      status = fail("close", errno);
    }
  }
  if (status == Status::ok && ::rename(temp_name_.c_str(), name.c_str()) != 0) {
    status = fail("rename", errno);
  }
  if (status != Status::ok) {
    abandon();
    return status;
  }
  temp_name_.clear();
  // The new name is made durable before another spelling of it goes: were
  // the removal to reach the disk first, a power cut could leave neither.
  if (!prtupg::sync_folder_entries(".")) {
    return fail("fsync", errno);
  }
  bool removed = false;
  status = remove_other_case(name, &removed);
  if (removed && !prtupg::sync_folder_entries(".") && status == Status::ok) {
    status = fail("fsync", errno);
  }
  return status;
}

Status MemberWriter::remove_other_case(const std::string& name, bool* removed) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) {
    return fail("opendir", errno);
  }
  std::vector<std::string> others;
  while (const dirent* entry = ::readdir(dir)) {
    if (name != entry->d_name && prtupg::dos_names_equal(name, entry->d_name)) {
      others.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& other : others) {
    struct stat info {};
    if (::lstat(other.c_str(), &info) != 0) {
      if (errno == ENOENT) {
        continue;
      }
      return fail("lstat", errno);
    }
    if (S_ISDIR(info.st_mode)) {
      return fail("unlink", EISDIR);
    }
    if (::unlink(other.c_str()) == 0) {
      *removed = true;
    } else if (errno != ENOENT) {
      return fail("unlink", errno);
    }
  }
  return Status::ok;
}

void MemberWriter::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_name_.empty()) {
    ::unlink(temp_name_.c_str());
    temp_name_.clear();
  }
  used_ = 0;
}

}  // namespace pkxarc
