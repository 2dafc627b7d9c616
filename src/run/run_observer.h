// What an upgrade run tells a watcher of it: the drivers it found, each
// driver's outcome, and the code it ends with. The preview watches a run;
// the upgrade itself has no watcher.
#ifndef PRTUPG_RUN_RUN_OBSERVER_H_
#define PRTUPG_RUN_RUN_OBSERVER_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/status_codes.h"

namespace prtupg {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The drivers of the directory search, in the order the run takes them.
  virtual void drivers_found(const std::vector<std::string>& names) = 0;
  virtual void driver_started(std::string_view name) = 0;
  // The code the conversion returned, which the run logs unless it is 0.
  virtual void driver_finished(std::string_view name, StatusCode code) = 0;
  // The end of the run has begun with the code (before the exchange).
  virtual void run_ending(StatusCode code) = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_OBSERVER_H_
