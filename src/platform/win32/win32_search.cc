#include "platform/win32/win32_search.h"

#include <set>

#include "platform/dos_names.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

std::vector<std::string> find_host_files(const std::wstring& folder, std::string_view pattern) {
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  std::set<std::string> names;
  for (const HostListing& entry : list_host_folder(folder)) {
    if ((entry.attributes & kNotPlain) != 0) continue;
    std::optional<std::string> name = wide_to_cp437(entry.name);
    if (!name || !is_valid_dos_name(*name) || !matches_dos_pattern(pattern, *name)) continue;
    names.insert(dos_upper(*name));
  }
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace prtupg
