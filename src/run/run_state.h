// The whole state of one upgrade run: the context that every layer shares,
// the diskettes' and the conversion's own parts, and what start-up and the
// termination keep. One Run exists per process (tests make one per
// in-process run).
#ifndef PRTUPG_RUN_RUN_STATE_H_
#define PRTUPG_RUN_RUN_STATE_H_

#include <set>
#include <string>

#include "base/run_context.h"
#include "convert/conversion.h"
#include "diskettes/diskettes.h"
#include "platform/platform.h"
#include "run/evaluate_results.h"
#include "run/run_observer.h"
#include "run/run_results.h"

namespace prtupg {

struct Run : RunContext {
  // Installs terminate_run as the end of the run.
  explicit Run(Platform& p);

  Diskettes diskettes{*this};
  Conversion conversion{*this, diskettes};

  // Start-up.
  int start_drive = 0;
  std::string start_dir_path;
  bool directory_switched = false;

  // Makes the start drive and its directory current again, as far as the
  // host lets it: the run ends there either way.
  void return_to_start();

  // Set once terminate_run has begun.
  bool terminating = false;

  // What the driver loop and the exchange did, for the closing summary,
  // and the codes whose cause has been reported.
  RunResults results;
  std::set<StatusCode> reported_codes;

  // Told of the drivers and the end of the run, when set.
  RunObserver* observer = nullptr;

  // Filled by evaluate_results; lives until the process ends.
  NotUpdatedList not_updated;
};

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_STATE_H_
