// The cause of the latest failed operation of the POSIX platform, recorded
// where the failure is met, while errno still tells why.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_ERRORS_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_ERRORS_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

// Records the failure of the operation on the host path with errno's reason.
// Returns false, so that a failing step can end with `return fail(...)`.
bool fail(std::string_view operation, const std::string& host_path);
// Records a failure for a reason of the platform's own (errno not set).
bool fail_because(std::string_view operation, const std::string& host_path,
                  std::string_view reason);

// The failure recorded last on the calling thread.
const PlatformError& last_failure();

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_ERRORS_H_
