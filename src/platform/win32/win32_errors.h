// The cause of the latest failed operation of the Windows platform,
// recorded where the failure is met, while GetLastError() still tells why.
// The error number is the Windows error code; the host path is given in
// UTF-8.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_ERRORS_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_ERRORS_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

// Records the failure of the operation on the host path with the reason
// GetLastError() gives. Returns false, so that a failing step can end with
// `return fail(...)`; the last error is left as it was.
bool fail(std::string_view operation, const std::wstring& host_path);
// Records a failure for a reason of the platform's own.
bool fail_because(std::string_view operation, const std::wstring& host_path,
                  std::string_view reason);

// The failure recorded last on the calling thread.
const PlatformError& last_failure();

// UTF-16 as UTF-8, for reports, and back.
std::string utf8(std::wstring_view text);
std::wstring from_utf8(std::string_view bytes);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_ERRORS_H_
