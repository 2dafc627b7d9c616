#include "base/charge_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "base/end_of_run.h"
#include "base/memory_guard.h"
#include "base/status_codes.h"

namespace prtupg {
namespace {

// A reading's allocations and releases in order: a positive size is
// allocated, a negative one releases a block of that size.
const std::vector<int> kReading = {10, 20, -10, 30, 5, -20, 40, -5};

// Makes step i of the reading with checked_alloc.
void read_step(MemoryBudget& memory, size_t i, std::vector<Block>& held) {
  int step = kReading[i];
  if (step > 0) {
    held.push_back(checked_alloc(memory, static_cast<size_t>(step)));
    if (!held.back()) memory.end_of_run().raise(kMemoryShort);
    return;
  }
  auto block = std::find_if(held.begin(), held.end(), [step](const Block& b) {
    return b && b.size() == static_cast<size_t>(-step);
  });
  block->release();
}

long held_bytes(const std::vector<Block>& held) {
  long total = 0;
  for (const Block& block : held) total += static_cast<long>(block.size());
  return total;
}

// The trace of the reading, recorded on a budget that never runs short,
// with a mark before the first step and after each.
struct RecordedReading {
  ChargeTrace trace;
  std::vector<ChargeTrace::Mark> marks;

  RecordedReading() {
    EndOfRun end_of_run;
    MemoryBudget memory(end_of_run);
    memory.start(1L << 30);
    memory.record_into(&trace);
    std::vector<Block> held;
    marks.push_back(trace.mark());
    for (size_t i = 0; i < kReading.size(); ++i) {
      read_step(memory, i, held);
      marks.push_back(trace.mark());
    }
    memory.record_into(nullptr);
  }
};

// How a budget stands after charging, or where the run ended.
struct Standing {
  StatusCode ended = kOk;
  long free_memory = 0;
  long min_free_memory = 0;
  long allocations = 0;
  long held = 0;

  bool operator==(const Standing&) const = default;
  friend void PrintTo(const Standing& s, std::ostream* out) {
    *out << "{ended " << s.ended << ", free " << s.free_memory << ", min " << s.min_free_memory
         << ", allocations " << s.allocations << ", held " << s.held << "}";
  }
};

struct Ended {};

// Charges the reading up to `steps` on a budget of `total` bytes of which
// `charged` are in use, the allocator refusing after `refuse_after`,
// either directly or from the trace.
Standing charge(bool from_trace, long total, long refuse_after, size_t steps,
                const RecordedReading& recorded) {
  Standing standing;
  EndOfRun end_of_run;
  MemoryBudget memory(end_of_run);
  auto stand = [&standing, &memory] {
    standing.free_memory = memory.free_memory();
    standing.min_free_memory = memory.min_free_memory();
    standing.allocations = memory.allocations();
  };
  end_of_run.install([&](StatusCode code) {
    standing.ended = code;
    stand();
    throw Ended();
  });
  memory.start(total);
  Block in_use = checked_alloc(memory, 100);
  memory.refuse_allocations_after(refuse_after);
  std::vector<Block> held;
  try {
    if (from_trace) {
      held.push_back(charge_again(memory, recorded.trace, recorded.marks[steps]));
      standing.held = static_cast<long>(held.back().size());
    } else {
      for (size_t i = 0; i < steps; ++i) read_step(memory, i, held);
      standing.held = held_bytes(held);
    }
    stand();
  } catch (const Ended&) {
  }
  return standing;
}

// Charging again from the trace leaves the budget as making the same
// allocations does: the same free memory, low-water mark and allocation
// count, and, where memory runs short or the allocator refuses, the run
// ends at the same allocation with the same blocks held.
TEST(ChargeTraceTest, ChargingAgainStandsAsAllocatingDoes) {
  const RecordedReading recorded;
  const long ample = 100 + 75 + kSafetyMargin + 1;  // the reading's peak is 75 bytes
  for (size_t steps = 0; steps <= kReading.size(); ++steps) {
    for (long total = ample; total >= 100 + kSafetyMargin; --total) {
      std::string context = std::to_string(steps) + " steps, total " + std::to_string(total);
      EXPECT_EQ(charge(true, total, -1, steps, recorded), charge(false, total, -1, steps, recorded))
          << context;
    }
    for (long refuse_after = 0; refuse_after <= 5; ++refuse_after) {
      std::string context =
          std::to_string(steps) + " steps, refusing after " + std::to_string(refuse_after);
      EXPECT_EQ(charge(true, ample, refuse_after, steps, recorded),
                charge(false, ample, refuse_after, steps, recorded))
          << context;
    }
  }
}

TEST(ChargeTraceTest, MarksSumUpWhatTheReadingAsksAndHolds) {
  const RecordedReading recorded;
  const ChargeTrace::Mark& whole = recorded.marks.back();
  EXPECT_EQ(whole.events, kReading.size());
  EXPECT_EQ(whole.held, 70);          // 30 + 40
  EXPECT_EQ(whole.asks.deepest, 50);  // 20 + 30 held before the 5
  EXPECT_EQ(whole.asks.peak, 75);     // 30 + 5 + 40 just after the 40
  EXPECT_EQ(whole.asks.allocations, 5);
  EXPECT_EQ(recorded.marks[2].asks.peak, 30);  // the 20 beside the 10
  EXPECT_EQ(recorded.marks[2].held, 30);
}

}  // namespace
}  // namespace prtupg
