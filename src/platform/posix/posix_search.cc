#include "platform/posix/posix_search.h"

#include <map>

#include "platform/dos_names.h"
#include "platform/posix/posix_drives.h"

namespace prtupg {

std::vector<std::string> find_host_files(const std::string& folder, std::string_view pattern) {
  // For each DOS name, the first of its spellings in byte order.
  std::map<std::string, std::string> spellings;
  for (std::string& name : list_host_folder(folder)) {
    if (!is_valid_dos_name(name) || !matches_dos_pattern(pattern, name)) continue;
    auto [it, added] = spellings.try_emplace(dos_upper(name), name);
    if (!added && name < it->second) it->second = std::move(name);
  }
  std::vector<std::string> names;
  for (const auto& [dos_name, host_name] : spellings) {
    if (is_regular_host_file(join_host_path(folder, host_name))) names.push_back(dos_name);
  }
  return names;
}

}  // namespace prtupg
