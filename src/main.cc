// The program's entry point: the platform of this process, one run.
#include <memory>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "commands/command_request.h"
#include "commands/commands.h"
#include "commands/dosbox_option.h"
#include "platform/platform_factory.h"
#include "run/command_line.h"
#include "run/run_state.h"
#include "run/run_upgrade.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // The drives come first: every command reads them.
  prtupg::DosboxOption dosbox = prtupg::take_dosbox_option(args);
  prtupg::PlatformOptions options;
  if (dosbox.error.empty()) options.dosbox_config = dosbox.file;
  std::string problem = dosbox.error;
  std::unique_ptr<prtupg::Platform> platform = prtupg::make_platform(
      argc > 0 ? argv[0] : nullptr, options, problem.empty() ? &problem : nullptr);
  if (!problem.empty()) {
    prtupg::report_usage(*platform, problem);
    platform->exit_process(prtupg::kExitUsage);
  }
  // The commands beside the upgrade begin with "--"; no upgrade does.
  prtupg::CommandRequest request = prtupg::parse_command_request(args);
  if (request.kind != prtupg::CommandRequest::Kind::kNotACommand) {
    prtupg::run_command(*platform, request);
  }
  prtupg::Run run(*platform);
  prtupg::run_upgrade(run, args);
}
