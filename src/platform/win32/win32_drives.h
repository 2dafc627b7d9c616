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

#include "platform/win32/win32_host.h"

namespace prtupg {

inline constexpr int kDriveCount = 26;

// Where a DOS file name leads on the host.
struct HostEntry {
  std::wstring folder;    // the host folder that holds the entry
  std::string dos_name;   // the name in capitals (code page 437)
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // of the existing entry

  bool exists() const { return attributes != INVALID_FILE_ATTRIBUTES; }
  bool is_folder() const { return exists() && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  std::wstring path() const;
};

class Win32Drives {
 public:
  // Maps each letter to the folder named by its setting (DOSDRIVE_X; a
  // relative value is taken from the working directory), or with no
  // setting to the folder X or x in the working directory, or to the real
  // drive when `real_drives` (a GetLogicalDrives mask) has it. The working
  // directory (its final path) becomes the start directory: its DOS path
  // when it lies inside a drive, otherwise the root of the highest letter
  // that nothing maps.
  Win32Drives(const std::array<std::optional<std::wstring>, kDriveCount>& settings,
              const std::wstring& working_directory, DWORD real_drives);

  // The host folder of the drive's root ("X:\" for a real drive); empty for
  // a drive that is not ready.
  const std::wstring& root(int drive) const;
  bool ready(int drive) const;
  int current() const { return current_; }
  // The letter that presents the working directory, or -1.
  int presented() const { return presented_; }

  // Makes the drive current and the process's working directory the host
  // folder of its current directory (the root when that folder has gone).
  // False when the drive is not ready or the folder cannot be entered.
  bool select(int drive);
  // "" for the root, "QUILLDIR\SUB" below it; "" for a drive not ready.
  std::string current_directory(int drive) const;
  // Makes the directory current on its drive, and follows it with the
  // process's working directory when the drive is current. False when it
  // is not an existing folder.
  bool change_directory(std::string_view dos_path);

  // The host entry of a DOS file path; nullopt when the path is malformed,
  // names a root, its drive is not ready or a folder on the way is missing.
  std::optional<HostEntry> locate(std::string_view dos_path) const;
  // The host folder of a DOS directory path ("" is the current directory).
  std::optional<std::wstring> locate_folder(std::string_view dos_path) const;
  // The DOS path ("A:\PRTUPG.EXE") of a final host path inside the folder
  // that a setting or a folder in the working directory maps (the deepest,
  // when folders nest), when each component is an 8.3 name. A real drive
  // is no such folder: an installed program does not lie on a DOS drive.
  std::optional<std::string> dos_path_of(const std::wstring& host_path) const;

 private:
  std::optional<std::wstring> host_folder(int drive, const std::vector<std::string>& components,
                                          size_t count) const;
  std::optional<std::vector<std::string>> dos_components(int drive,
                                                         const std::wstring& host_path) const;
  std::optional<std::pair<int, std::vector<std::string>>> dos_location(
      const std::wstring& host_path, bool folders_only) const;
  std::optional<std::pair<int, std::vector<std::string>>> resolve(std::string_view dos_path) const;

  std::array<std::wstring, kDriveCount> roots_;
  std::array<bool, kDriveCount> real_{};  // the letter is the real drive
  std::array<std::string, kDriveCount> directories_;
  int current_ = 0;
  int presented_ = -1;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_DRIVES_H_
