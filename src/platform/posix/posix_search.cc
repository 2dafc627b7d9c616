#include "platform/posix/posix_search.h"

#include "platform/dos_names.h"

namespace prtupg {

std::vector<std::string> find_host_files(HostListings& listings, const std::string& folder,
                                         std::string_view pattern) {
  // The listing holds the spellings of one name side by side, the first in
  // byte order first, and the names in the order of their capitals.
  std::vector<std::string> names;
  std::string previous;
  bool first = true;
  listings.for_each(folder, [&](const std::string& name, HostKind kind) {
    if (!is_valid_dos_name(name)) return;
    std::string dos_name = dos_upper(name);
    bool stands_for_name = first || dos_name != previous;
    first = false;
    if (!stands_for_name) return;
    previous = dos_name;
    if (kind == HostKind::kRegular && matches_dos_pattern(pattern, name)) {
      names.push_back(std::move(dos_name));
    }
  });
  return names;
}

}  // namespace prtupg
