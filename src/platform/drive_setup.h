// What each drive letter stands for at start-up, from the DOSBox
// configuration (--dosbox), the DOSDRIVE_X variables and the ./X folders,
// in that order: a host folder, or a set of diskette images.
//
// DOSDRIVE_X names a folder, or one or more image files separated as PATH
// separates its folders (':' on POSIX, ';' on Windows). A letter the
// configuration maps never falls back to its variable or folder. Drive C:
// stays a folder: an image for it is refused, and the drive is not ready.
#ifndef PRTUPG_PLATFORM_DRIVE_SETUP_H_
#define PRTUPG_PLATFORM_DRIVE_SETUP_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dosbox_config.h"
#include "platform/drive_map.h"

namespace prtupg {

// What the setup asks of the host.
struct HostPaths {
  std::function<bool(const std::string&)> is_folder;  // links followed
  std::function<bool(const std::string&)> is_file;    // a regular file, links followed
  std::function<std::string(const std::string&)>
      absolute;  // relative paths from the working directory
  char list_separator = ':';
};

struct DriveSetup {
  // For the host platform's drives, in place of the DOSDRIVE_X values: a
  // folder's path; "" for a letter that must not be ready (an image, a
  // refused one); nullopt for the ./X folder.
  std::array<std::optional<std::string>, kDriveCount> settings;
  // The absolute paths of each image drive's images, in order.
  std::array<std::vector<std::string>, kDriveCount> images;
  // Where a drive's mapping came from when the setup made it, for a ready
  // drive ("imgmount a in /home/u/dosbox.conf:7") and for one that is not
  // ready ("mount c /x in ...: not a folder"); "" for the host's own words.
  std::array<std::string, kDriveCount> origins;
  std::array<std::string, kDriveCount> unready_origins;
  // Lines for standard error at start-up.
  std::vector<std::string> reports;

  // True when a drive is an image, or a mapping's origin is the setup's.
  bool changes_drives() const;
};

// `environment` holds the values of DOSDRIVE_A to DOSDRIVE_Z; `dosbox` the
// configuration read from the file `dosbox_file`, when one was given.
DriveSetup set_up_drives(const std::array<std::optional<std::string>, kDriveCount>& environment,
                         const DosboxConfig* dosbox, const std::string& dosbox_file,
                         const HostPaths& host);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_DRIVE_SETUP_H_
