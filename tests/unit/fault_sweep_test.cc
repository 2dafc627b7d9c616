// The whole program run in-process while the platform fails one operation
// at a time: for each kind of operation, the Nth one for N = 1, 2, ...
// until a run meets no fault, once failing a single time and once failing
// for good. The run makes its replacements durable one by one (as on a
// platform without group commit), or in batches of two files whose
// barriers are made in place or reach the disk late, beside the run; the
// barriers themselves and their folder syncs fail in turn too. Every run must end through the
// termination path, no driver may be lost or corrupted, every driver must stand where its outcome
// puts it, and the exit status, the code on the screen and DRVERR.LST must be the ones that a
// failure of that step gives.
//
// The world: the sample drives, where LQ1500 needs a second pass, LASERJET
// needs a name list that only the diskette holds (the fake child plays the
// extractor), DIABLO names a printer PRINTER.MFG does not know, and an
// earlier run left a DIABLO.OLD; the exchange at the end renames them all.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "platform/platform_wrapper.h"
#include "platform/without_group_commit.h"
#include "run/run_state.h"
#include "run/run_upgrade.h"
#include "support/dos_text.h"
#include "support/fault_platform.h"
#include "support/lookups.h"
#include "support/sample_world.h"

namespace prtupg {
namespace {

constexpr const char* kDriverDir = "C:\\QUILLDIR\\";
const std::string kEarlierOld = "S-MFG: :\"Diablo\"\r\nS-MOD: :\"620\"\r\n\r\nEND\r\n";
// The support files the catalogue lists, which a failed open fetches again.
const std::set<std::string> kListedFiles = {"PRINTER.MFG", "EPSFONT.FFF", "HPSOFT.LST",
                                            "HPSOFTAC.FFF"};

std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

// The file name at the end of a DOS path.
std::string file_name(const std::string& path) {
  size_t separator = path.find_last_of("\\:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

void load_world(FakePlatform& platform) {
  load_sample_world(platform);
  platform.put_file(std::string(kDriverDir) + "DIABLO.OLD", kEarlierOld);
}

// What a failure of one step gives: nothing the run reports (the program
// does without the operation, or tries again), a code that ends the run,
// or a code logged with a driver's name while the run goes on.
struct Effect {
  enum Kind { kAbsorbed, kRaised, kLogged };
  Kind kind = kAbsorbed;
  int code = 0;
  std::string driver;  // for kLogged
};

Effect raised(int code) { return {Effect::kRaised, code, ""}; }
Effect logged(int code, std::string driver) { return {Effect::kLogged, code, std::move(driver)}; }

// A support file that cannot be had (or read) in the sample world.
Effect unavailable(const std::string& name) {
  if (name == "PRINTER.MFG") return raised(kMfgFileUnavailable);
  if (name == "HPCART.LST") return raised(kClstListUnavailable);
  if (name == "HPSOFT.LST") return raised(kSlstListUnavailable);
  if (name == "HPCARTB.FFF" || name == "HPSOFTAC.FFF") {
    return logged(kFontFileUnavailable, "LASERJET.DRV");  // a font file a name list names
  }
  return raised(kDefaultFontFileFailed);  // the default font file of a driver
}

// Whether the write or commit operations[at] failed while a batch was
// pending and was tried again, and done, after the barrier that the
// failure brought about (the retry of a write on a disk the batch fills).
bool retried(const std::vector<FaultOperation>& operations, size_t at) {
  if (at + 1 >= operations.size() || operations[at + 1].kind != FaultKind::kBarrier) return false;
  for (size_t i = at + 1; i < operations.size(); ++i) {
    if (operations[i].failed) return false;
    // A replacement completes with its commit; a first pass's trial write
    // of NAME.DRV with its close.
    bool completes =
        operations[i].kind == FaultKind::kCommit || operations[i].kind == FaultKind::kClose;
    if (completes && operations[i].path == operations[at].path) return true;
  }
  return false;
}

// What the failure of a write (or its commit) gives.
Effect effect_of_write(const std::vector<FaultOperation>& operations, size_t at) {
  if (retried(operations, at)) return {};
  const std::string name = file_name(operations[at].path);
  if (name.ends_with(".$$$")) return raised(kFinalWriteFailed);
  // The first pass's trial write of the driver.
  if (name.ends_with(".DRV")) return logged(kWriteFailed, base_name(name) + ".DRV");
  return {};
}

// What the single failure of operations[at] gives.
Effect effect_of(const std::vector<FaultOperation>& operations, size_t at) {
  // The folder sync of a replacement made durable at once fails its commit.
  if (operations[at].kind == FaultKind::kFolderSync && at > 0 &&
      operations[at - 1].kind == FaultKind::kCommit) {
    --at;
  }
  // The close of a first pass's trial write of NAME.DRV fails that write.
  if (operations[at].kind == FaultKind::kClose && at > 0 &&
      operations[at - 1].kind == FaultKind::kWrite &&
      operations[at - 1].path == operations[at].path) {
    return effect_of_write(operations, at);
  }
  const FaultOperation& failed = operations[at];
  const std::string name = file_name(failed.path);
  const bool driver = name.ends_with(".DRV");
  const std::string driver_name = base_name(name) + ".DRV";
  auto before_first = [&](FaultKind kind) {
    for (size_t i = 0; i < at; ++i) {
      if (operations[i].kind == kind) return false;
    }
    return true;
  };
  switch (failed.kind) {
    case FaultKind::kOpen:
      if (name == "PRTUPG.001") return raised(kCatalogueMissing);
      if (driver) return raised(kDriverCannotOpen);
      if (name == "DRVERR.LST" || name == "DISK1.ARC") return {};
      // A support file the catalogue lists is fetched and opened again;
      // the open after the fetch is the last chance.
      if (at > 0 && operations[at - 1].kind == FaultKind::kChild) return unavailable(name);
      return kListedFiles.count(name) != 0 ? Effect{} : unavailable(name);
    case FaultKind::kCreate:
      return logged(kOutputCannotBeCreated, driver_name);
    case FaultKind::kRead:
      if (name == "PRTUPG.001") return raised(kCatalogueNoEndLine);
      // The archive is read for the names of its files, which the summary
      // tells; the extractor reads it on its own.
      if (name == "DISK1.ARC") return {};
      if (driver) return raised(kDriverCannotOpen);
      return unavailable(name);
    case FaultKind::kWrite:
    case FaultKind::kCommit:
      return effect_of_write(operations, at);
    case FaultKind::kRewind:
      return unavailable(name);
    case FaultKind::kRemove:
      // Removing the driver a converted NAME.$$$ replaces.
      if (driver) return logged(kOutputCannotBeCreated, driver_name);
      return {};
    case FaultKind::kFindFiles:
      return before_first(FaultKind::kFindFiles) ? raised(kNoDrivers) : Effect{};
    case FaultKind::kChild:
      // The fetch of the name list only the diskette holds.
      return raised(kSlstListUnavailable);
    case FaultKind::kDirectory:
      // Entering the driver directory; restoring the start directory is not checked.
      return before_first(FaultKind::kFindFiles) ? raised(kNoDrivers) : Effect{};
    case FaultKind::kBarrier:
    case FaultKind::kFolderSync:
      // A failed barrier, or one whose names could not be made durable.
      return raised(kFinalWriteFailed);
    case FaultKind::kFlush:
    case FaultKind::kClose:
    case FaultKind::kRename:
      return {};
  }
  return {};
}

// How one whole run ended.
struct Outcome {
  std::optional<int> status;  // nullopt: the run did not end through the process exit
  int code = 0;               // the code shown on the frame's bottom line (0: none)
  std::optional<std::string> log;
  int open_streams = 0;
  std::vector<FaultOperation> operations;
  std::optional<size_t> first_failure;         // its position in operations
  std::map<std::string, std::string> commits;  // the contents each committed file took last
  std::map<std::string, std::optional<std::string>> files;  // the drivers' files at the end

  bool failed(FaultKind kind, const std::string& name) const {
    for (const FaultOperation& operation : operations) {
      if (operation.failed && operation.kind == kind && file_name(operation.path) == name) {
        return true;
      }
    }
    return false;
  }
  bool failed_any(FaultKind kind) const {
    for (const FaultOperation& operation : operations) {
      if (operation.failed && operation.kind == kind) return true;
    }
    return false;
  }
  bool touched(FaultKind kind, const std::string& name) const {
    for (const FaultOperation& operation : operations) {
      if (operation.kind == kind && file_name(operation.path) == name) return true;
    }
    return false;
  }
  // Whether the exchange's search for the drivers not updated failed.
  bool exchange_search_failed() const {
    const FaultOperation* last_search = nullptr;
    for (const FaultOperation& operation : operations) {
      if (operation.kind != FaultKind::kFindFiles) continue;
      if (operation.path == "*.$$$") return last_search != nullptr && last_search->failed;
      if (operation.path == "*.drv") last_search = &operation;
    }
    return false;
  }
  const std::optional<std::string>& file(const std::string& name) const { return files.at(name); }
};

const std::vector<std::string> kDrivers = {"DIABLO", "LASERJET", "LQ1500", "PROPRINT", "STANDARD"};

// How the run's replacements are made durable.
enum class Commits {
  kEachFile,  // one by one, as the platform has no group commit
  kInPlace,   // in batches of two files, each barrier made at its commit point
  kLate,      // the same, the barriers of full batches made after the next batch's files
};

struct Setting {
  Lookups lookups;
  Commits commits;
};

void PrintTo(const Setting& setting, std::ostream* out) {
  static constexpr const char* kCommits[] = {"each file durable", "batches", "batches late"};
  *out << ::testing::PrintToString(setting.lookups) << ", "
       << kCommits[static_cast<int>(setting.commits)];
}

// The fake platform as one without group commit.
class EachFileDurable final : public WithoutGroupCommit<PlatformWrapper> {
 public:
  using WithoutGroupCommit::WithoutGroupCommit;
};

Outcome run_once(const Setting& setting, std::optional<FaultKind> kind, long nth, bool persistent) {
  FakePlatform fake;
  load_world(fake);
  fake.batch_limit = 2;
  fake.overlap_barriers = setting.commits == Commits::kLate;
  EachFileDurable each_file(fake);
  Platform& below = setting.commits == Commits::kEachFile ? static_cast<Platform&>(each_file)
                                                          : static_cast<Platform&>(fake);
  FaultPlatform faults(below);
  fake.folder_sync_fails = [&faults](const std::string& folder) {
    return faults.should_fail(FaultKind::kFolderSync, folder);
  };
  if (kind) faults.fail(*kind, nth, persistent);
  Outcome outcome;
  {
    prtupg::Run run(faults);
    run.conversion.indexes.enabled = indexed(setting.lookups);
    try {
      run_upgrade(run, {"PRTUPG", "C:", "A:"});
    } catch (const FakeExit& exit) {
      outcome.status = exit.status;
    }
  }
  outcome.open_streams = fake.open_streams();
  std::string shown = fake.screen_text(6, 17, 10);
  if (shown.starts_with(" (")) outcome.code = std::stoi(shown.substr(2));
  outcome.log = fake.file(std::string(kDriverDir) + "DRVERR.LST");
  if (!outcome.log) outcome.log = fake.file("C:\\DRVERR.LST");
  outcome.operations = faults.operations();
  outcome.first_failure = faults.first_failure();
  for (const auto& [key, contents] : fake.commits) outcome.commits[file_name(key)] = contents;
  for (const std::string& driver : kDrivers) {
    for (const char* extension : {".DRV", ".OLD", ".$$$"}) {
      outcome.files[driver + extension] = fake.file(kDriverDir + driver + extension);
    }
  }
  return outcome;
}

// Every content a driver may have: as found, as its first pass writes it
// back, as converted; from an uninterrupted run. A second pass may write
// what the first pass wrote: those bytes count as converted under NAME.DRV.
struct DriverContents {
  std::string original;
  std::optional<std::string> first_pass;
  std::optional<std::string> converted;

  bool is_converted(const std::optional<std::string>& data) const {
    return data && converted && *data == *converted;
  }
  // As found, or as the first pass left it.
  bool as_kept(const std::optional<std::string>& data) const {
    return data && (*data == original || (first_pass && *data == *first_pass));
  }
  bool unconverted(const std::optional<std::string>& data) const {
    return as_kept(data) && !is_converted(data);
  }
};

class FaultSweep {
 public:
  explicit FaultSweep(const Setting& setting) : setting_(setting) {
    FakePlatform fake;
    load_world(fake);
    reference = run_once(setting, std::nullopt, 0, false);
    for (const std::string& driver : kDrivers) {
      DriverContents& contents = drivers_[driver];
      contents.original = fake.file(kDriverDir + driver + ".DRV").value_or("");
      auto first = reference.commits.find(driver + ".DRV");
      if (first != reference.commits.end()) contents.first_pass = first->second;
      auto converted = reference.commits.find(driver + ".$$$");
      if (converted != reference.commits.end()) contents.converted = converted->second;
    }
  }

  // Fails each operation of the kind in turn; returns the fault points run.
  long sweep(FaultKind kind, bool persistent) {
    long points = 0;
    bool reported = false;
    for (long nth = 1;; ++nth) {
      Outcome outcome = run_once(setting_, kind, nth, persistent);
      if (!outcome.first_failure) break;  // fewer operations of the kind than N
      ++points;
      std::string context = ::testing::PrintToString(setting_) + ", " +
                            (persistent ? "from " : "only ") + std::string(fault_kind_name(kind)) +
                            " " + std::to_string(nth) + " (" +
                            outcome.operations[*outcome.first_failure].path + ")";
      if (reported) {
        // One report per kind; the drivers of the later points still count.
        for (const auto& [driver, contents] : drivers_) {
          if (damage(outcome, driver, contents)) ++drivers_lost;
        }
        continue;
      }
      int failures_before = failed_points;
      check(outcome, persistent, context);
      reported = failed_points != failures_before;
    }
    return points;
  }

  Outcome reference;
  long drivers_lost = 0;
  int failed_points = 0;

 private:
  static int reported_failures() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  void check(const Outcome& outcome, bool persistent, const std::string& context) {
    int before = reported_failures();
    check_outcome(outcome, persistent, context);
    if (reported_failures() != before) ++failed_points;
  }
  void check_outcome(const Outcome& outcome, bool persistent, const std::string& context) {
    ASSERT_TRUE(outcome.status) << context << ": the run did not end through the process exit";
    EXPECT_EQ(outcome.open_streams, 0) << context;
    Effect effect = effect_of(outcome.operations, *outcome.first_failure);
    check_code(outcome, effect, persistent, context);
    check_drivers(outcome, context);
  }

  // The exit status, the code shown and the log agree with the failure.
  void check_code(const Outcome& outcome, const Effect& effect, bool persistent,
                  const std::string& context) {
    if (effect.kind == Effect::kRaised) {
      EXPECT_EQ(outcome.code, effect.code) << context;
    } else if (!persistent) {
      bool last = effect.kind == Effect::kLogged && effect.driver == kDrivers.back() + ".DRV";
      EXPECT_EQ(outcome.code, last ? effect.code : reference.code) << context;
    }
    bool standard = outcome.file("STANDARD.DRV").has_value() &&
                    !outcome.failed(FaultKind::kFindFiles, "STANDARD.DRV");
    EXPECT_EQ(*outcome.status, outcome.code >= 0 && standard ? kExitCompleted : kExitFailed)
        << context;

    // The log, unless one of its own operations failed.
    for (const FaultOperation& operation : outcome.operations) {
      if (operation.failed && file_name(operation.path) == "DRVERR.LST") return;
    }
    ASSERT_TRUE(outcome.log) << context << ": no DRVERR.LST";
    std::vector<std::string> lines = dos_lines(*outcome.log);
    auto has = [&](const std::string& line) {
      for (const std::string& l : lines) {
        if (l == line) return true;
      }
      return false;
    };
    ASSERT_GE(lines.size(), 4u) << context;
    EXPECT_EQ(lines[lines.size() - 4], "MYEXIT =  : " + std::to_string(outcome.code)) << context;
    EXPECT_EQ(has("Terminated with  : " + std::to_string(outcome.code)), outcome.code != 0)
        << context;
    if (effect.kind == Effect::kLogged) {
      EXPECT_TRUE(has(effect.driver + " : " + std::to_string(effect.code))) << context << ":\n"
                                                                            << *outcome.log;
    }
    if (outcome.touched(FaultKind::kFindFiles, "*.$$$") && !outcome.exchange_search_failed()) {
      int not_updated = 0;
      for (const auto& [driver, contents] : drivers_) {
        if (contents.unconverted(outcome.file(driver + ".DRV")) ||
            contents.as_kept(outcome.file(driver + ".OLD"))) {
          ++not_updated;
        }
      }
      EXPECT_EQ(has("_was_good returned : " + std::to_string(not_updated)), not_updated != 0)
          << context << ":\n"
          << *outcome.log;
    }
  }

  // "corrupted" when a file of the driver holds other bytes than it may,
  // "lost" when none holds the driver, converted or not; else nothing.
  static const char* damage(const Outcome& outcome, const std::string& driver,
                            const DriverContents& contents) {
    const std::optional<std::string>& drv = outcome.file(driver + ".DRV");
    const std::optional<std::string>& old = outcome.file(driver + ".OLD");
    const std::optional<std::string>& output = outcome.file(driver + ".$$$");
    if ((drv && !contents.as_kept(drv) && !contents.is_converted(drv)) ||
        (old && !contents.as_kept(old) && *old != kEarlierOld) ||
        (output && !contents.is_converted(output))) {
      return "corrupted";
    }
    bool converted = contents.is_converted(drv) || contents.is_converted(output);
    return converted || contents.unconverted(drv) || contents.as_kept(old) ? nullptr : "lost";
  }

  // Every driver is there, whole, once: converted under NAME.DRV (or still
  // NAME.$$$ when its renaming failed), or as found (or as its first pass
  // left it) under NAME.OLD (or still NAME.DRV when the renaming failed).
  void check_drivers(const Outcome& outcome, const std::string& context) {
    const bool exchanged = outcome.touched(FaultKind::kFindFiles, "*.$$$");
    for (const auto& [driver, contents] : drivers_) {
      if (const char* damaged = damage(outcome, driver, contents)) {
        ++drivers_lost;
        ADD_FAILURE() << context << ": driver " << driver << " " << damaged;
        continue;
      }
      const std::optional<std::string>& drv = outcome.file(driver + ".DRV");
      const std::optional<std::string>& output = outcome.file(driver + ".$$$");
      bool converted = contents.is_converted(drv) || contents.is_converted(output);
      bool unconverted =
          contents.unconverted(drv) || contents.as_kept(outcome.file(driver + ".OLD"));
      // Both only when undoing a conversion whose driver could not be
      // removed failed as well, or when a folder sync failed: the removal of
      // a driver replaced then waits for nothing but the disk.
      EXPECT_FALSE(converted && unconverted &&
                   !outcome.failed(FaultKind::kRemove, driver + ".$$$") &&
                   !outcome.failed_any(FaultKind::kFolderSync))
          << context << ": driver " << driver << " both converted and not updated";
      if (output) {
        EXPECT_TRUE(outcome.failed(FaultKind::kRename, driver + ".$$$") ||
                    outcome.failed(FaultKind::kFindFiles, "*.$$$"))
            << context << ": " << driver << ".$$$ left";
      }
      if (contents.unconverted(drv) && exchanged) {
        EXPECT_TRUE(outcome.failed(FaultKind::kRename, driver + ".DRV") ||
                    outcome.failed(FaultKind::kRemove, driver + ".OLD") ||
                    outcome.exchange_search_failed())
            << context << ": " << driver << ".DRV not kept as .OLD";
      }
    }
  }

  Setting setting_;
  std::map<std::string, DriverContents> drivers_;
};

class FaultSweepTest : public ::testing::TestWithParam<Setting> {};

TEST_P(FaultSweepTest, NoFaultLosesADriverOrGoesUnreported) {
  FaultSweep sweep(GetParam());
  ASSERT_EQ(sweep.reference.status, kExitCompleted);
  ASSERT_EQ(sweep.reference.log.value_or("").rfind(
                "DIABLO.DRV : -122\r\n_was_good returned : 1\r\nMYEXIT =  : 0\r\n", 0),
            0u);

  long points = 0;
  std::map<FaultKind, long> by_kind;
  for (FaultKind kind : kAllFaultKinds) {
    for (bool persistent : {false, true}) {
      long swept = sweep.sweep(kind, persistent);
      by_kind[kind] += swept;
      points += swept;
    }
  }
  std::cout << ::testing::PrintToString(GetParam()) << " runs: fault points swept: " << points
            << " (";
  const char* separator = "";
  for (const auto& [kind, count] : by_kind) {
    std::cout << separator << fault_kind_name(kind) << " " << count;
    separator = ", ";
  }
  std::cout << "), drivers lost: " << sweep.drivers_lost << "\n";
  EXPECT_EQ(sweep.drivers_lost, 0);
}

constexpr Setting kSettings[] = {
    {Lookups::kUnindexed, Commits::kEachFile}, {Lookups::kIndexed, Commits::kEachFile},
    {Lookups::kUnindexed, Commits::kInPlace},  {Lookups::kIndexed, Commits::kInPlace},
    {Lookups::kUnindexed, Commits::kLate},     {Lookups::kIndexed, Commits::kLate},
};

std::string setting_name(const ::testing::TestParamInfo<Setting>& param_info) {
  static constexpr const char* kNames[] = {"EachFile", "Batches", "BatchesLate"};
  return std::string(indexed(param_info.param.lookups) ? "Indexed" : "Unindexed") +
         kNames[static_cast<int>(param_info.param.commits)];
}

INSTANTIATE_TEST_SUITE_P(Settings, FaultSweepTest, ::testing::ValuesIn(kSettings), setting_name);

}  // namespace
}  // namespace prtupg
