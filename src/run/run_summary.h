// The closing summary on standard error, after every run that got as far
// as the driver loop: what was converted and what not with which codes,
// what was fetched, where the drivers not converted are now and the
// command that puts them back; after a run that stopped early, where it
// stopped and how many drivers it never tried. It stands below the final
// screen, so it keeps to a few lines however many drivers failed.
#ifndef PRTUPG_RUN_RUN_SUMMARY_H_
#define PRTUPG_RUN_RUN_SUMMARY_H_

#include <string>
#include <string_view>

#include "base/status_codes.h"

namespace prtupg {

struct Run;

// Reports the summary of a run that ends with the code; nothing when the
// run ended before its driver loop and renamed no file. Called in the
// driver directory.
void report_summary(Run& run, StatusCode code);

// True for the codes of a driver that fail on a file operation (opening,
// creating or writing a driver), whose cause the platform tells.
bool is_platform_failure(StatusCode code);

// The text quoted for a POSIX shell when it holds anything but letters,
// digits and . _ - / : (which need none).
std::string shell_quoted(std::string_view text);

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_SUMMARY_H_
