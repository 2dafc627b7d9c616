// The platform of this process. Each implementation of Platform (a folder
// of src/platform that the build chooses) provides make_platform, so that
// the program's entry point names none of them.
#ifndef PRTUPG_PLATFORM_PLATFORM_FACTORY_H_
#define PRTUPG_PLATFORM_PLATFORM_FACTORY_H_

#include <memory>

#include "platform/platform.h"

namespace prtupg {

// The platform of the running process, set up from its argv[0] (null when
// the system gave none) and its environment.
std::unique_ptr<Platform> make_platform(const char* argv0);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_PLATFORM_FACTORY_H_
