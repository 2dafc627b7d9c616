/*
 * Carries one parsed request to the command it names and makes that command's status the exit
 * status of the process.
 */
#include "commands/commands.h"

#include <cstdlib>
#include <string>

#include "base/status_codes.h"
#include "run/command_line.h"

namespace prtupg {

void run_command(Platform& platform, const CommandRequest& request) {
  if (request.kind != CommandRequest::Kind::kCommand) {
    report_usage(platform, request.error);
    platform.exit_process(kExitUsage);
  }
  const Command& command = request.command;
  int status = kExitUsage;
  switch (command.kind) {
    case CommandKind::kPreview:
      // Needs no break: run_preview is declared [[noreturn]], so control does not go on into the
      // restore below.
      run_preview(platform, command);
    case CommandKind::kRestore:
      status = run_restore(platform, command);
      break;
    case CommandKind::kExplain:
      status = run_explain(platform, command);
      break;
    case CommandKind::kCheck:
      status = run_check(platform, command);
      break;
  }
  platform.exit_process(status);
  std::abort();  // exit_process does not return
}

}  // namespace prtupg
