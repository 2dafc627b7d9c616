// The commands beside the upgrade, each ending the process with its exit
// status.
#ifndef PRTUPG_COMMANDS_COMMANDS_H_
#define PRTUPG_COMMANDS_COMMANDS_H_

#include "commands/command_request.h"
#include "platform/platform.h"

namespace prtupg {

// Runs the command the command line gives, or, for a wrong one, says what
// is wrong and how the commands are given on standard error and ends with
// 255. Does not return.
[[noreturn]] void run_command(Platform& platform, const CommandRequest& request);

// The commands, each with its exit status.
[[noreturn]] void run_preview(Platform& platform, const Command& command);
int run_restore(Platform& platform, const Command& command);
int run_explain(Platform& platform, const Command& command);
int run_check(Platform& platform, const Command& command);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_COMMANDS_H_
