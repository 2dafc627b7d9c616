// The single way out of a run once the command line has been accepted.
#ifndef PRTUPG_RUN_TERMINATE_RUN_H_
#define PRTUPG_RUN_TERMINATE_RUN_H_

#include <string_view>

#include "base/status.h"
#include "base/status_codes.h"

namespace prtupg {

struct Run;

// Puts the converted drivers in place, writes the closing log lines, shows
// the final report, restores the start drive and directory and ends the
// process with 0 (code 0 or above and STANDARD.DRV present) or 2.
[[noreturn]] void terminate_run(Run& run, StatusCode code);

// The same for the end of the run that a layer below met and handed up.
// The blocks held where it was met stay charged until the process ends,
// as when the run ended there: what the way up released is charged again,
// so that the closing memory figures are those of that moment.
[[noreturn]] void terminate_run(Run& run, const Status& end);

// True when a directory search for the path finds a regular file.
bool file_exists(Run& run, std::string_view path);

}  // namespace prtupg

#endif  // PRTUPG_RUN_TERMINATE_RUN_H_
