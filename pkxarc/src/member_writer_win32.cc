// The member writer of the Windows build. The temporary file is a Windows
// file handle kept as a C runtime descriptor (fd_); commit() writes it to
// the disk with FlushFileBuffers and puts it in place with MoveFileExW,
// which replaces a file of the name whatever its case, as Windows compares
// names, and writes the move through to the disk.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "member_writer.h"
#include "platform/win32/atomic_file.h"
#include "win32_text.h"

namespace pkxarc {
namespace {

constexpr wchar_t kTempPrefix[] = L".pkxarc-";
// Seconds from 1601-01-01 (file times) to 1970-01-01.
constexpr long long kUnixEpochSeconds = 11644473600LL;

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

FILETIME file_time(std::time_t time) {
  ULARGE_INTEGER ticks;
  ticks.QuadPart =
      static_cast<ULONGLONG>(static_cast<long long>(time) + kUnixEpochSeconds) * 10000000ULL;
  FILETIME result;
  result.dwLowDateTime = ticks.LowPart;
  result.dwHighDateTime = ticks.HighPart;
  return result;
}

}  // namespace

Status MemberWriter::fail(const char* call, int error_number) {
  failed_call_ = call;
  error_number_ = error_number;
  return error_number == ENOSPC ? Status::disk_full : Status::io_error;
}

Status MemberWriter::open() {
  abandon();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring wide = prtupg::temporary_file_name(kTempPrefix);
    const std::string name(wide.begin(), wide.end());
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (prtupg::name_taken(error)) {
        continue;
      }
      return fail("CreateFileW", errno_of(error));
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      DeleteFileW(wide.c_str());
      return fail("_open_osfhandle", EMFILE);
    }
    fd_ = fd;
    temp_name_ = name;
    return Status::ok;
  }
  return fail("CreateFileW", EEXIST);
}

Status MemberWriter::flush() {
  std::size_t done = 0;
  while (done < used_) {
    DWORD n = 0;
    if (!WriteFile(handle_of(fd_), buffer_.data() + done, static_cast<DWORD>(used_ - done), &n,
                   nullptr) ||
        n == 0) {
      return fail("WriteFile", errno_of(GetLastError()));
    }
    done += n;
  }
  used_ = 0;
  return Status::ok;
}

Status MemberWriter::commit(const std::string& name, const std::time_t* mtime) {
  if (fd_ < 0) {
    return fail("commit", EBADF);
  }
  const std::optional<std::wstring> target = cp437_to_wide(name);
  Status status = target ? flush() : fail("commit", EINVAL);
  if (status == Status::ok && mtime != nullptr) {
    const FILETIME time = file_time(*mtime);
    if (!SetFileTime(handle_of(fd_), nullptr, &time, &time)) {
      status = fail("SetFileTime", errno_of(GetLastError()));
    }
  }
  if (status == Status::ok && !FlushFileBuffers(handle_of(fd_))) {
    status = fail("FlushFileBuffers", errno_of(GetLastError()));
  }
  if (status == Status::ok) {
    const int result = _close(fd_);
    fd_ = -1;
    if (result != 0) {
      status = fail("close", errno);
    }
  }
  if (status == Status::ok) {
    const std::wstring temporary(temp_name_.begin(), temp_name_.end());
    if (!prtupg::move_file_over(temporary, *target, kTempPrefix)) {
      status = fail("MoveFileExW", errno_of(GetLastError()));
    }
  }
  if (status != Status::ok) {
    abandon();
    return status;
  }
  temp_name_.clear();
  return Status::ok;
}

void MemberWriter::abandon() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
  if (!temp_name_.empty()) {
    const std::wstring temporary(temp_name_.begin(), temp_name_.end());
    DeleteFileW(temporary.c_str());
    temp_name_.clear();
  }
  used_ = 0;
}

}  // namespace pkxarc
