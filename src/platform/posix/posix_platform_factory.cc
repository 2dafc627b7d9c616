// make_platform for a POSIX system: the PosixPlatform of this process.
#include <unistd.h>

#include "platform/platform_factory.h"
#include "platform/posix/posix_platform.h"

extern char** environ;

namespace prtupg {

std::unique_ptr<Platform> make_platform(const char* argv0) {
  return PosixPlatform::create(argv0, environ);
}

}  // namespace prtupg
