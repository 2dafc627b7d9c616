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

#include "platform/drive_map.h"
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
  std::wstring path() const;
};

class Win32Drives final : public DriveMap<std::wstring> {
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

  // True when the letter is the machine's real drive.
  bool is_real(int drive) const { return real_[static_cast<size_t>(drive)]; }

 private:
  std::optional<std::wstring> host_folder(int drive, const std::vector<std::string>& components,
                                          size_t count) const override;
  std::optional<std::vector<std::string>> dos_components(
      int drive, const std::wstring& host_path) const override;
  bool enter(const std::wstring& folder) const override;
  bool holds_programs(int drive) const override { return !real_[static_cast<size_t>(drive)]; }

  std::array<bool, kDriveCount> real_{};  // the letter is the real drive
  mutable Win32Listings listings_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_DRIVES_H_
