// The end of a run where memory runs short: the memory guard, wherever it
// is met, ends the run with its status code. Every other failure that makes
// going on pointless goes up to the run layer with its result (status.h).
// What ending a run does (the exchange of driver files, the closing log
// lines, the final report, the process exit) belongs to the top of the
// program, which installs it here.
#ifndef PRTUPG_BASE_END_OF_RUN_H_
#define PRTUPG_BASE_END_OF_RUN_H_

#include <functional>
#include <utility>

#include "base/status_codes.h"

namespace prtupg {

class EndOfRun {
 public:
  // Ends the run with the code; it does not return.
  using Handler = std::function<void(StatusCode)>;

  void install(Handler handler) { handler_ = std::move(handler); }

  // Ends the run with the code through the installed handler. Without one
  // (a layer used on its own) the process aborts.
  [[noreturn]] void raise(StatusCode code) const;

 private:
  Handler handler_;
};

}  // namespace prtupg

#endif  // PRTUPG_BASE_END_OF_RUN_H_
