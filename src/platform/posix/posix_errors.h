// The failures of the POSIX platform (platform/host_errors.h), told by errno.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_ERRORS_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_ERRORS_H_

#include "platform/host_errors.h"

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_ERRORS_H_
