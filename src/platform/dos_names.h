// MS-DOS file names and paths, as pure functions shared by every platform
// and by the extractor.
#ifndef PRTUPG_PLATFORM_DOS_NAMES_H_
#define PRTUPG_PLATFORM_DOS_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// True for a character MS-DOS allows in a file name: a letter, a digit, one
// of ! # $ % & ' ( ) - @ ^ _ ` { } ~, or a byte from 80 to FF (hexadecimal).
bool is_dos_name_char(unsigned char c);

// True for a valid 8.3 name: a base of 1 to 8 name characters, optionally a
// dot and an extension of 1 to 3.
bool is_valid_dos_name(std::string_view name);

// True for a plain base name: 1 to 8 name characters, no dot, no drive, no
// separator.
bool is_plain_base_name(std::string_view name);

// The letter in capitals when it is one of a to z; other bytes unchanged.
constexpr char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The name with the letters a to z in capitals; other bytes unchanged.
std::string dos_upper(std::string_view text);

// True when the two names are equal but for the case of the letters a to z.
bool dos_names_equal(std::string_view a, std::string_view b);

// True when the name matches the DOS wildcard pattern, without regard to
// case. Pattern and name are each split at their last dot into base and
// extension (no dot: an empty extension), matched separately: "*" matches
// any run of characters, "?" any one character or none at the end of a
// part. "*.*" therefore matches every name, with or without an extension,
// and "*" only names without one.
bool matches_dos_pattern(std::string_view pattern, std::string_view name);

// A DOS path split into its parts.
struct DosPath {
  std::optional<int> drive;             // 0 for A:, when a letter was given
  bool absolute = false;                // begins with a backslash
  std::vector<std::string> components;  // in capitals; "." and ".." kept
};

// Splits "C:\QUILLDIR\X.DRV", "X.DRV" or "C:" into its parts; "\" and "/"
// both separate. Returns nullopt when a drive letter is not A to Z or a
// component is neither a valid 8.3 name nor "." or "..".
std::optional<DosPath> parse_dos_path(std::string_view path);

// The absolute components of the path on its drive, taking a relative path
// from the drive's current directory ("" or "QUILLDIR\SUB") and resolving
// "." and ".." (".." at the root stays at the root).
std::vector<std::string> resolve_dos_path(const DosPath& path, std::string_view current_directory);
// The same from the current directory's components, as parse_dos_path gives
// them.
std::vector<std::string> resolve_dos_path(const DosPath& path,
                                          const std::vector<std::string>& current_components);

// The components joined with backslashes: "QUILLDIR\SUB", "" for the root.
std::string join_dos_components(const std::vector<std::string>& components);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_DOS_NAMES_H_
