#include "base/end_of_run.h"

#include <cstdlib>

namespace prtupg {

void EndOfRun::raise(StatusCode code) const {
  if (handler_) handler_(code);
  std::abort();  // the handler does not return
}

}  // namespace prtupg
