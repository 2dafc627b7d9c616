// DOS file names: which member names may be written, and wildcard matching.
#pragma once

#include <string>
#include <string_view>

namespace pkxarc {

enum class NameCheck {
  ok,
  has_path,  // holds '/', '\\' or ':'
  invalid,   // not a name of 1-8 characters with an optional extension of 1-3
};

// Letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and bytes 0x80-0xFF make up
// the base name and the extension, which a single dot separates.
NameCheck check_dos_name(std::string_view name);

// ASCII letters in capitals; other bytes are kept.
std::string to_upper_ascii(std::string_view text);

bool equal_ignoring_case(std::string_view a, std::string_view b);

// DOS wildcard match, ignoring case. Pattern and name are each split at their
// last dot into base and extension (a name without a dot has an empty
// extension), and the parts are matched separately: '*' matches any run of
// characters, '?' one character or, at the end of the part, none. So "*.*"
// matches every name, "*" only names without an extension.
bool matches_pattern(std::string_view pattern, std::string_view name);

}  // namespace pkxarc
