#include "platform/win32/win32_exact_names.h"

#include <windows.h>

#include <mutex>
#include <unordered_map>

namespace prtupg {

namespace {

// Wine's kernel32 gives the host path of a Windows path, in a block of the
// process heap; Windows has no such function.
using UnixFileName = char*(CDECL*)(LPCWSTR);

UnixFileName unix_file_name() {
  static const UnixFileName function = []() -> UnixFileName {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    FARPROC found = GetProcAddress(kernel, "wine_get_unix_file_name");
    return reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(found));
  }();
  return function;
}

// Printable ASCII without a backslash: the same bytes in every code page,
// and no separator of Windows paths.
template <typename Char>
bool plain_text(std::basic_string_view<Char> text) {
  for (Char c : text) {
    if (c < 0x20 || c > 0x7e || c == '\\') return false;
  }
  return !text.empty();
}

// The exact path of the folder ("\\?\unix\tmp\x" for the host path
// "/tmp/x"), or nullopt.
std::optional<std::wstring> exact_folder(const std::wstring& folder) {
  UnixFileName convert = unix_file_name();
  if (convert == nullptr) return std::nullopt;
  char* host = convert(folder.c_str());
  if (host == nullptr) return std::nullopt;
  std::string_view path(host);
  std::optional<std::wstring> exact;
  if (plain_text(path) && path.front() == '/') {
    exact = L"\\\\?\\unix";
    for (char c : path) exact->push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
    if (exact->back() == L'\\') exact->pop_back();
  }
  HeapFree(GetProcessHeap(), 0, host);
  return exact;
}

}  // namespace

std::optional<std::wstring> exact_host_path(const std::wstring& folder, std::wstring_view name) {
  if (unix_file_name() == nullptr || !plain_text(name) || name.find(L'/') != name.npos) {
    return std::nullopt;
  }
  static std::mutex mutex;
  static std::unordered_map<std::wstring, std::wstring> folders;  // those that have one
  std::wstring path;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto known = folders.find(folder);
    if (known != folders.end()) path = known->second;
  }
  if (path.empty()) {
    std::optional<std::wstring> exact = exact_folder(folder);
    if (!exact) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    path = folders.emplace(folder, std::move(*exact)).first->second;
  }
  path += L'\\';
  path += name;
  return path;
}

}  // namespace prtupg
