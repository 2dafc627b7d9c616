#include "commands/commands.h"

#include <cstdlib>
#include <string>

#include "base/status_codes.h"

namespace prtupg {

void run_command(Platform& platform, const CommandRequest& request) {
  if (request.kind != CommandRequest::Kind::kCommand) {
    platform.report("prtupg: " + request.error);
    platform.report("Usage:");
    std::string_view usage = commands_usage();
    while (!usage.empty()) {
      size_t end = usage.find('\n');
      platform.report(usage.substr(0, end));
      usage.remove_prefix(end == std::string_view::npos ? usage.size() : end + 1);
    }
    platform.exit_process(kExitUsage);
  }
  const Command& command = request.command;
  int status = kExitUsage;
  switch (command.kind) {
    case CommandKind::kPreview:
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
