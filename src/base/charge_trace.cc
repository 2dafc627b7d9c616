#include "base/charge_trace.h"

#include <algorithm>

namespace prtupg {

void ChargeTrace::allocated(size_t size) {
  const long bytes = static_cast<long>(size);
  asks_.deepest = std::max(asks_.deepest, held_);
  asks_.peak = std::max(asks_.peak, held_ + bytes);
  ++asks_.allocations;
  held_ += bytes;
  ++count_;
  if (keep_events_) events_.push_back(static_cast<int32_t>(bytes));
}

void ChargeTrace::released(size_t size) {
  const long bytes = static_cast<long>(size);
  held_ -= bytes;
  ++count_;
  if (keep_events_) events_.push_back(static_cast<int32_t>(-bytes));
}

}  // namespace prtupg
