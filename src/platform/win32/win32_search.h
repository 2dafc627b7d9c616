// Directory search in a host folder.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_SEARCH_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_listings.h"

namespace prtupg {

// The plain files of the folder whose names are valid 8.3 names in code
// page 437 and match the DOS pattern, in capitals, in ascending byte order.
// The folder is listed with FindFirstFileW; the order it gives is not the
// order returned.
std::vector<std::string> find_host_files(const std::wstring& folder, std::string_view pattern);

// The same, as the host platform asks for it: Windows lists the folder
// afresh for a search, not from the listings.
inline std::vector<std::string> find_host_files(Win32Listings&, const std::wstring& folder,
                                                std::string_view pattern) {
  return find_host_files(folder, pattern);
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_SEARCH_H_
