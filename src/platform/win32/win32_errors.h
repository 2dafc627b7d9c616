// The failures of the Windows platform (platform/host_errors.h), told by
// GetLastError(): the error number is the Windows error code, the host path
// given in UTF-8.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_ERRORS_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_ERRORS_H_

#include <string>
#include <string_view>

#include "platform/host_errors.h"

namespace prtupg {

// UTF-16 as UTF-8, for reports, and back.
std::string utf8(std::wstring_view text);
std::wstring from_utf8(std::string_view bytes);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_ERRORS_H_
