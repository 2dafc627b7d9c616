// Which member names the extractor writes: a plain DOS file name of the
// current directory, never a path.
#pragma once

#include <string_view>

namespace pkxarc {

enum class NameCheck {
  ok,
  has_path,  // holds '/', '\\' or ':'
  invalid,   // not a valid 8.3 name (platform/dos_names.h)
};

NameCheck check_member_name(std::string_view name);

}  // namespace pkxarc
