#include "win32_text.h"

#include <windows.h>

namespace pkxarc {
namespace {

constexpr UINT kCodePage437 = 437;

std::optional<std::wstring> to_wide(UINT code_page, std::string_view text) {
  if (text.empty()) {
    return std::wstring();
  }
  const int size = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

}  // namespace

std::optional<std::wstring> utf8_to_wide(std::string_view text) { return to_wide(CP_UTF8, text); }

std::optional<std::string> wide_to_utf8(std::wstring_view text) {
  if (text.empty()) {
    return std::string();
  }
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::optional<std::wstring> cp437_to_wide(std::string_view name) {
  return to_wide(kCodePage437, name);
}

}  // namespace pkxarc
