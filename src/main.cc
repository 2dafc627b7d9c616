// The program's entry point: the platform of this process, one run.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_factory.h"
#include "run/run_state.h"
#include "run/run_upgrade.h"

int main(int argc, char** argv) {
  std::unique_ptr<prtupg::Platform> platform =
      prtupg::make_platform(argc > 0 ? argv[0] : nullptr);
  prtupg::Run run(*platform);
  std::vector<std::string> args(argv, argv + argc);
  prtupg::run_upgrade(run, args);
}
