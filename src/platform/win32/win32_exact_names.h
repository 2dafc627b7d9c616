// Entries created without a search of their folder. On Wine over a POSIX
// file system, every look-up of a name that does not exist reads the whole
// folder to find the name in another case, so that creating a file in a
// folder of thousands of entries costs a listing of them. A path in Wine's
// namespace of host paths ("\\?\unix\...") is matched exactly, with one
// look-up. Where the program knows that a name is free in every case (a
// fresh temporary name; a name the folder's listing does not hold), it
// creates the entry, or moves a file to it, through that path. Windows
// itself has no such namespace and searches nothing: the plain path serves.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_EXACT_NAMES_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_EXACT_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace prtupg {

// The path that names the entry of the folder (a plain host path) exactly,
// as the file system functions take it; nullopt where the host has no such
// path, or where the folder's host path or the name is not plain printable
// ASCII. Safe on any thread.
std::optional<std::wstring> exact_host_path(const std::wstring& folder, std::wstring_view name);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_EXACT_NAMES_H_
