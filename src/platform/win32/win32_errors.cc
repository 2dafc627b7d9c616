/*
 * Records failed Windows calls with the system's words for them, and converts text between UTF-16
 * and UTF-8. fail() reads GetLastError(), so it must follow the failed call before anything else
 * can change that value; fail_missing() sets the value itself.
 */
#include "platform/win32/win32_errors.h"

#include <windows.h>

#include <algorithm>

namespace prtupg {

namespace {

// The system's words for the error, without the line end it adds.
std::string describe_error(DWORD number) {
  wchar_t* text = nullptr;
  DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, number, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = size > 0 && text != nullptr ? std::wstring(text, size) : L"";
  // FormatMessageW allocated the block, which is freed once its text is copied.
  if (text != nullptr) LocalFree(text);
  // "Access is denied." with its line end becomes "Access is denied", ready to stand inside a
  // longer message.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L'.' || words.back() == L' ')) {
    words.pop_back();
  }
  if (words.empty()) return "error " + std::to_string(number);
  return utf8(words);
}

}  // namespace

std::string utf8(std::wstring_view text) {
  if (text.empty()) return "";
  // The first call only counts the bytes. The length is passed, so no terminating null is counted;
  // a failure gives 0 and thus an empty string.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::wstring from_utf8(std::string_view bytes) {
  if (bytes.empty()) return L"";
  int size =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
  return text;
}

const std::string_view kUnfollowedLink = "a link, which is not followed";

std::string host_utf8(const HostPath& path) { return utf8(path); }

bool fail(std::string_view operation, const std::wstring& host_path) {
  DWORD number = GetLastError();
  record_failure(operation, host_path, static_cast<int>(number), describe_error(number));
  // Recording may itself change the last error, so it is put back for callers that look at it
  // after fail().
  SetLastError(number);
  return false;
}

bool fail_missing(std::string_view operation, const std::wstring& host_path, bool folder) {
  SetLastError(folder ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
  return fail(operation, host_path);
}

}  // namespace prtupg
