/*
 * Keeps the attributes of folder entries in memory, keyed by folder path and DOS name. listing
 * fills a folder's record on first use and attributes answers from it, while changed and removed
 * amend records already taken. Both keys are compared exactly, so callers must spell a folder
 * alike each time and give names in capitals.
 */
#include "platform/win32/win32_listings.h"

#include <optional>

#include "platform/dos_names.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

Win32Listings::Listing& Win32Listings::listing(const std::wstring& folder) {
  auto it = folders_.find(folder);
  if (it != folders_.end()) return it->second;
  Listing& listed = folders_[folder];
  WIN32_FIND_DATAW data;
  HANDLE search =
      FindFirstFileExW(extended_path(join_host_path(folder, L"*")).c_str(), FindExInfoBasic, &data,
                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // The record is already in the map, so a failed listing is remembered too, until forget clears
  // it.
  if (search == INVALID_HANDLE_VALUE) {
    listed.readable = GetLastError() == ERROR_FILE_NOT_FOUND;  // empty
    return listed;
  }
  listed.readable = true;
  do {
    std::optional<std::string> name = wide_to_cp437(data.cFileName);
    if (name && *name != "." && *name != "..") {
      // If two names have the same capitals, emplace keeps the first one found.
      listed.entries.emplace(dos_upper(*name), data.dwFileAttributes);
    }
  } while (FindNextFileW(search, &data));
  // A partial listing would report existing names as missing. The error is read before FindClose,
  // which may replace it.
  if (GetLastError() != ERROR_NO_MORE_FILES) listed = Listing{};  // not read to its end
  FindClose(search);
  return listed;
}

Win32Listings::Listing* Win32Listings::readable_listing(const std::wstring& folder) {
  // Takes no new listing: a folder not yet listed will show the change when it is.
  auto it = folders_.find(folder);
  return it != folders_.end() && it->second.readable ? &it->second : nullptr;
}

DWORD Win32Listings::attributes(const std::wstring& folder, const std::string& dos_name) {
  const Listing& listed = listing(folder);
  if (!listed.readable) return host_attributes(join_host_path(folder, cp437_to_wide(dos_name)));
  auto it = listed.entries.find(dos_name);
  return it == listed.entries.end() ? INVALID_FILE_ATTRIBUTES : it->second;
}

void Win32Listings::changed(const std::wstring& folder, const std::string& dos_name) {
  Listing* listed = readable_listing(folder);
  if (listed == nullptr) return;
  // Reads the present state, so the change must already have been made.
  DWORD attributes = host_attributes(join_host_path(folder, cp437_to_wide(dos_name)));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    listed->entries.erase(dos_name);
  } else {
    listed->entries[dos_name] = attributes;
  }
}

void Win32Listings::removed(const std::wstring& folder, const std::string& dos_name) {
  if (Listing* listed = readable_listing(folder)) listed->entries.erase(dos_name);
}

}  // namespace prtupg
