#include "platform/posix_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>

#include "platform/dos_names.h"
#include "platform/posix_drives.h"

namespace prtupg {

std::vector<std::string> find_host_files(const std::string& folder, std::string_view pattern) {
  // For each DOS name, the first of its spellings in byte order.
  std::map<std::string, std::string> spellings;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return {};
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (!is_valid_dos_name(name) || !matches_dos_pattern(pattern, name)) continue;
    auto [it, added] = spellings.try_emplace(dos_upper(name), name);
    if (!added && name < it->second) it->second = name;
  }
  closedir(directory);

  std::vector<std::string> names;
  for (const auto& [dos_name, host_name] : spellings) {
    struct stat info;
    if (lstat(join_host_path(folder, host_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      names.push_back(dos_name);
    }
  }
  return names;
}

}  // namespace prtupg
