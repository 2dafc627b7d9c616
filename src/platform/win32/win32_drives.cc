/*
 * Decides which host folder or real drive a letter stands for, and turns DOS paths into host
 * entries and host paths back into DOS components. Look-ups go through listings_, so moved() and
 * removed() must be told of changes the program makes, or later calls to locate() may answer from
 * an outdated listing.
 */
#include "platform/win32/win32_drives.h"

#include "platform/dos_names.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

std::wstring HostEntry::path() const { return join_host_path(folder, cp437_to_wide(dos_name)); }

HostKind HostEntry::host_kind() const {
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass for a link below.
  if (!exists()) return HostKind::kNone;
  // Tested before the folder bit, since a link to a folder carries both.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return HostKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return HostKind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return HostKind::kOther;
  return HostKind::kRegular;
}

// The folder member stays as it is, so the temporary must lie in the entry's own folder. The name
// is replaced first because path() is built from it.
void HostEntry::stand_in(const std::string& temporary) {
  // The temporary name is plain ASCII: a DOS name of its own.
  dos_name = temporary.substr(temporary.find_last_of('\\') + 1);
  attributes = host_attributes(path());
}

Win32Drives::Win32Drives(const std::array<std::optional<std::wstring>, kDriveCount>& settings,
                         const std::wstring& working_directory, DWORD real_drives)
    : real_drives_(real_drives) {
  // Called in the body, where real_drives_ and listings_ are ready and virtual calls reach the
  // overrides of this class.
  map_drives(settings, working_directory);
}

std::optional<std::wstring> Win32Drives::setting_folder(const std::wstring& setting,
                                                        const std::wstring&) const {
  // A relative value is taken from the process's working directory, which
  // is still the one the drives are mapped from.
  std::optional<std::wstring> path = final_host_path(setting);
  if (!path || !is_host_folder(*path)) return std::nullopt;
  return path;
}

std::optional<std::wstring> Win32Drives::local_folder(const std::wstring& working_directory,
                                                      char name) const {
  std::wstring path =
      join_host_path(working_directory, std::wstring(1, static_cast<wchar_t>(name)));
  if (!is_host_folder(path)) return std::nullopt;
  return path;
}

bool Win32Drives::take_system_drive(int drive) {
  // Bit 0 of the mask is A:, so drive 2 (C:) is tested with the value 4.
  if ((real_drives_ & (DWORD{1} << drive)) == 0) return false;
  const char letter = static_cast<char>('A' + drive);
  roots_[static_cast<size_t>(drive)] = std::wstring(1, static_cast<wchar_t>(letter)) + L":\\";
  origins_[static_cast<size_t>(drive)] = std::string("the drive ") + letter + ":";
  real_[static_cast<size_t>(drive)] = true;
  return true;
}

void Win32Drives::moved(const HostEntry& source, const HostEntry& target) const {
  // The source goes first, so that a move onto the same name ends with the change and not with the
  // removal.
  listings_.removed(source.folder, source.dos_name);
  listings_.changed(target.folder, target.dos_name);
}

void Win32Drives::removed(const HostEntry& entry) const {
  listings_.removed(entry.folder, entry.dos_name);
}

std::vector<NameEntry> Win32Drives::entries_named(const HostEntry& entry) const {
  if (!entry.exists()) return {};
  return {{entry.dos_name, name_kind(entry.host_kind())}};
}

std::optional<HostEntry> Win32Drives::locate(std::string_view dos_path) const {
  auto parent = locate_parent(dos_path);
  if (!parent) return std::nullopt;
  // A name without an entry still gives a HostEntry, whose exists() is false; nullopt is kept for
  // a path that leads nowhere. The attributes are read before the strings are moved out of parent.
  DWORD attributes = listings_.attributes(parent->first, parent->second);
  return HostEntry{std::move(parent->first), std::move(parent->second), attributes};
}

std::optional<std::wstring> Win32Drives::host_folder(int drive,
                                                     const std::vector<std::string>& components,
                                                     size_t count) const {
  // Each folder on the way is looked up in the listing of the one above.
  std::wstring folder = root(drive);
  for (size_t i = 0; i < count; ++i) {
    DWORD attributes = listings_.attributes(folder, components[i]);
    // A link is refused even when it leads to a folder, since following it could leave the drive's
    // folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return std::nullopt;
    }
    folder = join_host_path(folder, cp437_to_wide(components[i]));
  }
  return folder;
}

std::optional<std::vector<std::string>> Win32Drives::dos_components(
    int drive, const std::wstring& host_path) const {
  std::wstring base = root(drive);
  // The root of a real drive, "C:\", becomes "C:", so that for every root the separator is
  // expected at base.size().
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  std::wstring_view rest;
  if (same_host_path(host_path, base) ||
      (host_path.size() == base.size() + 1 && host_path.back() == L'\\' &&
       same_host_path(std::wstring_view(host_path).substr(0, base.size()), base))) {
    rest = {};
  } else if (host_path.size() > base.size() + 1 && host_path[base.size()] == L'\\' &&
             same_host_path(std::wstring_view(host_path).substr(0, base.size()), base)) {
    // The separator is required: with the base "C:\DOS", the path "C:\DOS\Games\a.txt" gives GAMES
    // and A.TXT, while "C:\DOSBOX" is not inside.
    rest = std::wstring_view(host_path).substr(base.size() + 1);
  } else {
    return std::nullopt;
  }
  std::vector<std::string> components;
  while (!rest.empty()) {
    size_t end = rest.find(L'\\');
    std::optional<std::string> name = wide_to_cp437(rest.substr(0, end));
    // One component that is no DOS name leaves the whole path without a DOS form.
    if (!name || !is_valid_dos_name(*name)) return std::nullopt;
    components.push_back(dos_upper(*name));
    rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
  }
  return components;
}

bool enter_host_folder(const std::wstring& folder) {
  // fail() returns false, so a failed call is recorded and also gives the result.
  return SetCurrentDirectoryW(folder.c_str()) != 0 || fail("enter", folder);
}

}  // namespace prtupg
