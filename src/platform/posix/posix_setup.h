// What a PosixPlatform is built from; main() takes the process's own.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_SETUP_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_SETUP_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_map.h"

namespace prtupg {

struct PosixSetup {
  std::vector<std::string> environment;       // "NAME=value", passed on to children
  std::string executable = "/proc/self/exe";  // the program's file (links allowed)
  std::string argv0;                          // used when the executable is not known
  int input_fd = 0;                           // the keyboard
  int output_fd = 1;                          // the screen
  // The folders of the drives in place of the environment's DOSDRIVE_X
  // values (see DriveSetup), when set.
  std::optional<std::array<std::optional<std::string>, kDriveCount>> drive_settings;
};

using HostSetup = PosixSetup;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_SETUP_H_
