// The program's bytes (code page 437) as the UTF-16 text of Windows: file
// names, paths and what the console shows go through these two rules.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_TEXT_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace prtupg {

// Each byte as its code page 437 character (cp437.h).
std::wstring cp437_to_wide(std::string_view bytes);

// The bytes whose characters the text holds; nullopt when a character has
// no code page 437 byte (a host name no DOS name can stand for). A blank is
// byte 20, never 00.
std::optional<std::string> wide_to_cp437(std::wstring_view text);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_TEXT_H_
