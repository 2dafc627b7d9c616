// Directory search in a host folder.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_SEARCH_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// The plain files of the folder whose names are valid 8.3 names in code
// page 437 and match the DOS pattern, in capitals, in ascending byte order.
// The folder is listed with FindFirstFileW; the order it gives is not the
// order returned.
std::vector<std::string> find_host_files(const std::wstring& folder, std::string_view pattern);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_SEARCH_H_
