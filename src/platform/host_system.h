// The system the host platform (host_platform.h) is built over: its setup,
// drives and entries, console, keyboard and group-commit executor under the
// names Host*, and its file calls under names every system gives them.
#ifndef PRTUPG_PLATFORM_HOST_SYSTEM_H_
#define PRTUPG_PLATFORM_HOST_SYSTEM_H_

#ifdef _WIN32
#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_commit.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_drives.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_search.h"
#include "platform/win32/win32_setup.h"
#else
#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_commit.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_search.h"
#include "platform/posix/posix_setup.h"
#endif

#endif  // PRTUPG_PLATFORM_HOST_SYSTEM_H_
