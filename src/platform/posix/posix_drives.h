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
#include <vector>

#include "platform/drive_map.h"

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

// The names in the host folder that equal the DOS name (in capitals)
// ignoring ASCII case, in ascending byte order.
std::vector<std::string> host_spellings(const std::string& folder, std::string_view dos_name);

// Records that the program removed or renamed the entry of that spelling,
// so that later lookups in the folder do not find it.
void note_host_entry_gone(const std::string& folder, const std::string& name);

// Forgets what is known of every folder's entries, after something outside
// the program (a child process) may have changed them.
void forget_host_listings();

// The host entry a DOS name stands for in the folder: its spelling, or
// nullopt when no entry has that name.
std::optional<std::string> find_host_name(const std::string& folder, std::string_view dos_name);

// Where a DOS file name leads on the host.
struct HostEntry {
  std::string folder;    // the host folder that holds the entry
  std::string dos_name;  // the name in capitals
  std::string name;      // the existing entry's spelling, else dos_name
  bool exists = false;   // an entry of that name (of any kind) exists

  std::string path() const { return join_host_path(folder, name); }
};

class PosixDrives final : public DriveMap<std::string> {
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

 private:
  std::optional<std::string> host_folder(int drive, const std::vector<std::string>& components,
                                         size_t count) const override;
  // Each component must be an 8.3 name that leads back to this very entry.
  std::optional<std::vector<std::string>> dos_components(
      int drive, const std::string& host_path) const override;
  bool enter(const std::string& folder) const override;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_DRIVES_H_
