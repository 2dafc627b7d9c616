#include "platform/dos_names.h"

#include <cstring>

namespace prtupg {

bool is_dos_name_char(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

namespace {

bool is_name_part(std::string_view part, size_t max_length) {
  if (part.empty() || part.size() > max_length) return false;
  for (char c : part) {
    if (!is_dos_name_char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Matches one part (base or extension) of a wildcard pattern: "*" any run
// of characters (backtracking to the latest star), "?" one character or,
// at the end of the part, none.
bool matches_part(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || dos_upper(pattern[p]) == dos_upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

void split_at_last_dot(std::string_view name, std::string_view* base, std::string_view* extension) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *extension = {};
  } else {
    *base = name.substr(0, dot);
    *extension = name.substr(dot + 1);
  }
}

}  // namespace

bool is_valid_dos_name(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return is_name_part(name, 8);
  return is_name_part(name.substr(0, dot), 8) && is_name_part(name.substr(dot + 1), 3);
}

bool is_plain_base_name(std::string_view name) { return is_name_part(name, 8); }

std::string dos_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = dos_upper(c);
  return result;
}

bool dos_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (dos_upper(a[i]) != dos_upper(b[i])) return false;
  }
  return true;
}

bool matches_dos_pattern(std::string_view pattern, std::string_view name) {
  std::string_view pattern_base, pattern_extension, name_base, name_extension;
  split_at_last_dot(pattern, &pattern_base, &pattern_extension);
  split_at_last_dot(name, &name_base, &name_extension);
  return matches_part(pattern_base, name_base) && matches_part(pattern_extension, name_extension);
}

std::optional<DosPath> parse_dos_path(std::string_view path) {
  DosPath result;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = dos_upper(path[0]);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    result.drive = letter - 'A';
    path.remove_prefix(2);
  }
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    result.absolute = true;
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    size_t end = path.find_first_of("\\/");
    std::string_view part = path.substr(0, end);
    if (!part.empty()) {
      if (part != "." && part != ".." && !is_valid_dos_name(part)) return std::nullopt;
      result.components.push_back(dos_upper(part));
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return result;
}

std::vector<std::string> resolve_dos_path(const DosPath& path, std::string_view current_directory) {
  std::optional<DosPath> current;
  if (!path.absolute) current = parse_dos_path(current_directory);
  return resolve_dos_path(path, current ? current->components : std::vector<std::string>());
}

std::vector<std::string> resolve_dos_path(const DosPath& path,
                                          const std::vector<std::string>& current_components) {
  std::vector<std::string> result;
  auto add = [&result](const std::string& part) {
    if (part == ".") return;
    if (part == "..") {
      if (!result.empty()) result.pop_back();
      return;
    }
    result.push_back(part);
  };
  if (!path.absolute) {
    for (const std::string& part : current_components) add(part);
  }
  for (const std::string& part : path.components) add(part);
  return result;
}

std::string join_dos_components(const std::vector<std::string>& components) {
  std::string result;
  for (const std::string& part : components) {
    if (!result.empty()) result += '\\';
    result += part;
  }
  return result;
}

}  // namespace prtupg
