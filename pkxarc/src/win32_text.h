// Text conversions of the Windows build: names and paths as UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pkxarc {

// UTF-8 to UTF-16 and back; nullopt for text that is not valid.
std::optional<std::wstring> utf8_to_wide(std::string_view text);
std::optional<std::string> wide_to_utf8(std::wstring_view text);

// A member name (code page 437 bytes) as its UTF-16 file name, by the
// system's code page 437; nullopt when a byte has no character there.
std::optional<std::wstring> cp437_to_wide(std::string_view name);

}  // namespace pkxarc
