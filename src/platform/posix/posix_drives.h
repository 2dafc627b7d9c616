// The drive letters as host folders, the current drive and each drive's
// current directory, and the turning of DOS paths into host entries.
//
// A DOS name stands for the host entry of that name whatever its case: the
// first in byte order of the entries that equal it ignoring ASCII case (the
// all-capitals spelling when it exists, since capitals sort first). Every
// folder on the way must be a real directory, not a symbolic link, and no
// host path leaves its drive's folder: components are 8.3 names and ".."
// stops at the drive's root.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_DRIVES_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_DRIVES_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host_drive_map.h"
#include "platform/platform.h"
#include "platform/posix/posix_listings.h"

namespace prtupg {

// Joins a host folder and a name with one slash.
std::string join_host_path(const std::string& folder, std::string_view name);

// The names in a host folder, "." and ".." left out; none when it cannot be
// read.
std::vector<std::string> list_host_folder(const std::string& folder);

// True for a regular file; a symbolic link is none.
bool is_regular_host_file(const std::string& path);
// True for a folder; a symbolic link is none.
bool is_host_folder(const std::string& path);

// The real path (links resolved) of an existing entry.
std::optional<std::string> real_host_path(const std::string& path);

// Where a DOS file name leads on the host.
struct HostEntry {
  std::string folder;               // the host folder that holds the entry
  std::string dos_name;             // the name in capitals
  std::string name;                 // the existing entry's spelling, else dos_name
  HostKind kind = HostKind::kNone;  // the existing entry's kind

  bool exists() const { return kind != HostKind::kNone; }
  HostKind host_kind() const { return kind; }
  bool is_folder() const { return kind == HostKind::kFolder; }
  const std::string& spelling() const { return name; }
  std::string path() const { return join_host_path(folder, name); }
  // The path of the name in capitals, as a new entry takes it.
  std::string capitals_path() const { return join_host_path(folder, dos_name); }
  // The entry stands for the temporary file (a host path) that waits in a
  // batch for its name.
  void stand_in(const std::string& temporary) {
    name = temporary.substr(temporary.rfind('/') + 1);
    kind = HostKind::kRegular;
  }
};

class PosixDrives final : public HostDriveMap {
 public:
  // Maps each letter to the folder named by its setting (the value of
  // DOSDRIVE_X, relative values taken from the working directory) or, with
  // no setting, to the real directory X or x in the working directory. The
  // working directory (a real path) becomes the start directory: its DOS
  // path when it lies inside a drive's folder, otherwise the root of the
  // highest letter that nothing maps.
  PosixDrives(const std::array<std::optional<std::string>, kDriveCount>& settings,
              const std::string& working_directory);

  // The host entry of a DOS file path; nullopt when the path is malformed,
  // names a root, its drive is not ready or a folder on the way is missing.
  std::optional<HostEntry> locate(std::string_view dos_path) const;

  // What is known of the folders' entries; every lookup goes through it.
  HostListings& listings() const { return listings_; }
  // Forgets what is known of the folders, after something outside the
  // program (a child process, the user at a prompt) may have changed them.
  void forget_entries() const;
  // Records in what is known of the folders that the source was renamed to
  // the target's name in capitals, or that the entry was removed.
  void moved(const HostEntry& source, const HostEntry& target) const;
  void removed(const HostEntry& entry) const;
  // Removes the regular files that spell the target's name otherwise, once
  // a file of the name stands: one file carries a name.
  void remove_other_spellings(const HostEntry& target) const;
  // The entries that spell the entry's name, in byte order.
  std::vector<NameEntry> entries_named(const HostEntry& entry) const;

 private:
  std::optional<std::string> host_folder(int drive, const std::vector<std::string>& components,
                                         size_t count) const override;
  // Each component must be an 8.3 name that leads back to this very entry.
  std::optional<std::vector<std::string>> dos_components(
      int drive, const std::string& host_path) const override;
  std::optional<std::string> setting_folder(const std::string& setting,
                                            const std::string& working_directory) const override;
  std::optional<std::string> local_folder(const std::string& working_directory,
                                          char name) const override;
  std::string local_name(char name) const override { return std::string("./") + name; }

  // What is known of the folders: answers to lookups, kept as a cache.
  mutable HostListings listings_;
  // The host folders that DOS folders ("C:QUILLDIR") were found to be.
  mutable std::unordered_map<std::string, std::string> folders_;
};

using HostDrives = PosixDrives;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_DRIVES_H_
