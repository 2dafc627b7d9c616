// The charges an operation made to a memory budget, in order: every checked
// allocation and every release, with what they asked of the budget up to
// each point. A cache that serves an operation's result without doing the
// operation charges the budget again from its trace, so that free memory,
// its low-water mark and the point where memory runs short are those of
// the operation itself.
#ifndef PRTUPG_BASE_CHARGE_TRACE_H_
#define PRTUPG_BASE_CHARGE_TRACE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace prtupg {

// What a run of allocations and releases asks of a budget, counted from
// where the run began: the most it holds before one of its allocations, the
// most it holds just after one, and how many allocations it makes.
struct ChargeSummary {
  long deepest = 0;
  long peak = 0;
  long allocations = 0;
};

class ChargeTrace {
 public:
  // A trace that only sums up, for a cache that charges again all at once
  // or not at all, keeps no events.
  enum class Events { kKept, kSummedOnly };
  explicit ChargeTrace(Events events = Events::kKept) : keep_events_(events == Events::kKept) {}

  // A point of the trace: the events before it, what they leave held and
  // what they ask.
  struct Mark {
    size_t events = 0;
    long held = 0;
    ChargeSummary asks;
  };

  void allocated(size_t size);
  void released(size_t size);

  Mark mark() const { return {count_, held_, asks_}; }
  // Each event in order, when they are kept: an allocation of that many
  // bytes when positive, a release of that many when negative.
  std::span<const int32_t> events() const { return events_; }

 private:
  bool keep_events_;
  std::vector<int32_t> events_;
  size_t count_ = 0;
  long held_ = 0;
  ChargeSummary asks_;
};

}  // namespace prtupg

#endif  // PRTUPG_BASE_CHARGE_TRACE_H_
