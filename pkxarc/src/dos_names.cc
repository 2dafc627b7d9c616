#include "dos_names.h"

#include <cstddef>
#include <string_view>

namespace pkxarc {
namespace {

constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_name_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || byte >= 0x80 ||
         kPunctuation.find(c) != std::string_view::npos;
}

bool all_name_chars(std::string_view part) {
  for (char c : part) {
    if (!is_name_char(c)) {
      return false;
    }
  }
  return true;
}

// Wildcard match of one name part; '?' may also match the end of the part.
bool match_part(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) {
    ++p;
  }
  return p == pattern.size();
}

struct Parts {
  std::string_view base;
  std::string_view extension;
};

Parts split_at_last_dot(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    return {text, {}};
  }
  return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

NameCheck check_dos_name(std::string_view name) {
  if (name.find_first_of("/\\:") != std::string_view::npos) {
    return NameCheck::has_path;
  }
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !all_name_chars(base)) {
    return NameCheck::invalid;
  }
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > 3 || !all_name_chars(extension)) {
      return NameCheck::invalid;
    }
  }
  return NameCheck::ok;
}

std::string to_upper_ascii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = upper(c);
  }
  return result;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) {
      return false;
    }
  }
  return true;
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  const Parts p = split_at_last_dot(pattern);
  const Parts n = split_at_last_dot(name);
  return match_part(p.base, n.base) && match_part(p.extension, n.extension);
}

}  // namespace pkxarc
