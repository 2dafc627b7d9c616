// The archive read through the Windows file functions, its path taken as
// UTF-8 (see arguments.h).
#include <windows.h>

#include <cerrno>
#include <new>

#include "archive_file.h"
#include "win32_text.h"

namespace pkxarc {
namespace {

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

ArchiveFile::Error ArchiveFile::load(const char* path, std::uint64_t max_size) {
  data_.reset();
  size_ = 0;
  error_number_ = 0;
  const std::optional<std::wstring> wide = utf8_to_wide(path);
  if (!wide) {
    error_number_ = ENOENT;
    return Error::open;
  }
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error::not_regular;
  }
  const Handle file(CreateFileW(wide->c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    error_number_ = errno_of(GetLastError());
    return Error::open;
  }
  LARGE_INTEGER size_on_disk;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    return Error::not_regular;
  }
  if (!GetFileSizeEx(file.get(), &size_on_disk)) {
    error_number_ = errno_of(GetLastError());
    return Error::read;
  }
  const auto size = static_cast<std::uint64_t>(size_on_disk.QuadPart);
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
    DWORD n = 0;
    if (!ReadFile(file.get(), data.get() + done, static_cast<DWORD>(wanted - done), &n, nullptr)) {
      error_number_ = errno_of(GetLastError());
      return Error::read;
    }
    if (n == 0) {
      break;  // the file shrank meanwhile; what was read is all there is
    }
    done += n;
  }
  data_ = std::move(data);
  size_ = done;
  return Error::none;
}

}  // namespace pkxarc
