/*
 * Puts a finished file in place of another by trying ever stronger steps: a replacing move, the
 * same with the target's read-only attribute off, then a detour that renames an open target aside.
 * Failures travel through GetLastError, so an error is saved before any clean-up call that could
 * overwrite it and set again before returning false.
 */
#include "platform/win32/atomic_file.h"

#include <chrono>
#include <cstdint>

namespace prtupg {

namespace {

constexpr DWORD kNotRegular =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;

bool move_through(const std::wstring& from, const std::wstring& to, DWORD flags) {
  return MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

// The open target moved aside, the file put in its place, the old one
// deleted (see move_file_over).
bool move_over_open_target(const std::wstring& from, const std::wstring& to,
                           std::wstring_view aside_prefix) {
  // Keeps the last backslash: C:\Q\X.MFG gives C:\Q\. Without a backslash, npos + 1 wraps to 0 and
  // the folder is empty.
  std::wstring folder = to.substr(0, to.find_last_of(L'\\') + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring aside = folder + temporary_file_name(aside_prefix);
    // Without the replacing flag, a file that already has the chosen name is kept and another name
    // is tried.
    if (!move_through(to, aside, 0)) {
      if (name_taken(GetLastError())) continue;
      return false;
    }
    if (!move_through(from, to, 0)) {
      DWORD error = GetLastError();
      // Puts the old file back under its name, since the new one did not get there.
      move_through(aside, to, 0);
      SetLastError(error);
      return false;
    }
    // DeleteFileW refuses a read-only file.
    SetFileAttributesW(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(aside.c_str());
    return true;
  }
  return false;
}

}  // namespace

std::wstring temporary_file_name(std::wstring_view prefix) {
  static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t state = 0;
  // Once the state is not 0 the shifts never bring it back to 0, so it is not seeded again.
  if (state == 0) {
    state = static_cast<uint64_t>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15u ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::wstring name(prefix);
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The - 1 leaves out the closing NUL: of 37 elements 36 are used, 25 being Z and 26 the digit
    // 0.
    name += kLetters[state % (sizeof kLetters / sizeof kLetters[0] - 1)];
  }
  return name;
}

bool name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool despite_read_only(const std::wstring& target, const std::function<bool()>& step) {
  if (step()) return true;
  DWORD error = GetLastError();
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
    if (step()) return true;
    error = GetLastError();
    SetFileAttributesW(target.c_str(), attributes);
  }
  SetLastError(error);
  return false;
}

bool move_file_over(const std::wstring& from, const std::wstring& to,
                    std::wstring_view aside_prefix) {
  if (despite_read_only(to, [&] { return move_through(from, to, MOVEFILE_REPLACE_EXISTING); })) {
    return true;
  }
  DWORD error = GetLastError();
  DWORD attributes = GetFileAttributesW(to.c_str());
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotRegular) == 0 &&
      move_over_open_target(from, to, aside_prefix)) {
    return true;
  }
  // Reports why the plain move failed, not the detour.
  SetLastError(error);
  return false;
}

}  // namespace prtupg
