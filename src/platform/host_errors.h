// The cause of the latest failed operation of the host platform, recorded
// where the failure is met, while the system's error number still tells
// why. Each thread has its own.
#ifndef PRTUPG_PLATFORM_HOST_ERRORS_H_
#define PRTUPG_PLATFORM_HOST_ERRORS_H_

#include <string>
#include <string_view>

#include "platform/host_path.h"
#include "platform/platform.h"

namespace prtupg {

// Records the failure of the operation on the host path with the reason the
// system's error number (errno, GetLastError()) gives, which is left as it
// was. Returns false, so that a failing step can end with
// `return fail(...)`.
bool fail(std::string_view operation, const HostPath& host_path);
// Records a failure for a reason of the platform's own.
bool fail_because(std::string_view operation, const HostPath& host_path, std::string_view reason);
// Records that the entry (a folder when `folder`) does not exist, with the
// system's own error number for that.
bool fail_missing(std::string_view operation, const HostPath& host_path, bool folder);
// The failure recorded last on the calling thread.
const PlatformError& last_failure();

// For the systems' fail(): records the failure with the system's number
// and words for it.
bool record_failure(std::string_view operation, const HostPath& host_path, int number,
                    std::string reason);

// Why a link in the way of a folder is refused, in the system's words.
extern const std::string_view kUnfollowedLink;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_ERRORS_H_
