// The platform of this process. Each implementation of Platform (a folder
// of src/platform that the build chooses) provides make_platform, so that
// the program's entry point names none of them.
#ifndef PRTUPG_PLATFORM_PLATFORM_FACTORY_H_
#define PRTUPG_PLATFORM_PLATFORM_FACTORY_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace prtupg {

// What the command line adds to the environment's setup.
struct PlatformOptions {
  // --dosbox FILE: the drives the DOSBox configuration maps come first.
  std::optional<std::string> dosbox_config;
};

// The platform of the running process, set up from its argv[0] (null when
// the system gave none), its environment and the options: the drives of
// the DOSBox configuration, DOSDRIVE_X (a folder, or diskette images) and
// the ./X folders (see DriveSetup). The lines it passes over and the
// drives it refuses are told on standard error. When the configuration
// cannot be read, *problem (when given) says why, and the drives are
// mapped without it.
std::unique_ptr<Platform> make_platform(const char* argv0, const PlatformOptions& options = {},
                                        std::string* problem = nullptr);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_PLATFORM_FACTORY_H_
