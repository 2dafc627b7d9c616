#include "member_name.h"

#include "platform/dos_names.h"

namespace pkxarc {

NameCheck check_member_name(std::string_view name) {
  if (name.find_first_of("/\\:") != std::string_view::npos) return NameCheck::has_path;
  return prtupg::is_valid_dos_name(name) ? NameCheck::ok : NameCheck::invalid;
}

}  // namespace pkxarc
