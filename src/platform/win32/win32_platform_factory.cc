// make_platform for Windows: the Win32Platform of this process.
#include "platform/platform_factory.h"
#include "platform/win32/win32_platform.h"

namespace prtupg {

std::unique_ptr<Platform> make_platform(const char* /*argv0*/) { return Win32Platform::create(); }

}  // namespace prtupg
