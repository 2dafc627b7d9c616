/*
 * Reads disk images at given offsets, writes streams out to temporary files, answers path
 * questions for the drive setup and loads short texts. open_image and read_host_text both open
 * through open_plain_file, which makes the UTF-8 path absolute and refuses what is no disk file.
 * Failures come back as an empty result with the cause in a string. system_reason has to run
 * straight after the failing call, since a later system call may replace the error code.
 */
#include "platform/win32/win32_images.h"

#include <windows.h>

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The system's words for the latest error.
std::string system_reason() {
  // The code is taken before FormatMessageW, which may set another.
  DWORD code = GetLastError();
  wchar_t* text = nullptr;
  DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When no message is found, text stays null, which LocalFree accepts, and the number stands in
  // for the words.
  std::wstring words = size > 0 ? std::wstring(text, size) : L"error " + std::to_wstring(code);
  LocalFree(text);
  // System messages end in a full stop and a line break; without them the words fit inside a
  // longer message.
  while (!words.empty() &&
         (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.')) {
    words.pop_back();
  }
  return utf8(words);
}

std::wstring full_path(const std::string& path) {
  std::wstring wide = wide_from_utf8(path);
  // A path with no absolute form, such as an empty one, is passed on as given, so that the
  // caller's own system call meets the failure.
  return full_host_path(wide).value_or(wide);
}

// Opens a plain file on a disk for reading; an invalid handle, with the
// cause in *error, otherwise.
UniqueHandle open_plain_file(const std::string& path, std::string* error) {
  UniqueHandle file(CreateFileW(extended_path(full_path(path)).c_str(), GENERIC_READ, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  // CreateFileW also opens devices and pipes, so a valid handle alone does not prove a plain file.
  if (!file.valid()) {
    *error = system_reason();
  } else if (GetFileType(file.get()) != FILE_TYPE_DISK ||
             !GetFileInformationByHandle(file.get(), &info) ||
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = "not a regular file";
    // Closing the handle here lets callers tell success by valid() alone.
    file.reset();
  }
  return file;
}

class Win32ImageSource final : public ImageSource {
 public:
  Win32ImageSource(UniqueHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}
  uint64_t size() const override { return size_; }
  // Fills the whole buffer or fails, in which case part of it may already be written. Each read
  // carries its own offset, so calls do not depend on an earlier file position.
  bool read_at(uint64_t offset, char* data, size_t size, std::string* reason) override {
    while (size > 0) {
      OVERLAPPED at{};
      // The 64-bit offset goes in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
      at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      // ReadFile takes a 32-bit count, so large reads are split: 0x18000000 bytes are asked for as
      // 0x10000000 and then 0x08000000.
      DWORD wanted = static_cast<DWORD>(size < 0x10000000u ? size : 0x10000000u);
      DWORD got = 0;
      if (!ReadFile(file_.get(), data, wanted, &got, &at) || got == 0) {
        *reason = got == 0 && GetLastError() == ERROR_HANDLE_EOF ? "the file ends early"
                                                                 : system_reason();
        return false;
      }
      data += got;
      size -= got;
      offset += got;
    }
    return true;
  }

 private:
  UniqueHandle file_;
  uint64_t size_;
};

// A copy in a folder of its own, removed with it.
class TemporaryCopy final : public HostCopy {
 public:
  TemporaryCopy(std::wstring folder, std::wstring file, std::string argument)
      : folder_(std::move(folder)), file_(std::move(file)), argument_(std::move(argument)) {}
  // The file goes first, because RemoveDirectoryW removes only an empty folder.
  ~TemporaryCopy() override {
    DeleteFileW(extended_path(file_).c_str());
    RemoveDirectoryW(extended_path(folder_).c_str());
  }
  ChildArgument argument() const override { return {argument_, false}; }

 private:
  std::wstring folder_;
  std::wstring file_;
  std::string argument_;
};

// The path as the extractor's argument, which the platform gives it as
// code page 437 text: the path itself, else its short form.
std::optional<std::string> argument_of(const std::wstring& path) {
  if (std::optional<std::string> text = wide_to_cp437(path)) return text;
  std::wstring short_path(MAX_PATH, L'\0');
  // The short form may be free of the characters that code page 437 lacks. A result of MAX_PATH or
  // more is the size needed, not a path.
  DWORD size = GetShortPathNameW(path.c_str(), short_path.data(), MAX_PATH);
  if (size == 0 || size >= MAX_PATH) return std::nullopt;
  short_path.resize(size);
  return wide_to_cp437(short_path);
}

}  // namespace

std::wstring wide_from_utf8(std::string_view text) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::shared_ptr<ImageSource> Win32ImageHost::open_image(const std::string& host_path,
                                                        std::string* error) {
  UniqueHandle file = open_plain_file(host_path, error);
  LARGE_INTEGER size;
  if (!file.valid()) return nullptr;
  if (!GetFileSizeEx(file.get(), &size)) {
    *error = system_reason();
    return nullptr;
  }
  return std::make_shared<Win32ImageSource>(std::move(file), static_cast<uint64_t>(size.QuadPart));
}

std::unique_ptr<HostCopy> Win32ImageHost::copy_out(std::string_view name, Stream& source,
                                                   std::string* error) {
  // Numbers the folders across calls, so that copies made by one process get different names.
  static int made = 0;
  wchar_t temporary[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) {
    *error = "no temporary directory: " + system_reason();
    return nullptr;
  }
  std::wstring folder;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = join_host_path(
        std::wstring(temporary, length),
        L"prtupg-image-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made));
    if (CreateDirectoryW(extended_path(candidate).c_str(), nullptr)) {
      folder = candidate;
      break;
    }
    // Only a name already taken, perhaps left by an earlier process with the same ID, is worth
    // another number; other errors end the search.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (folder.empty()) {
    *error = "no private folder in the temporary directory: " + system_reason();
    return nullptr;
  }
  std::wstring path = join_host_path(folder, cp437_to_wide(name));
  // Made before the file, so that each failure return below also removes the folder. It is
  // declared before the handle and thus destroyed after it: the file is opened without sharing and
  // could not be deleted while still open.
  auto copy = std::make_unique<TemporaryCopy>(folder, path, argument_of(path).value_or(""));
  UniqueHandle file(CreateFileW(extended_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    *error = "create " + utf8(path) + ": " + system_reason();
    return nullptr;
  }
  std::string chunk;
  while (source.read_line(&chunk, 64 * 1024)) {
    DWORD done = 0;
    if (!WriteFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &done, nullptr) ||
        done != chunk.size()) {
      *error = "write " + utf8(path) + ": " + system_reason();
      return nullptr;
    }
  }
  // Closing explicitly shows a failed close, which the destructor would drop. The loop above ends
  // alike at the end of the source and on a read error, so read_failed tells them apart.
  if (!file.reset() || source.read_failed()) {
    *error = "write " + utf8(path) + ": the copy is not complete";
    return nullptr;
  }
  // An empty argument marks a path that argument_of could not express, either in full or in short
  // form.
  if (copy->argument().text.empty()) {
    *error = utf8(path) + ": a path that cannot be given to the extractor";
    return nullptr;
  }
  return copy;
}

HostPaths win32_host_paths() {
  HostPaths host;
  // Unlike is_host_folder and is_regular_host_file, these two tests do not look at the reparse
  // attribute, so links are not ruled out.
  host.is_folder = [](const std::string& path) {
    DWORD attributes = host_attributes(full_path(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  host.is_file = [](const std::string& path) {
    DWORD attributes = host_attributes(full_path(path));
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  };
  host.absolute = [](const std::string& path) { return utf8(full_path(path)); };
  host.list_separator = ';';
  return host;
}

std::optional<std::string> read_host_text(const std::string& path, size_t most,
                                          std::string* error) {
  UniqueHandle file = open_plain_file(path, error);
  if (!file.valid()) return std::nullopt;
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
    // Checked after each piece, so a file of exactly `most` bytes passes and at most one buffer
    // beyond the limit is held.
    if (text.size() > most) {
      *error = "larger than " + std::to_string(most) + " bytes";
      return std::nullopt;
    }
  }
  return text;
}

}  // namespace prtupg
