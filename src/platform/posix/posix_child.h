// Child processes of a POSIX system: where a program is looked for
// (platform/host_child.h), and a program run with its standard output on
// the null device.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_CHILD_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_CHILD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_child.h"
#include "platform/platform.h"

namespace prtupg {

// Opens the null device for writing; -1 when it cannot be opened.
int open_null_device();

// Runs the executable at host path `file` with the arguments (argv[0]
// first) and the environment ("NAME=value" entries), its standard output on
// `output` (which stays the caller's), standard input and error inherited,
// in the process's working directory, and waits for it. kNotStarted when it
// could not be started; a child killed by a signal gives status 255.
// A terminating signal meanwhile (one install_exit_handlers() handles) is
// passed on to the child, and ends the process once the child is gone
// (see child_supervision.h), or, under a TerminatingSignalsHeld, when that
// hold ends.
ChildOutcome run_host_program(const std::string& file, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment, int output);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_CHILD_H_
