// Directory search: the files of a host folder under their DOS names.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_SEARCH_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// The names, in capitals and ascending byte order, of the regular files in
// the folder whose names are valid 8.3 names matching the DOS pattern. Of
// the spellings of one name the first in byte order is the entry the name
// stands for: the name is listed when that entry is a regular file.
// Symbolic links are not files.
std::vector<std::string> find_host_files(const std::string& folder, std::string_view pattern);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_SEARCH_H_
