// The whole program run in-process while the power goes at every step that
// changes the disk, in turn: a write, a file created, a commit joining the
// pending batch, each step of a barrier (the data synced, each rename, each
// folder synced, each removal), each rename and removal of the exchange, the
// extractor's run. After each cut the disk holds only what was durable
// (the test platform drops unsynced data, creations, renames and removals),
// and every driver must be there complete, its original, first-pass or
// converted contents under NAME.DRV, NAME.OLD or NAME.$$$ (the names
// docs/recovery.md explains); then a run to the end, and one more after the
// recommendation (the .OLD drivers renamed to .DRV), must leave the files
// an uncut run leaves.
//
// The log an earlier run left must survive too, as DRVERR.LST or as its
// backup DRVERR.BAK.
//
// The worlds: the sample drives with a DIABLO.OLD an earlier run left and
// one more Epson driver, where LQ1500's first pass is written back in place,
// LASERJET's name list is fetched from the diskette while the Epson driver
// waits in the batch, DIABLO names a printer PRINTER.MFG does not know and
// the exchange renames it over the earlier .OLD; the same on a
// disk that fills at a final write (-129); and with a memory budget that
// runs out (-118), both at the conversion of a large driver after the
// others. The batch holds two files, so barriers fall mid-run.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/memory_guard.h"
#include "base/status_codes.h"
#include "support/known_drivers.h"
#include "support/sample_world.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr long kFullBudget = 480000;
const std::string kEarlierOld = "S-MFG: :\"Diablo\"\r\nS-MOD: :\"620\"\r\n\r\nEND\r\n";
const std::string kEarlierLog = "DIABLO.DRV : -122\r\nMYEXIT =  : 0\r\n";

// A driver of an Epson printer with many symbol sets, larger than the rest
// together, and last in directory order: the disk and the memory run short
// at its conversion, after the others.
std::string big_driver() {
  std::string text = "S-MFG: :\"Epson X\"\r\nS-MOD: :\"FX-80\"\r\nS-TBL: :\"EPSOLD\"\r\n";
  for (int i = 1; i <= 150; ++i) {
    text += i == 1 ? "######\r\n" : "------\r\n";
    text += "S-TSN: :\"Symbol set " + std::to_string(i) + " of a big driver\"\r\nV-TSI: :1\r\n";
  }
  return text +
         "#1####\r\nS-TF: :\"Courier\"\r\nS-FS: :\"Courier 10 cpi\"\r\nV-WD: :10\r\n"
         "V-HT: :12\r\n\r\nEND\r\n";
}

void load_world(FakePlatform& platform) {
  load_sample_world(platform);
  platform.put_file(std::string(kDriverDir) + "DIABLO.OLD", kEarlierOld);
  platform.put_file(std::string(kDriverDir) + "DRVERR.LST", kEarlierLog);
  // Converted before LASERJET's list is fetched: the fetch meets a batch.
  platform.put_file(std::string(kDriverDir) + "AEPSON.DRV",
                    platform.file(std::string(kDriverDir) + "STANDARD.DRV").value_or(""));
  platform.put_file(std::string(kDriverDir) + "ZZBIG.DRV", big_driver());
  platform.batch_limit = 2;
}

// The limits a run meets, and whether the barriers of full batches reach
// the disk late, after the next batch's files (FakePlatform::overlap_barriers).
struct Limits {
  std::optional<size_t> disk_capacity;
  long memory = kFullBudget;
  bool overlap = false;
};

// Runs the program under the limits, the power cut at the step given; true
// when the power went.
bool run_under(TestWorld& world, const Limits& limits, std::optional<long> cut) {
  world.platform.set_disk_capacity(limits.disk_capacity);
  world.platform.free_memory_at_start = limits.memory;
  world.platform.overlap_barriers = limits.overlap;
  world.platform.cut_power_at = cut;
  world.platform.type("n");  // no list of the drivers not updated
  try {
    world.run_program();
  } catch (const PowerCut&) {
    return true;
  }
  return false;
}

// The code the run ended with, as the frame's bottom line shows it (the log
// may have no room for it).
int code_shown(const FakePlatform& platform) {
  std::string shown = platform.screen_text(6, 17, 8);
  if (shown.starts_with(" (") && shown.find(") ") != std::string::npos) {
    return std::stoi(shown.substr(2));
  }
  return kOk;
}

// The files of the driver directory, the log left out.
std::map<std::string, std::string> files_of(const FakePlatform& platform) {
  std::map<std::string, std::string> files;
  for (const std::string& name : platform.list_files(kDriverDir)) {
    if (name != "DRVERR.LST" && name != "DRVERR.BAK") {
      files[name] = platform.file(kDriverDir + name).value_or("");
    }
  }
  return files;
}

// As the recommendation says: the .OLD drivers renamed to .DRV, and the
// program run once more, with room and memory.
void follow_the_recommendation(TestWorld& world) {
  for (const std::string& name : world.platform.list_files(kDriverDir)) {
    if (name.ends_with(".OLD")) {
      world.platform.rename_file(kDriverDir + name, kDriverDir + base_name(name) + ".DRV");
    }
  }
  run_under(world, Limits{}, std::nullopt);
}

// A world's uncut run under the limits, and what it leaves.
struct Reference {
  explicit Reference(const Limits& run_limits) : limits(run_limits), known(loaded()) {
    TestWorld world;
    load_world(world.platform);
    run_under(world, limits, std::nullopt);
    steps = static_cast<long>(world.platform.disk_steps().size());
    step_names = world.platform.disk_steps();
    code = code_shown(world.platform);
    files = files_of(world.platform);
    known.learn(world.platform);
    in_place = known.check(world.platform, KnownDrivers::Places::kInPlace).problems;
    run_under(world, Limits{}, std::nullopt);
    follow_the_recommendation(world);
    settled = files_of(world.platform);
  }
  static KnownDrivers loaded() {
    FakePlatform platform;
    load_world(platform);
    return KnownDrivers(platform);
  }

  Limits limits;
  KnownDrivers known;
  long steps = 0;
  std::vector<std::string> step_names;
  int code = 0;
  std::vector<std::string> in_place;           // what the end of the uncut run left out of place
  std::map<std::string, std::string> files;    // left by the uncut run
  std::map<std::string, std::string> settled;  // after a run to the end and the recommendation
};

// The largest disk at which a final write fails (-129), and the largest
// memory budget at which the run runs short (-118): each shortfall falls
// where the run needs the most, at the conversion of the large driver.
int code_under(const Limits& limits) {
  TestWorld world;
  load_world(world.platform);
  run_under(world, limits, std::nullopt);
  return code_shown(world.platform);
}

Limits final_write_fails(bool overlap) {
  FakePlatform platform;
  load_world(platform);
  size_t low = platform.disk_used();
  size_t high = low + 1000000;
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (code_under(Limits{middle, kFullBudget, overlap}) == kOk) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  size_t capacity = low - 1;
  while (code_under(Limits{capacity, kFullBudget, overlap}) != kFinalWriteFailed) --capacity;
  return Limits{capacity, kFullBudget, overlap};
}

Limits memory_runs_short(bool overlap) {
  long low = kSafetyMargin;
  long high = kFullBudget;
  while (low < high) {
    long middle = (low + high) / 2;
    if (code_under(Limits{std::nullopt, middle, overlap}) == kMemoryShort) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return Limits{std::nullopt, low - 1, overlap};
}

const char* model_name(CutModel model) {
  switch (model) {
    case CutModel::kSyncedOnly:
      return "only what was synced on the disk";
    case CutModel::kEntriesWritten:
      return "every folder change on the disk, file contents only as synced";
    case CutModel::kRemovalsFirst:
      return "what was synced and the removals since on the disk";
    case CutModel::kProcessKilled:
      return "the process killed";
  }
  return "";
}

struct World {
  const char* name;
  Limits (*limits)();
  int code;  // what the uncut run ends with
};

class PowerCutSweepTest : public ::testing::TestWithParam<World> {};

TEST_P(PowerCutSweepTest, EveryDriverSurvivesACutAtEveryStep) {
  const World& param = GetParam();
  const Reference uncut(param.limits());
  ASSERT_EQ(uncut.code, param.code);
  EXPECT_EQ(uncut.in_place, std::vector<std::string>());
  const Reference normal{Limits{}};
  ASSERT_GT(uncut.steps, 10);
  if (uncut.limits.overlap) {
    Limits in_place = uncut.limits;
    in_place.overlap = false;
    EXPECT_NE(uncut.step_names, Reference(in_place).step_names)
        << "no barrier of this world reaches the disk late";
  }

  size_t cuts = 0;
  size_t checked = 0;
  size_t lost = 0;
  for (long step = 1; step <= uncut.steps && !HasFailure(); ++step) {
    for (CutModel model : kAllCutModels) {
      TestWorld world;
      load_world(world.platform);
      ASSERT_TRUE(run_under(world, uncut.limits, step)) << "step " << step;
      const std::string context = std::string(param.name) + ", power cut at step " +
                                  std::to_string(step) + " (" + world.platform.disk_steps().back() +
                                  "), " + model_name(model);
      world.platform.restore_power(model);
      ++cuts;
      KnownDrivers::Faults faults =
          uncut.known.check(world.platform, KnownDrivers::Places::kAnywhere);
      for (const std::string& problem : faults.problems)
        ADD_FAILURE() << context << ": " << problem;
      // The earlier run's log is kept as DRVERR.BAK before this run's
      // first line empties it.
      const std::string log_dir = kDriverDir;
      EXPECT_TRUE(world.platform.file(log_dir + "DRVERR.LST") == kEarlierLog ||
                  world.platform.file(log_dir + "DRVERR.BAK") == kEarlierLog)
          << context << ": the earlier log lost";
      checked += uncut.known.size();
      lost += faults.lost.size();

      // A run to the end finishes what the cut interrupted; where the uncut
      // run kept drivers as .OLD, so does the recommendation.
      run_under(world, Limits{}, std::nullopt);
      if (param.code == kOk) {
        EXPECT_EQ(files_of(world.platform), normal.files) << context << ", then a run to the end";
      }
      follow_the_recommendation(world);
      EXPECT_EQ(files_of(world.platform), normal.settled)
          << context << ", then a run to the end and the recommendation";
    }
  }
  std::cout << param.name << ": power cut at each of " << uncut.steps << " steps, " << cuts
            << " cut points (4 models of what reached the disk), " << checked
            << " drivers checked, drivers lost: " << lost << "\n";
}

// A planner that gets the order of a barrier wrong is caught by the same
// sweep: each broken plan below loses or damages drivers at some cut.
struct BrokenPlanner {
  const char* name;
  void (*mutate)(BarrierPlan& plan);
};
const BrokenPlanner kBrokenPlanners[] = {
    {"removals before the folder sync",
     [](BarrierPlan& plan) {
       for (BarrierPlan::Removal& removal : plan.removals) removal.after_sync.reset();
     }},
    {"no barrier before the exchange (nothing made durable)",
     [](BarrierPlan& plan) {
       plan.sync_data = false;
       plan.folders.clear();
     }},
};

TEST(BrokenPlannerTest, ThePowerCutSweepCatchesIt) {
  const Reference normal{Limits{}};
  for (const BrokenPlanner& broken : kBrokenPlanners) {
    TestWorld reference;
    load_world(reference.platform);
    reference.platform.plan_hook = broken.mutate;
    run_under(reference, Limits{}, std::nullopt);
    long steps = static_cast<long>(reference.platform.disk_steps().size());
    size_t problems = 0;
    for (long step = 1; step <= steps; ++step) {
      for (CutModel model : kAllCutModels) {
        TestWorld world;
        load_world(world.platform);
        world.platform.plan_hook = broken.mutate;
        if (!run_under(world, Limits{}, step)) continue;
        world.platform.restore_power(model);
        problems +=
            normal.known.check(world.platform, KnownDrivers::Places::kAnywhere).problems.size();
      }
    }
    EXPECT_GT(problems, 0u) << broken.name << ": not caught";
    std::cout << "broken planner, " << broken.name << ": " << steps
              << " steps cut, drivers lost or damaged: " << problems << "\n";
  }
}

// A barrier that fails, each in turn, loses the writes of its batch, as a
// failed final write loses its driver, and the run ends as it does then:
// -129, the write-failure list and the recommendation, every driver in its
// place with its original or converted contents. Only the barrier after
// the exchange, which renames nothing, cannot fail.
class FailedBarrierSweepTest : public ::testing::TestWithParam<bool> {};

TEST_P(FailedBarrierSweepTest, EachFailedBarrierEndsTheRunAsAFailedFinalWrite) {
  const Reference normal{Limits{}};
  long failed = 0;
  Limits limits;
  limits.overlap = GetParam();
  for (long barrier = 1;; ++barrier) {
    TestWorld world;
    load_world(world.platform);
    world.platform.failing_barrier = barrier;
    run_under(world, limits, std::nullopt);
    const std::string context = "barrier " + std::to_string(barrier) + " failing";
    if (code_shown(world.platform) == kOk) {
      EXPECT_EQ(world.platform.barriers, barrier) << context << ": not the last barrier";
      break;
    }
    ++failed;
    EXPECT_EQ(code_shown(world.platform), kFinalWriteFailed) << context;
    EXPECT_EQ(world.platform.exit_status, kExitFailed) << context;
    std::string log = world.platform.file(std::string(kDriverDir) + "DRVERR.LST").value_or("");
    EXPECT_NE(log.find("Terminated with  : -129\r\n"), std::string::npos) << context << log;
    EXPECT_NE(log.find("MYEXIT =  : -129\r\n"), std::string::npos) << context << log;
    const std::string& printed = world.platform.printed();
    EXPECT_NE(printed.find("A failure occurred writing to disk during driver upgrading,"),
              std::string::npos)
        << context;
    EXPECT_NE(printed.find("Recommendation:  make more disk space available.  Then"),
              std::string::npos)
        << context;
    for (const std::string& problem :
         normal.known.check(world.platform, KnownDrivers::Places::kInPlace).problems) {
      ADD_FAILURE() << context << ": " << problem;
    }
    if (HasFailure()) break;
  }
  EXPECT_GE(failed, 3);
  std::cout << "barriers failed in turn: " << failed << ", drivers lost: 0\n";
}

// The same when a barrier's folder sync fails, each in turn: the files of
// its batch have their names, but none of the removals behind them is
// taken, and the exchange keeps those drivers as NAME.OLD beside their
// converted NAME.DRV. The sync after the exchange fails the run too, once
// the write-failure list is past. The sync of the log's backup, made
// durable on its own before the log is emptied, is no barrier: the run
// goes on without it.
TEST_P(FailedBarrierSweepTest, EachFailedFolderSyncEndsTheRunAsAFailedBarrier) {
  const Reference normal{Limits{}};
  Limits limits;
  limits.overlap = GetParam();
  long failed = 0;
  for (long sync = 1;; ++sync) {
    TestWorld world;
    load_world(world.platform);
    FakePlatform& platform = world.platform;
    long syncs = 0;
    std::optional<bool> of_barrier;  // whether the failed sync was a barrier's
    bool before_the_exchange = false;
    platform.folder_sync_fails = [&](const std::string&) {
      if (++syncs != sync) return false;
      of_barrier = platform.disk_steps().back().starts_with("sync the folder");
      before_the_exchange = platform.printed().find("evaluating results") == std::string::npos;
      return true;
    };
    run_under(world, limits, std::nullopt);
    if (!of_barrier) break;  // fewer folder syncs than that
    const std::string context = "folder sync " + std::to_string(sync) + " failing";
    if (!*of_barrier) {
      EXPECT_EQ(code_shown(platform), kOk) << context;
      continue;
    }
    ++failed;
    EXPECT_EQ(code_shown(platform), kFinalWriteFailed) << context;
    EXPECT_EQ(platform.exit_status, kExitFailed) << context;
    std::string log = platform.file(std::string(kDriverDir) + "DRVERR.LST").value_or("");
    EXPECT_NE(log.find("Terminated with  : -129\r\n"), std::string::npos) << context << log;
    EXPECT_NE(log.find("MYEXIT =  : -129\r\n"), std::string::npos) << context << log;
    const std::string& printed = platform.printed();
    EXPECT_EQ(printed.find("A failure occurred writing to disk during driver upgrading,") !=
                  std::string::npos,
              before_the_exchange)
        << context;
    EXPECT_NE(printed.find("Recommendation:  make more disk space available.  Then"),
              std::string::npos)
        << context;
    for (const std::string& problem :
         normal.known.check(platform, KnownDrivers::Places::kInPlace).problems) {
      ADD_FAILURE() << context << ": " << problem;
    }
    if (HasFailure()) break;
  }
  EXPECT_GE(failed, 3);
  std::cout << "folder syncs of barriers failed in turn: " << failed << ", drivers lost: 0\n";
}

INSTANTIATE_TEST_SUITE_P(Barriers, FailedBarrierSweepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& late) {
                           return late.param ? "Late" : "InPlace";
                         });

INSTANTIATE_TEST_SUITE_P(
    Worlds, PowerCutSweepTest,
    ::testing::Values(
        World{"SampleDrives", [] { return Limits{}; }, kOk},
        World{"FinalWriteFails", [] { return final_write_fails(false); }, kFinalWriteFailed},
        World{"MemoryRunsShort", [] { return memory_runs_short(false); }, kMemoryShort},
        World{"SampleDrivesBarriersLate",
              [] {
                return Limits{std::nullopt, kFullBudget, true};
              },
              kOk},
        World{"FinalWriteFailsBarriersLate", [] { return final_write_fails(true); },
              kFinalWriteFailed},
        World{"MemoryRunsShortBarriersLate", [] { return memory_runs_short(true); }, kMemoryShort}),
    [](const ::testing::TestParamInfo<World>& world) { return std::string(world.param.name); });

}  // namespace
}  // namespace prtupg
