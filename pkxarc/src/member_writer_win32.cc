// The member writer of the Windows build. The temporary file is a Windows
// file handle kept as a C runtime descriptor (fd_); commit() writes it to
// the disk with FlushFileBuffers and puts it in place with MoveFileExW,
// which replaces a file of the name whatever its case, as Windows compares
// names, and writes the move through to the disk.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <chrono>

#include "member_writer.h"
#include "win32_text.h"

namespace pkxarc {
namespace {

constexpr char kTempPrefix[] = ".pkxarc-";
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

// ".pkxarc-" and six random letters and digits: never a valid DOS name.
std::string temporary_name() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t state = 0;
  if (state == 0) {
    state = static_cast<std::uint64_t>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15u ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::string name = kTempPrefix;
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    name += kLetters[state % (sizeof kLetters - 1)];
  }
  return name;
}

bool name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool move_file(const std::wstring& from, const std::wstring& to, DWORD flags) {
  return MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

// True when a file (not a folder) of the target's name is stored in
// another spelling: moved over, it would keep that spelling where the file
// system keeps it (Wine does on a POSIX file system), and the member's name
// is to be in capitals.
bool spelled_otherwise(const std::wstring& to) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(to.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  FindClose(search);
  const std::size_t split = to.find_last_of(L"\\/");
  const std::wstring name = split == std::wstring::npos ? to : to.substr(split + 1);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name != found.cFileName;
}

// Puts the temporary file in place of the target. Windows refuses two
// cases that POSIX allows: a read-only target (its attribute is taken off
// for the move, the new file being an ordinary one as on POSIX, and put
// back if the move fails), and a target that is open (prtupg holds
// PRINTER.MFG open while the archive is unpacked): an open file whose
// holders share deletion may be renamed, so it is moved aside under a
// temporary name, the new file put in its place and the old one deleted,
// which the system completes once it is closed. A target spelled otherwise
// than the member is moved aside the same way, so that the name takes the
// member's spelling. A process ended between those two moves leaves the
// name missing, never a partial file.
bool move_over(const std::wstring& from, const std::wstring& to) {
  const bool respell = spelled_otherwise(to);
  if (!respell && move_file(from, to, MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  DWORD error = respell ? ERROR_SUCCESS : GetLastError();
  const DWORD attributes = GetFileAttributesW(to.c_str());
  if (!respell && error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
    return false;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    SetLastError(error);
    return false;
  }
  const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only) {
    SetFileAttributesW(to.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    if (!respell && move_file(from, to, MOVEFILE_REPLACE_EXISTING)) {
      return true;
    }
    if (!respell) {
      error = GetLastError();
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporary_name();
    const std::wstring aside(name.begin(), name.end());
    if (!move_file(to, aside, 0)) {
      if (name_taken(GetLastError())) {
        continue;
      }
      error = GetLastError();
      break;
    }
    if (move_file(from, to, 0)) {
      DeleteFileW(aside.c_str());
      return true;
    }
    error = GetLastError();
    move_file(aside, to, 0);
    break;
  }
  if (read_only) {
    SetFileAttributesW(to.c_str(), attributes);
  }
  SetLastError(error);
  return false;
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
    const std::string name = temporary_name();
    const std::wstring wide(name.begin(), name.end());
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (name_taken(error)) {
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
    if (!move_over(temporary, *target)) {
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
