// The DOS side of the drive letters, which every platform shares: the host
// folder of each letter's root, the current drive and each drive's current
// directory, the start directory, and the turning of DOS paths into host
// folders. A platform's drives derive from DriveMap with their host path
// type, set the roots, and say how a host folder is found, entered and
// read back as DOS components.
#ifndef PRTUPG_PLATFORM_DRIVE_MAP_H_
#define PRTUPG_PLATFORM_DRIVE_MAP_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_names.h"

namespace prtupg {

inline constexpr int kDriveCount = 26;

template <typename Path>
class DriveMap {
 public:
  virtual ~DriveMap() = default;

  // The host folder of the drive's root; empty for a drive that is not
  // ready.
  const Path& root(int drive) const {
    static const Path kNone;
    return drive >= 0 && drive < kDriveCount ? roots_[static_cast<size_t>(drive)] : kNone;
  }
  bool ready(int drive) const { return !root(drive).empty(); }
  // Where the drive's folder came from ("DOSDRIVE_C", "./C", the working
  // directory), or, for a drive not ready, what was looked for.
  const std::string& origin(int drive) const {
    static const std::string kNone = "no such drive";
    return drive >= 0 && drive < kDriveCount ? origins_[static_cast<size_t>(drive)] : kNone;
  }
  int current() const { return current_; }
  // The letter that presents the working directory, or -1 when it lies
  // inside a drive.
  int presented() const { return presented_; }

  // Makes the drive current and the process's working directory the host
  // folder of its current directory (the root when that folder has gone).
  // False when the drive is not ready or the folder cannot be entered.
  bool select(int drive) {
    if (!ready(drive)) return false;
    std::string& directory = directories_[static_cast<size_t>(drive)];
    std::optional<DosPath> path = parse_dos_path(directory);
    std::optional<Path> folder;
    if (path) folder = host_folder(drive, path->components, path->components.size());
    if (!folder) {
      directory.clear();
      folder = root(drive);
    }
    if (!enter(*folder)) return false;
    current_ = drive;
    return true;
  }
  // "" for the root, "QUILLDIR\SUB" below it; "" for a drive not ready.
  std::string current_directory(int drive) const {
    if (!ready(drive)) return "";
    return directories_[static_cast<size_t>(drive)];
  }
  // Makes the directory current on its drive, and follows it with the
  // process's working directory when the drive is current. False when it
  // is not an existing directory.
  bool change_directory(std::string_view dos_path) {
    auto resolved = resolve(dos_path);
    if (!resolved) return false;
    auto& [drive, components] = *resolved;
    std::optional<Path> folder = host_folder(drive, components, components.size());
    if (!folder) return false;
    if (drive == current_ && !enter(*folder)) return false;
    directories_[static_cast<size_t>(drive)] = join_dos_components(components);
    return true;
  }

  // The host folder of a DOS directory path ("" is the current directory).
  std::optional<Path> locate_folder(std::string_view dos_path) const {
    auto resolved = resolve(dos_path);
    if (!resolved) return std::nullopt;
    return host_folder(resolved->first, resolved->second, resolved->second.size());
  }
  // The DOS path ("A:\PRTUPG") of a host path (a final path) inside the
  // folder of a drive that may hold the program (the deepest, when folders
  // nest), when each component is an 8.3 name that stands for that entry.
  std::optional<std::string> dos_path_of(const Path& host_path) const {
    auto location = dos_location(host_path, true);
    if (!location || location->second.empty()) return std::nullopt;
    return std::string(1, static_cast<char>('A' + location->first)) + ":\\" +
           join_dos_components(location->second);
  }

 protected:
  // The host folder of the first `count` components on the drive.
  virtual std::optional<Path> host_folder(int drive, const std::vector<std::string>& components,
                                          size_t count) const = 0;
  // The DOS components of a host path below the drive's root.
  virtual std::optional<std::vector<std::string>> dos_components(int drive,
                                                                 const Path& host_path) const = 0;
  // Makes the folder the process's working directory.
  virtual bool enter(const Path& folder) const = 0;
  // Whether the program's own file counts as lying on the drive.
  virtual bool holds_programs(int /*drive*/) const { return true; }

  // Takes the start directory from the working directory, once the roots
  // are set: its DOS path on a drive, else the root of the highest letter
  // that is neither ready nor `taken` (a letter with a setting).
  void take_start_directory(const Path& working_directory,
                            const std::array<bool, kDriveCount>& taken) {
    if (auto location = dos_location(working_directory, false)) {
      current_ = location->first;
      directories_[static_cast<size_t>(current_)] = join_dos_components(location->second);
      return;
    }
    for (int drive = kDriveCount - 1; drive >= 0; --drive) {
      if (!ready(drive) && !taken[static_cast<size_t>(drive)]) {
        roots_[static_cast<size_t>(drive)] = working_directory;
        origins_[static_cast<size_t>(drive)] = "the working directory, which no drive holds";
        presented_ = current_ = drive;
        return;
      }
    }
  }

  // The host folder and the DOS name of a file path; nullopt when the path
  // is malformed, names a root, its drive is not ready or a folder on the
  // way is missing.
  std::optional<std::pair<Path, std::string>> locate_parent(std::string_view dos_path) const {
    auto resolved = resolve(dos_path);
    if (!resolved || resolved->second.empty()) return std::nullopt;
    auto& [drive, components] = *resolved;
    std::optional<Path> folder = host_folder(drive, components, components.size() - 1);
    if (!folder) return std::nullopt;
    return std::pair{std::move(*folder), components.back()};
  }

  std::array<Path, kDriveCount> roots_;
  std::array<std::string, kDriveCount> origins_;

 private:
  // The drive whose folder holds the host path most closely, and the path's
  // components on it.
  std::optional<std::pair<int, std::vector<std::string>>> dos_location(const Path& host_path,
                                                                       bool programs) const {
    std::optional<std::pair<int, std::vector<std::string>>> best;
    for (int drive = 0; drive < kDriveCount; ++drive) {
      if (drive == presented_ || !ready(drive) || (programs && !holds_programs(drive))) continue;
      std::optional<std::vector<std::string>> components = dos_components(drive, host_path);
      if (components && (!best || root(drive).size() > root(best->first).size())) {
        best.emplace(drive, std::move(*components));
      }
    }
    return best;
  }
  // The drive and absolute components of a DOS path; nullopt when it is
  // malformed or its drive is not ready.
  std::optional<std::pair<int, std::vector<std::string>>> resolve(std::string_view dos_path) const {
    std::optional<DosPath> path = parse_dos_path(dos_path);
    if (!path) return std::nullopt;
    int drive = path->drive.value_or(current_);
    if (!ready(drive)) return std::nullopt;
    if (path->absolute) return std::pair{drive, resolve_dos_path(*path, "")};
    return std::pair{drive, resolve_dos_path(*path, directory_components(drive))};
  }
  // The components of the drive's current directory, parsed once for each
  // directory it has: every relative path resolves against them.
  const std::vector<std::string>& directory_components(int drive) const {
    ParsedDirectory& parsed = parsed_[static_cast<size_t>(drive)];
    const std::string& directory = directories_[static_cast<size_t>(drive)];
    if (!parsed.valid || parsed.directory != directory) {
      std::optional<DosPath> path = parse_dos_path(directory);
      parsed.components = path ? std::move(path->components) : std::vector<std::string>();
      parsed.directory = directory;
      parsed.valid = true;
    }
    return parsed.components;
  }

  struct ParsedDirectory {
    bool valid = false;
    std::string directory;
    std::vector<std::string> components;
  };
  std::array<std::string, kDriveCount> directories_;
  mutable std::array<ParsedDirectory, kDriveCount> parsed_;
  int current_ = 0;
  int presented_ = -1;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_DRIVE_MAP_H_
