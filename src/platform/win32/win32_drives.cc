#include "platform/win32/win32_drives.h"

#include "platform/dos_names.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

std::wstring HostEntry::path() const { return join_host_path(folder, cp437_to_wide(dos_name)); }

Win32Drives::Win32Drives(const std::array<std::optional<std::wstring>, kDriveCount>& settings,
                         const std::wstring& working_directory, DWORD real_drives) {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::optional<std::wstring>& setting = settings[static_cast<size_t>(drive)];
    std::wstring& root = roots_[static_cast<size_t>(drive)];
    if (setting) {
      if (setting->empty()) continue;
      std::optional<std::wstring> path = final_host_path(*setting);
      if (path && is_host_folder(*path)) root = *path;
      continue;
    }
    const wchar_t letter = static_cast<wchar_t>(L'A' + drive);
    for (wchar_t name : {letter, static_cast<wchar_t>(letter + 32)}) {
      std::wstring path = join_host_path(working_directory, std::wstring(1, name));
      if (is_host_folder(path)) {
        root = path;
        break;
      }
    }
    if (root.empty() && (real_drives & (DWORD{1} << drive)) != 0) {
      root = std::wstring(1, letter) + L":\\";
      real_[static_cast<size_t>(drive)] = true;
    }
  }

  if (auto location = dos_location(working_directory, false)) {
    current_ = location->first;
    directories_[static_cast<size_t>(current_)] = join_dos_components(location->second);
    return;
  }
  for (int drive = kDriveCount - 1; drive >= 0; --drive) {
    if (!ready(drive) && !settings[static_cast<size_t>(drive)]) {
      roots_[static_cast<size_t>(drive)] = working_directory;
      presented_ = current_ = drive;
      return;
    }
  }
}

const std::wstring& Win32Drives::root(int drive) const {
  static const std::wstring kNone;
  return drive >= 0 && drive < kDriveCount ? roots_[static_cast<size_t>(drive)] : kNone;
}

bool Win32Drives::ready(int drive) const { return !root(drive).empty(); }

bool Win32Drives::select(int drive) {
  if (!ready(drive)) return false;
  std::string& directory = directories_[static_cast<size_t>(drive)];
  std::optional<DosPath> path = parse_dos_path(directory);
  std::optional<std::wstring> folder;
  if (path) folder = host_folder(drive, path->components, path->components.size());
  if (!folder) {
    directory.clear();
    folder = root(drive);
  }
  if (!SetCurrentDirectoryW(folder->c_str())) return false;
  current_ = drive;
  return true;
}

std::string Win32Drives::current_directory(int drive) const {
  if (!ready(drive)) return "";
  return directories_[static_cast<size_t>(drive)];
}

bool Win32Drives::change_directory(std::string_view dos_path) {
  auto resolved = resolve(dos_path);
  if (!resolved) return false;
  auto& [drive, components] = *resolved;
  std::optional<std::wstring> folder = host_folder(drive, components, components.size());
  if (!folder) return false;
  if (drive == current_ && !SetCurrentDirectoryW(folder->c_str())) return false;
  directories_[static_cast<size_t>(drive)] = join_dos_components(components);
  return true;
}

std::optional<HostEntry> Win32Drives::locate(std::string_view dos_path) const {
  auto resolved = resolve(dos_path);
  if (!resolved || resolved->second.empty()) return std::nullopt;
  auto& [drive, components] = *resolved;
  std::optional<std::wstring> folder = host_folder(drive, components, components.size() - 1);
  if (!folder) return std::nullopt;
  HostEntry entry;
  entry.folder = std::move(*folder);
  entry.dos_name = components.back();
  entry.attributes = host_attributes(entry.path());
  return entry;
}

std::optional<std::wstring> Win32Drives::locate_folder(std::string_view dos_path) const {
  auto resolved = resolve(dos_path);
  if (!resolved) return std::nullopt;
  return host_folder(resolved->first, resolved->second, resolved->second.size());
}

std::optional<std::string> Win32Drives::dos_path_of(const std::wstring& host_path) const {
  auto location = dos_location(host_path, true);
  if (!location || location->second.empty()) return std::nullopt;
  return std::string(1, static_cast<char>('A' + location->first)) + ":\\" +
         join_dos_components(location->second);
}

std::optional<std::pair<int, std::vector<std::string>>> Win32Drives::dos_location(
    const std::wstring& host_path, bool folders_only) const {
  std::optional<std::pair<int, std::vector<std::string>>> best;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (drive == presented_ || !ready(drive)) continue;
    if (folders_only && real_[static_cast<size_t>(drive)]) continue;
    std::optional<std::vector<std::string>> components = dos_components(drive, host_path);
    if (components && (!best || root(drive).size() > root(best->first).size())) {
      best.emplace(drive, std::move(*components));
    }
  }
  return best;
}

std::optional<std::wstring> Win32Drives::host_folder(int drive,
                                                     const std::vector<std::string>& components,
                                                     size_t count) const {
  std::wstring folder = root(drive);
  for (size_t i = 0; i < count; ++i) {
    folder = join_host_path(folder, cp437_to_wide(components[i]));
    if (!is_host_folder(folder)) return std::nullopt;
  }
  return folder;
}

std::optional<std::vector<std::string>> Win32Drives::dos_components(
    int drive, const std::wstring& host_path) const {
  std::wstring base = root(drive);
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  std::wstring_view rest;
  if (same_host_path(host_path, base) ||
      (host_path.size() == base.size() + 1 && host_path.back() == L'\\' &&
       same_host_path(std::wstring_view(host_path).substr(0, base.size()), base))) {
    rest = {};
  } else if (host_path.size() > base.size() + 1 && host_path[base.size()] == L'\\' &&
             same_host_path(std::wstring_view(host_path).substr(0, base.size()), base)) {
    rest = std::wstring_view(host_path).substr(base.size() + 1);
  } else {
    return std::nullopt;
  }
  std::vector<std::string> components;
  while (!rest.empty()) {
    size_t end = rest.find(L'\\');
    std::optional<std::string> name = wide_to_cp437(rest.substr(0, end));
    if (!name || !is_valid_dos_name(*name)) return std::nullopt;
    components.push_back(dos_upper(*name));
    rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
  }
  return components;
}

std::optional<std::pair<int, std::vector<std::string>>> Win32Drives::resolve(
    std::string_view dos_path) const {
  std::optional<DosPath> path = parse_dos_path(dos_path);
  if (!path) return std::nullopt;
  int drive = path->drive.value_or(current_);
  if (!ready(drive)) return std::nullopt;
  return std::pair{drive, resolve_dos_path(*path, directories_[static_cast<size_t>(drive)])};
}

}  // namespace prtupg
