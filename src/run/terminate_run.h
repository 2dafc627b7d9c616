// The single way out of a run once the command line has been accepted.
#ifndef PRTUPG_RUN_TERMINATE_RUN_H_
#define PRTUPG_RUN_TERMINATE_RUN_H_

#include <string_view>

#include "base/status_codes.h"

namespace prtupg {

struct Run;

// Puts the converted drivers in place, writes the closing log lines, shows
// the final report, restores the start drive and directory and ends the
// process with 0 (code 0 or above and STANDARD.DRV present) or 2.
[[noreturn]] void terminate_run(Run& run, StatusCode code);

// True when a directory search for the path finds a regular file.
bool file_exists(Run& run, std::string_view path);

}  // namespace prtupg

#endif  // PRTUPG_RUN_TERMINATE_RUN_H_
