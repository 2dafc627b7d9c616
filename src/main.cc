// The program's entry point: the platform of this process, one run.
#include <memory>
#include <string>
#include <vector>

#include "commands/command_request.h"
#include "commands/commands.h"
#include "platform/platform_factory.h"
#include "run/run_state.h"
#include "run/run_upgrade.h"

int main(int argc, char** argv) {
  std::unique_ptr<prtupg::Platform> platform = prtupg::make_platform(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args(argv, argv + argc);
  // The commands beside the upgrade begin with "--"; no upgrade does.
  prtupg::CommandRequest request = prtupg::parse_command_request(args);
  if (request.kind != prtupg::CommandRequest::Kind::kNotACommand) {
    prtupg::run_command(*platform, request);
  }
  prtupg::Run run(*platform);
  prtupg::run_upgrade(run, args);
}
