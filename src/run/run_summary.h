// The closing summary on standard error, after every run that got as far
// as the driver loop: what was converted and what not with which codes,
// what was fetched, where the drivers not converted are now and the
// command that renames them back; after a run that stopped early, which
// drivers were never tried.
#ifndef PRTUPG_RUN_RUN_SUMMARY_H_
#define PRTUPG_RUN_RUN_SUMMARY_H_

#include "base/status_codes.h"

namespace prtupg {

struct Run;

// Reports the summary of a run that ends with the code; nothing when the
// run ended before its driver loop. Called in the driver directory.
void report_summary(Run& run, StatusCode code);

// True for the codes of a driver that fail on a file operation (opening,
// creating or writing a driver), whose cause the platform tells.
bool is_platform_failure(StatusCode code);

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_SUMMARY_H_
