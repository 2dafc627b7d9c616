/*
 * Walks DOS paths to host entries, and host paths back to DOS components, one folder name at a
 * time. The lookups are const yet work through two caches: the entries of folders in listings_,
 * and the folders already walked to in folders_. A caller that renames or deletes an entry reports
 * it afterwards through moved or removed, or later lookups would answer from the old state. The
 * free functions ask the file system directly and leave both caches alone.
 */
#include "platform/posix/posix_drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/dos_names.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_io.h"

namespace prtupg {

namespace {

bool is_real_directory(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Resolves links before the check, so a setting may name a symbolic link to a directory; a
// letter's local folder may not be one.
std::optional<std::string> real_directory(const std::string& path) {
  std::optional<std::string> resolved = real_host_path(path);
  struct stat info;
  if (!resolved || stat(resolved->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return resolved;
}

}  // namespace

std::string join_host_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // An empty folder counts as the root: both "" and "/" joined with "A" give "/A".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::vector<std::string> list_host_folder(const std::string& folder) {
  std::vector<std::string> names;
  int fd = open_for_reading(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* directory = fd < 0 ? nullptr : fdopendir(fd);
  if (directory == nullptr) {
    // Once fdopendir succeeds the descriptor belongs to the stream and closedir closes it; only
    // after its failure is it closed here.
    if (fd >= 0) close(fd);
    return names;
  }
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(directory);
  return names;
}

bool is_regular_host_file(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_host_folder(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> real_host_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (path.empty() || realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

PosixDrives::PosixDrives(const std::array<std::optional<std::string>, kDriveCount>& settings,
                         const std::string& working_directory) {
  // Called in this body because the overrides below are reached only once the base class is
  // constructed.
  map_drives(settings, working_directory);
}

std::optional<std::string> PosixDrives::setting_folder(const std::string& setting,
                                                       const std::string& working_directory) const {
  // The setting must not be empty, since its first character decides whether it is absolute.
  return real_directory(setting.front() == '/' ? setting
                                               : join_host_path(working_directory, setting));
}

std::optional<std::string> PosixDrives::local_folder(const std::string& working_directory,
                                                     char name) const {
  std::string path = join_host_path(working_directory, std::string(1, name));
  if (!is_real_directory(path)) return std::nullopt;
  return path;
}

std::optional<HostEntry> PosixDrives::locate(std::string_view dos_path) const {
  auto parent = locate_parent(dos_path);
  if (!parent) return std::nullopt;
  auto& [folder, dos_name] = *parent;
  std::optional<std::string> name = listings_.find(folder, dos_name);
  HostKind kind = name ? listings_.kind(folder, *name) : HostKind::kNone;
  // Copied before dos_name is moved away below. With no entry found, the result still carries the
  // capitals name, with kind kNone, so a new file can be made from it.
  std::string spelling = name.value_or(dos_name);
  return HostEntry{std::move(folder), std::move(dos_name), std::move(spelling), kind};
}

void PosixDrives::forget_entries() const {
  listings_.forget();
  folders_.clear();
}

void PosixDrives::moved(const HostEntry& source, const HostEntry& target) const {
  // The removal comes first: if source and target are the same name in one folder, the entry must
  // remain listed.
  listings_.removed(source.folder, source.name);
  listings_.added(target.folder, target.dos_name, HostKind::kRegular);
}

void PosixDrives::removed(const HostEntry& entry) const {
  listings_.removed(entry.folder, entry.name);
}

void PosixDrives::remove_other_spellings(const HostEntry& target) const {
  for (const std::string& other : listings_.spellings(target.folder, target.dos_name)) {
    // Folders and links of the same name stay, and a file that could not be unlinked stays listed.
    if (other != target.dos_name && listings_.kind(target.folder, other) == HostKind::kRegular &&
        unlink(join_host_path(target.folder, other).c_str()) == 0) {
      listings_.removed(target.folder, other);
    }
  }
}

std::vector<NameEntry> PosixDrives::entries_named(const HostEntry& entry) const {
  std::vector<NameEntry> entries;
  for (std::string& spelling : listings_.spellings(entry.folder, entry.dos_name)) {
    // The kind is looked up before the spelling is moved out.
    NameEntry::Kind kind = name_kind(listings_.kind(entry.folder, spelling));
    entries.push_back({std::move(spelling), kind});
  }
  return entries;
}

std::optional<std::string> PosixDrives::host_folder(int drive,
                                                    const std::vector<std::string>& components,
                                                    size_t count) const {
  // For drive 2 and components QUILL and BIN, a count of 2 gives the key "C:QUILL\BIN" and a count
  // of 0 gives "C:".
  std::string key(1, static_cast<char>('A' + drive));
  key += ':';
  for (size_t i = 0; i < count; ++i) {
    if (i != 0) key += '\\';
    key += components[i];
  }
  auto known = folders_.find(key);
  if (known != folders_.end()) return known->second;
  std::string folder = root(drive);
  for (size_t i = 0; i < count; ++i) {
    std::optional<std::string> name = listings_.find(folder, components[i]);
    // Failures return before the emplace below, so folders_ holds only folders that were found.
    if (!name || listings_.kind(folder, *name) != HostKind::kFolder) return std::nullopt;
    folder = join_host_path(folder, *name);
  }
  folders_.emplace(std::move(key), folder);
  return folder;
}

std::optional<std::vector<std::string>> PosixDrives::dos_components(
    int drive, const std::string& host_path) const {
  const std::string& base = root(drive);
  std::string_view rest;
  if (host_path == base) {
    rest = {};
  } else if (base == "/" && host_path.size() > 1 && host_path.front() == '/') {
    rest = std::string_view(host_path).substr(1);
  } else if (host_path.size() > base.size() && host_path.compare(0, base.size(), base) == 0 &&
             host_path[base.size()] == '/') {
    rest = std::string_view(host_path).substr(base.size() + 1);
  } else {
    return std::nullopt;
  }
  std::vector<std::string> components;
  std::string folder = base;
  while (!rest.empty()) {
    size_t end = rest.find('/');
    std::string_view name = rest.substr(0, end);
    if (!is_valid_dos_name(name)) return std::nullopt;
    components.push_back(dos_upper(name));
    // If both QUILL and quill exist, the lookup gives QUILL, so a path through quill has no DOS
    // form.
    if (listings_.find(folder, components.back()) != name) return std::nullopt;
    folder = join_host_path(folder, name);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return components;
}

bool enter_host_folder(const std::string& folder) {
  return chdir(folder.c_str()) == 0 || fail("enter", folder);
}

}  // namespace prtupg
