// What a Win32Platform is built from; create() takes the process's own.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_SETUP_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_SETUP_H_

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "platform/drive_map.h"

namespace prtupg {

struct Win32Setup {
  // The values of DOSDRIVE_A to DOSDRIVE_Z (nullopt when not set).
  std::array<std::optional<std::wstring>, kDriveCount> drive_settings;
  DWORD real_drives = 0;                // the drives the system has, as GetLogicalDrives gives them
  std::wstring path;                    // the PATH value the extractor is looked for in
  std::wstring executable;              // the program's file
  HANDLE input = INVALID_HANDLE_VALUE;  // the keyboard
  HANDLE output = INVALID_HANDLE_VALUE;  // the screen
  HANDLE error = INVALID_HANDLE_VALUE;   // for report()
};

using HostSetup = Win32Setup;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_SETUP_H_
