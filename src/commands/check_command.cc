#include "commands/commands.h"

namespace prtupg {

int run_check(Platform& platform, const Command&) {
  platform.report("prtupg: --check is not built yet");
  return 1;
}

}  // namespace prtupg
