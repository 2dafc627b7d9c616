#include "platform/win32/win32_host.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/win32/win32_handle.h"

namespace prtupg {

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

// The plain form of a path the system gave in the "\\?\" form.
std::wstring plain_path(std::wstring path) {
  if (path.starts_with(kExtendedUncPrefix)) return L"\\\\" + path.substr(kExtendedUncPrefix.size());
  if (path.starts_with(kExtendedPrefix)) return path.substr(kExtendedPrefix.size());
  return path;
}

}  // namespace

std::wstring join_host_path(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
  path += name;
  return path;
}

std::wstring extended_path(const std::wstring& path) {
  if (path.starts_with(kExtendedPrefix)) return path;
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
    return std::wstring(kExtendedPrefix) + path;
  }
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') {
    return std::wstring(kExtendedUncPrefix) + path.substr(2);
  }
  return path;
}

DWORD host_attributes(const std::wstring& path) {
  return GetFileAttributesW(extended_path(path).c_str());
}

bool is_regular_host_file(const std::wstring& path) {
  DWORD attributes = host_attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool is_host_folder(const std::wstring& path) {
  DWORD attributes = host_attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::vector<HostListing> list_host_folder(const std::wstring& folder) {
  std::vector<HostListing> entries;
  WIN32_FIND_DATAW data;
  HANDLE search =
      FindFirstFileExW(extended_path(join_host_path(folder, L"*")).c_str(), FindExInfoBasic, &data,
                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..")
      entries.push_back({std::wstring(name), data.dwFileAttributes});
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return entries;
}

std::optional<std::wstring> full_host_path(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return std::nullopt;
  full.resize(size);
  return full;
}

std::optional<std::wstring> final_host_path(const std::wstring& path) {
  std::optional<std::wstring> full = full_host_path(path);
  if (!full) return std::nullopt;
  UniqueHandle entry(CreateFileW(extended_path(*full).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (entry.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD size = GetFinalPathNameByHandleW(entry.get(), nullptr, 0, VOLUME_NAME_DOS);
  if (size == 0) return std::nullopt;
  std::wstring final_path(size, L'\0');
  size = GetFinalPathNameByHandleW(entry.get(), final_path.data(), size, VOLUME_NAME_DOS);
  if (size == 0 || size >= final_path.size()) return std::nullopt;
  final_path.resize(size);
  return plain_path(std::move(final_path));
}

std::wstring working_host_directory() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return L"";
  std::wstring path(size, L'\0');
  size = GetCurrentDirectoryW(size, path.data());
  if (size == 0 || size >= path.size()) return L"";
  path.resize(size);
  return path;
}

bool same_host_path(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring random_letters(int count) {
  static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> shared_state{0};
  uint64_t state = shared_state.load(std::memory_order_relaxed);
  if (state == 0) {
    state = static_cast<uint64_t>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15u ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::wstring letters;
  for (int i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    letters += kLetters[state % (sizeof kLetters / sizeof kLetters[0] - 1)];
  }
  shared_state.store(state, std::memory_order_relaxed);
  return letters;
}

std::optional<std::wstring> environment_value(const wchar_t* name) {
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring value(size, L'\0');
  size = GetEnvironmentVariableW(name, value.data(), size);
  if (size >= value.size()) return std::nullopt;
  value.resize(size);
  return value;
}

}  // namespace prtupg
