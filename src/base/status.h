// The result of a step below the run layer as it goes up: 0, a code the
// caller handles (a driver that fails, a file that cannot be had), or the
// end of the run, when going on is pointless. The layers below hand such a
// failure up with their result and the run layer ends the run; only
// memory running short ends it where it is met (end_of_run.h).
//
// A run ended where the failure is met kept every block held there charged
// until it exited, and the closing memory figures show it. The way back up
// releases those blocks, so the end carries the budget's charge at the
// moment it was met, and the run layer charges again what the way up gave
// back before it ends the run.
#ifndef PRTUPG_BASE_STATUS_H_
#define PRTUPG_BASE_STATUS_H_

#include "base/memory_guard.h"
#include "base/status_codes.h"

namespace prtupg {

class [[nodiscard]] Status {
 public:
  // A code for the caller; 0 is success.
  Status(StatusCode code = kOk) : code_(code) {}  // NOLINT(google-explicit-constructor)

  // The end of the run with the code, met now.
  static Status end_of_run(const MemoryBudget& memory, StatusCode code) {
    Status status(code);
    status.ends_run_ = true;
    status.charged_ = memory.charged();
    return status;
  }

  StatusCode code() const { return code_; }
  bool ok() const { return code_ == kOk && !ends_run_; }
  bool ends_run() const { return ends_run_; }
  // The budget's charge when the end was met.
  long charged() const { return charged_; }

  friend bool operator==(const Status& status, StatusCode code) { return status.code_ == code; }

 private:
  StatusCode code_;
  bool ends_run_ = false;
  long charged_ = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_BASE_STATUS_H_
