// The program's entry point: the POSIX platform of this process, one run.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "run/run_state.h"
#include "run/run_upgrade.h"

extern char** environ;

int main(int argc, char** argv) {
  std::unique_ptr<prtupg::PosixPlatform> platform =
      prtupg::PosixPlatform::create(argc > 0 ? argv[0] : nullptr, environ);
  prtupg::Run run(*platform);
  std::vector<std::string> args(argv, argv + argc);
  prtupg::run_upgrade(run, args);
}
