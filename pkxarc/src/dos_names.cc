#include "dos_names.h"

#include <string_view>

#include "platform/dos_names.h"

namespace pkxarc {

// The rules are prtupg's, so that both programs agree on every name.

NameCheck check_dos_name(std::string_view name) {
  if (name.find_first_of("/\\:") != std::string_view::npos) return NameCheck::has_path;
  return prtupg::is_valid_dos_name(name) ? NameCheck::ok : NameCheck::invalid;
}

std::string to_upper_ascii(std::string_view text) { return prtupg::dos_upper(text); }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return prtupg::dos_names_equal(a, b);
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  return prtupg::matches_dos_pattern(pattern, name);
}

}  // namespace pkxarc
