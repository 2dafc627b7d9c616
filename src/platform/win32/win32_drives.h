// The drive letters of the Windows platform, the current drive and each
// drive's current directory, and the turning of DOS paths into host paths.
//
// A letter is the folder its DOSDRIVE_X variable names, else the folder X
// or x in the working directory at start-up (as on POSIX), else the real
// drive of that letter. Windows itself matches names without regard to
// case, so a DOS name is used as the host name as it is; every folder on
// the way must be a real folder, not a link, and no path leaves its
// drive's folder: components are 8.3 names and ".." stops at the root.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_DRIVES_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_DRIVES_H_

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_drive_map.h"
#include "platform/host_kind.h"
#include "platform/platform.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_listings.h"

namespace prtupg {

// Where a DOS file name leads on the host.
struct HostEntry {
  std::wstring folder;                         // the host folder that holds the entry
  std::string dos_name;                        // the name in capitals (code page 437)
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // of the existing entry

  bool exists() const { return attributes != INVALID_FILE_ATTRIBUTES; }
  bool is_folder() const { return exists() && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // A link (a reparse point) whatever it leads to, a folder, a plain file,
  // or a device.
  HostKind host_kind() const;
  // Windows matches names without regard to case: the entry is the name.
  const std::string& spelling() const { return dos_name; }
  std::wstring path() const;
  std::wstring capitals_path() const { return path(); }
  // The entry stands for the temporary file (a host path in UTF-8) that
  // waits in a batch for its name.
  void stand_in(const std::string& temporary);
};

class Win32Drives final : public HostDriveMap {
 public:
  // Maps each letter to the folder named by its setting (DOSDRIVE_X; a
  // relative value is taken from the working directory), or with no
  // setting to the folder X or x in the working directory, or to the real
  // drive ("X:\") when `real_drives` (a GetLogicalDrives mask) has it. The
  // working directory (its final path) becomes the start directory: its
  // DOS path when it lies inside a drive, otherwise the root of the highest
  // letter that nothing maps. A real drive holds no program of the DOS
  // world: an installed prtupg.exe does not lie on a DOS drive.
  Win32Drives(const std::array<std::optional<std::wstring>, kDriveCount>& settings,
              const std::wstring& working_directory, DWORD real_drives);

  // The host entry of a DOS file path; nullopt when the path is malformed,
  // names a root, its drive is not ready or a folder on the way is missing.
  // Its attributes come from the folder's listing (see Win32Listings).
  std::optional<HostEntry> locate(std::string_view dos_path) const;
  // What is known of the folders' entries.
  Win32Listings& listings() const { return listings_; }
  // Forgets what is known of the folders, after something outside the
  // program (a child process, the user at a prompt) may have changed them.
  void forget_entries() const { listings_.forget(); }
  // Records in what is known of the folders that the source was moved to
  // the target's name, or that the entry was removed.
  void moved(const HostEntry& source, const HostEntry& target) const;
  void removed(const HostEntry& entry) const;
  // A name has one entry on Windows: a move over it leaves no other.
  void remove_other_spellings(const HostEntry&) const {}
  // The entry of the name, when it exists: a name has one.
  std::vector<NameEntry> entries_named(const HostEntry& entry) const;

  // True when the letter is the machine's real drive.
  bool is_real(int drive) const { return real_[static_cast<size_t>(drive)]; }

 private:
  std::optional<std::wstring> host_folder(int drive, const std::vector<std::string>& components,
                                          size_t count) const override;
  std::optional<std::vector<std::string>> dos_components(
      int drive, const std::wstring& host_path) const override;
  bool holds_programs(int drive) const override { return !real_[static_cast<size_t>(drive)]; }
  std::optional<std::wstring> setting_folder(const std::wstring& setting,
                                             const std::wstring& working_directory) const override;
  std::optional<std::wstring> local_folder(const std::wstring& working_directory,
                                           char name) const override;
  std::string local_name(char name) const override { return std::string(".\\") + name; }
  bool take_system_drive(int drive) override;
  std::string also_looked_for(char letter) const override {
    return std::string(", no drive ") + letter + ":";
  }

  DWORD real_drives_;                     // the drives the system has
  std::array<bool, kDriveCount> real_{};  // the letter is the real drive
  mutable Win32Listings listings_;
};

using HostDrives = Win32Drives;
using HostListings = Win32Listings;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_DRIVES_H_
