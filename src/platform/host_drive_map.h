// The drive letters of a host system as its folders: the drive map
// (drive_map.h) over host paths, with the mapping of each letter that every
// system shares. A letter is the folder its DOSDRIVE_X variable names, else
// the folder X or x in the working directory at start-up, else whatever
// drive of its own the system has for the letter; the working directory
// then becomes the start directory.
#ifndef PRTUPG_PLATFORM_HOST_DRIVE_MAP_H_
#define PRTUPG_PLATFORM_HOST_DRIVE_MAP_H_

#include <array>
#include <optional>
#include <string>

#include "platform/drive_map.h"
#include "platform/host_path.h"

namespace prtupg {

// Makes the host folder the process's working directory; false, the cause
// recorded, when that failed.
bool enter_host_folder(const HostPath& folder);

class HostDriveMap : public DriveMap<HostPath> {
 protected:
  bool enter(const HostPath& folder) const final { return enter_host_folder(folder); }

  // Maps each letter by its setting (the value of DOSDRIVE_X, nullopt when
  // it is not set) or, with none, by the rules above, and takes the start
  // directory from the working directory (as the system gives it: a real
  // or final path). Each letter's origin tells where its folder came from,
  // or what was looked for.
  void map_drives(const std::array<std::optional<HostPath>, kDriveCount>& settings,
                  const HostPath& working_directory);

  // The real folder a setting names, a relative value taken from the
  // working directory; nullopt when it names no folder.
  virtual std::optional<HostPath> setting_folder(const HostPath& setting,
                                                 const HostPath& working_directory) const = 0;
  // The folder of the one-letter name in the working directory, when it is
  // a real folder (not a link).
  virtual std::optional<HostPath> local_folder(const HostPath& working_directory,
                                               char name) const = 0;
  // "./X": the folder of the name in the working directory, in the
  // system's own words.
  virtual std::string local_name(char name) const = 0;
  // Maps a letter that nothing else maps to a drive of the system's own;
  // false when the system has none for it.
  virtual bool take_system_drive(int /*drive*/) { return false; }
  // What else a letter not mapped was looked for as (", no drive X:").
  virtual std::string also_looked_for(char /*letter*/) const { return ""; }
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_DRIVE_MAP_H_
