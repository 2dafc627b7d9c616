// Child processes of Windows: where a program is looked for
// (platform/host_child.h), and a program run with its standard output on
// the null device.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_CHILD_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_CHILD_H_

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_child.h"
#include "platform/platform.h"
#include "platform/win32/win32_handle.h"

namespace prtupg {

// The command line that gives the child exactly these arguments, quoted as
// the C runtime's parsing (CommandLineToArgvW) undoes it.
std::wstring command_line(const std::vector<std::wstring>& argv);

// The null device, open for writing, as a handle a child can inherit;
// invalid when it cannot be opened.
UniqueHandle open_null_device();

// Runs the program at host path `file` with the arguments (argv[0] first),
// its standard output on `output` (which stays the caller's), standard
// input and error inherited, in the folder, and waits for it. kNotStarted
// when it could not be started; an exit status above 255 (a crash, or a
// process ended by Ctrl-C) gives 255. A console control event meanwhile
// ends the process once the child is gone (see child_supervision.h).
ChildOutcome run_host_program(const std::wstring& file, const std::vector<std::wstring>& argv,
                              const std::wstring& folder, HANDLE output);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_CHILD_H_
