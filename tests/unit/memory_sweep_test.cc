// The whole program run in-process while memory runs short at every point
// in turn: the modelled budget lowered byte by byte from what the run needs
// down to the safety margin, and the allocator refusing each of the run's
// allocations in turn. Every run must end through the termination path
// with a complete log, no driver may be lost or half-written, and no
// converted driver may be left under its .$$$ name. The indexes over the
// support files must not move the point where memory runs short: every run
// leaves the same log, memory figures included, with and without them.
//
// Two worlds: the sample drives; and their three smallest drivers with
// sixty more of a printer that PRINTER.MFG does not know, so that the list
// of drivers not updated at the end of the run needs more memory than any
// conversion, and the shortfall falls in the exchange too.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/memory_guard.h"
#include "base/status_codes.h"
#include "support/dos_text.h"
#include "support/known_drivers.h"
#include "support/sample_world.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr long kFullBudget = 480000;

// The sample drives; with unknown printers, the three smallest of them and
// that many more drivers that fail.
void load_world(FakePlatform& platform, int unknown_printers) {
  load_sample_world(platform);
  if (unknown_printers == 0) return;
  platform.remove_file("C:\\QUILLDIR\\LASERJET.DRV");
  platform.remove_file("C:\\QUILLDIR\\LQ1500.DRV");
  for (int i = 0; i < unknown_printers; ++i) {
    std::string number = std::to_string(100 + i).substr(1);
    platform.put_file(std::string(kDriverDir) + "NOMOD" + number + ".DRV",
                      "S-MFG: :\"Nobody\"\r\nS-MOD: :\"Model " + number +
                          "\"\r\nS-TBL: :\"NONE\"\r\n######\r\nV-TSI: :1\r\n#1####\r\n"
                          "S-TF: :\"Courier\"\r\nV-HT: :12\r\n\r\nEND\r\n");
  }
}

// How one whole run ended.
struct Outcome {
  int status = 0;
  std::string log;     // DRVERR.LST, wherever the run wrote it
  std::string raised;  // what stands where the code is shown
  long allocations = 0;
};

Outcome run_in(TestWorld& world) {
  Outcome outcome;
  outcome.status = world.run_program();
  outcome.log = world.platform.file("C:\\QUILLDIR\\DRVERR.LST")
                    .value_or(world.platform.file("C:\\DRVERR.LST").value_or(""));
  outcome.raised = world.platform.screen_text(6, 17, 8);
  outcome.allocations = world.run->memory.allocations();
  return outcome;
}

// The code a run ended with, from its "MYEXIT = " line; 1 when the log
// has no closing lines.
int logged_code(const Outcome& outcome) {
  std::vector<std::string> lines = dos_lines(outcome.log);
  if (lines.size() < 4 || !lines[lines.size() - 4].starts_with("MYEXIT =  : ")) return 1;
  return std::stoi(lines[lines.size() - 4].substr(12));
}

// The log ends with the closing lines of the termination path for the code.
void expect_closing_lines(const Outcome& outcome, int code, const std::string& context) {
  std::vector<std::string> lines = dos_lines(outcome.log);
  ASSERT_GE(lines.size(), 5u) << context << ": log [" << outcome.log << "]";
  size_t n = lines.size();
  EXPECT_TRUE(lines[n - 3].starts_with("        starting free memory:  : ")) << context;
  EXPECT_TRUE(lines[n - 2].starts_with("minimum available during run:  : ")) << context;
  EXPECT_TRUE(lines[n - 1].starts_with("         free memory at exit:  : ")) << context;
  EXPECT_EQ(lines[n - 4], "MYEXIT =  : " + std::to_string(code)) << context;
  if (code != 0) {
    size_t terminated = lines[n - 5].starts_with("_was_good returned : ") ? n - 6 : n - 5;
    ASSERT_LT(terminated, n) << context;
    EXPECT_EQ(lines[terminated], "Terminated with  : " + std::to_string(code)) << context;
  }
}

// A world with the contents each of its drivers may have, learnt from an
// uninterrupted run.
class SweptDrivers {
 public:
  explicit SweptDrivers(int unknown_printers)
      : unknown_printers_(unknown_printers), known_(loaded(unknown_printers)) {
    TestWorld world;
    load_world(world.platform, unknown_printers);
    reference = run_in(world);
    known_.learn(world.platform);
  }

  // One whole run with the budget and the allocator set as given.
  Outcome run(TestWorld& world, long budget, long refuse_after, bool indexes = true) const {
    load_world(world.platform, unknown_printers_);
    world.platform.free_memory_at_start = budget;
    world.prepare_run = [refuse_after, indexes](prtupg::Run& fresh) {
      fresh.memory.refuse_allocations_after(refuse_after);
      fresh.conversion.indexes.enabled = indexes;
    };
    return run_in(world);
  }

  // The run as above without the indexes ends as the indexed one did.
  void expect_same_without_indexes(const Outcome& indexed, long budget, long refuse_after,
                                   const std::string& context) const {
    TestWorld world;
    Outcome plain = run(world, budget, refuse_after, false);
    EXPECT_EQ(plain.status, indexed.status) << context;
    EXPECT_EQ(plain.log, indexed.log) << context << ", without the indexes";
    EXPECT_EQ(plain.allocations, indexed.allocations) << context;
  }

  // Every driver present under NAME.DRV or NAME.OLD with one of its known
  // contents, no such file with any other content, and nothing left under
  // NAME.$$$: the end of the run put every converted driver in place.
  void expect_in_place(const FakePlatform& platform, const std::string& context) const {
    KnownDrivers::Faults faults = known_.check(platform, KnownDrivers::Places::kInPlace);
    for (const std::string& problem : faults.problems) ADD_FAILURE() << context << ": " << problem;
  }

  size_t drivers() const { return known_.size(); }
  Outcome reference;

 private:
  static KnownDrivers loaded(int unknown_printers) {
    FakePlatform platform;
    load_world(platform, unknown_printers);
    return KnownDrivers(platform);
  }

  int unknown_printers_;
  KnownDrivers known_;
};

// The sweeps' worlds: the sample drives, alone or with drivers of printers
// that PRINTER.MFG lacks.
struct SweptWorld {
  const char* name;
  int unknown_printers;
};

void PrintTo(const SweptWorld& world, std::ostream* out) { *out << world.name; }

class MemorySweepTest : public ::testing::TestWithParam<SweptWorld> {
 protected:
  SweptDrivers drivers{GetParam().unknown_printers};
};

TEST_P(MemorySweepTest, ReferenceRunCompletes) {
  EXPECT_EQ(drivers.reference.status, kExitCompleted);
  expect_closing_lines(drivers.reference, 0, "reference run");
  const int unknown = GetParam().unknown_printers;
  EXPECT_EQ(drivers.drivers(), unknown == 0 ? 5u : 3u + static_cast<size_t>(unknown));
}

// Below what the run needs, every budget ends the run with -118 through the
// termination path, wherever the shortfall falls: in the catalogue, in a
// conversion or in the exchange at the end.
TEST_P(MemorySweepTest, EveryBudgetShortfallEndsWithLowMemory) {
  // The least budget with which the run completes: a shortfall never
  // comes back with more memory, so it can be searched for.
  long low = kSafetyMargin;
  long high = kFullBudget;
  while (low < high) {
    long middle = (low + high) / 2;
    TestWorld world;
    if (logged_code(drivers.run(world, middle, -1)) == kMemoryShort) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  const long needed = low;

  std::set<long> failing_allocations;
  long steps = 0;
  for (long budget = needed - 1; budget >= kSafetyMargin; --budget) {
    std::string context = "budget " + std::to_string(budget);
    TestWorld world;
    Outcome outcome = drivers.run(world, budget, -1);
    ++steps;
    EXPECT_EQ(outcome.status, kExitFailed) << context;
    EXPECT_EQ(outcome.raised, " (-118) ") << context;
    expect_closing_lines(outcome, kMemoryShort, context);
    drivers.expect_in_place(world.platform, context);
    drivers.expect_same_without_indexes(outcome, budget, -1, context);
    failing_allocations.insert(outcome.allocations);
    if (HasFailure()) break;
  }
  TestWorld world;
  Outcome completed = drivers.run(world, needed, -1);
  EXPECT_EQ(completed.status, kExitCompleted);
  drivers.expect_same_without_indexes(completed, needed, -1, "the budget the run needs");
  drivers.expect_in_place(world.platform, "the budget the run needs");
  std::cout << "budget steps tried: " << steps << " (" << needed - 1 << " down to " << kSafetyMargin
            << " bytes), distinct failing allocations: " << failing_allocations.size()
            << ", drivers lost: 0\n";
}

// An allocator that gives no block, at each of the run's allocations in
// turn: the run ends through the termination path with one of the codes,
// or completes when the block was one the program can do without.
// On the sample drives: the drivers not updated of the other world add no
// allocation of another kind.
TEST(MemoryRefusalSweepTest, EveryRefusedAllocationEndsCleanly) {
  SweptDrivers drivers(0);
  const long allocations = drivers.reference.allocations;
  ASSERT_GT(allocations, 100);
  std::map<int, int> codes;
  for (long n = 0; n < allocations; ++n) {
    std::string context = "allocation " + std::to_string(n) + " refused";
    TestWorld world;
    Outcome outcome = drivers.run(world, kFullBudget, n);
    int code = logged_code(outcome);
    ++codes[code];
    EXPECT_TRUE(outcome.status == kExitCompleted || outcome.status == kExitFailed) << context;
    expect_closing_lines(outcome, code, context);
    drivers.expect_in_place(world.platform, context);
    drivers.expect_same_without_indexes(outcome, kFullBudget, n, context);
    if (HasFailure()) break;
  }
  std::cout << "refused allocations tried: " << allocations << ", codes:";
  for (const auto& [code, count] : codes) std::cout << " " << code << " x" << count;
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Worlds, MemorySweepTest,
                         ::testing::Values(SweptWorld{"sample drives", 0},
                                           SweptWorld{"sixty not updated", 60}));

}  // namespace
}  // namespace prtupg
