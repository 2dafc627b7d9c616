// Host paths of Windows: absolute paths ("C:\DOS\C", "\\server\share\C")
// kept in their plain form, and given to the file system with the "\\?\"
// prefix, so that no name of the program's (NUL, AUX.TXT, a name ending in
// a dot) is taken for a device or altered on the way.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_HOST_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_HOST_H_

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// Joins a host folder and a name with one backslash.
std::wstring join_host_path(const std::wstring& folder, std::wstring_view name);

// The path as the file system functions take it: "\\?\C:\X" for "C:\X",
// "\\?\UNC\server\share" for "\\server\share"; other paths unchanged.
std::wstring extended_path(const std::wstring& path);

// The attributes of the entry; INVALID_FILE_ATTRIBUTES when there is none.
DWORD host_attributes(const std::wstring& path);
// True for a plain file: neither a folder, a device nor a link (reparse
// point).
bool is_regular_host_file(const std::wstring& path);
// True for a folder that is no link (reparse point).
bool is_host_folder(const std::wstring& path);

// One entry of a folder listing.
struct HostListing {
  std::wstring name;
  DWORD attributes = 0;
};
// The entries of a host folder, "." and ".." left out; none when it cannot
// be read.
std::vector<HostListing> list_host_folder(const std::wstring& folder);

// The absolute form of a path, relative ones taken from the working
// directory.
std::optional<std::wstring> full_host_path(const std::wstring& path);
// The path of an existing entry with its links resolved and its names
// spelled as they are stored, in the plain form.
std::optional<std::wstring> final_host_path(const std::wstring& path);
// The process's working directory.
std::wstring working_host_directory();

// True when the paths are equal ignoring case, as Windows compares names.
bool same_host_path(std::wstring_view a, std::wstring_view b);

// Random capital letters and digits, for the names of temporary files and
// folders (capitals only, as Windows ignores case).
std::wstring random_letters(int count);

// The value of an environment variable; nullopt when it is not set.
std::optional<std::wstring> environment_value(const wchar_t* name);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_HOST_H_
