// The program's entry operation.
#ifndef PRTUPG_RUN_RUN_UPGRADE_H_
#define PRTUPG_RUN_RUN_UPGRADE_H_

#include <string>
#include <vector>

namespace prtupg {

struct Run;

// Runs the whole upgrade: args holds the program's own path, then the
// hard-disk and the diskette designators ("PRTUPG C: A:"). Never returns.
[[noreturn]] void run_upgrade(Run& run, const std::vector<std::string>& args);

// Shows the usage list in the window, cursor left at column 4, row 18.
void print_usage(Run& run);

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_UPGRADE_H_
