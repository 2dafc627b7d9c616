#include "run/run_state.h"

#include "run/terminate_run.h"

namespace prtupg {

Run::Run(Platform& p) : RunContext(p) {
  end_of_run.install([this](StatusCode code) { terminate_run(*this, code); });
}

void Run::return_to_start() {
  (void)platform.select_drive(start_drive);
  (void)platform.change_directory(start_dir_path);
}

}  // namespace prtupg
