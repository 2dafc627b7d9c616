#include "run/run_summary.h"

#include <algorithm>

#include "run/run_state.h"
#include "run/summary_lines.h"

namespace prtupg {

namespace {

std::string plural(size_t count, std::string_view one, std::string_view more) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

// The drive designators of the run: "C:" and "A:".
std::string hard_disk_of(const Run& run) { return run.driver_dir_path.substr(0, 2); }
std::string diskette_of(const Run& run) { return run.diskette_root.substr(0, 2); }

// The one way back for the drivers kept as NAME.OLD; after a run that
// stopped early, followed by the upgrade once more.
std::string way_back_line(const Run& run, bool stopped) {
  std::string restore = "prtupg --restore " + shell_quoted(hard_disk_of(run));
  if (!stopped) return "to give them back their .DRV names: " + restore;
  return "to bring them back and run again: " + restore + " && prtupg " +
         shell_quoted(hard_disk_of(run)) + " " + shell_quoted(diskette_of(run));
}

// The drivers not converted with their codes: those logged, and the one the
// run stopped at.
std::vector<std::pair<std::string, StatusCode>> not_converted(const DriverResults& results,
                                                              StatusCode code) {
  std::vector<std::pair<std::string, StatusCode>> failed = results.failed;
  if (!results.loop_finished && results.reached > 0) {
    failed.emplace_back(results.drivers[results.reached - 1], code);
  }
  return failed;
}

// How many converted and which not: on one line when every name fits on
// it, else the counts by code, the first names and where the rest are.
void report_converted(Run& run, StatusCode code) {
  const DriverResults& results = run.results.drivers;
  std::vector<std::pair<std::string, StatusCode>> failed = not_converted(results, code);
  std::string line = std::to_string(results.converted) + " of " +
                     plural(results.drivers.size(), "driver", "drivers") + " converted";
  std::vector<std::string> entries;
  for (const auto& [name, failure] : failed) {
    entries.push_back(name + " (" + std::to_string(failure) + ")");
  }
  std::string head = line + ", " + std::to_string(failed.size()) + " not: ";
  std::string whole = failed.empty() ? line : head;
  for (size_t i = 0; i < entries.size(); ++i) whole += (i == 0 ? "" : ", ") + entries[i];
  if (fits_one_row(whole)) {
    run.reports.send(run.platform, whole);
    return;
  }
  run.reports.send(run.platform, fitted_line(head, counts_by_code(failed), ", "));
  std::string names = fitted_line("not converted: ", entries, ", ");
  run.reports.send(run.platform, names);
  if (names.ends_with(" more")) {
    run.reports.send(run.platform,
                     run.log.log_file
                         ? "the rest in " + run.driver_dir_path +
                               "\\DRVERR.LST (prtupg --explain " + hard_disk_of(run) +
                               " explains it)"
                         : std::string("the rest are not logged: DRVERR.LST could not be written"));
  }
}

// Where a run that stopped early stopped, and how many drivers it never tried.
void report_stop(Run& run, StatusCode code) {
  const DriverResults& drivers = run.results.drivers;
  std::string line = "the run stopped ";
  line += drivers.reached > 0 ? "at " + drivers.drivers[drivers.reached - 1]
                              : std::string("before the first driver");
  line += " with " + std::to_string(code);
  if (is_platform_failure(code)) line += " (" + run.platform.last_error().describe() + ")";
  size_t untried = drivers.drivers.size() - drivers.reached;
  if (drivers.drivers.empty()) {
    // The run ended before it looked for the drivers.
  } else if (untried == 0) {
    line += "; no driver was left untried";
  } else {
    line += "; " + plural(untried, "driver", "drivers") + (drivers.reached > 0 ? " after it" : "") +
            (untried == 1 ? " was" : " were") + " never tried";
  }
  run.reports.send(run.platform, line);
}

// What was fetched, and every other file the archives wrote.
void report_fetched(Run& run) {
  std::vector<std::string> fetches;
  for (const Diskettes::Fetched& fetch : run.diskettes.fetched) {
    std::string text = fetch.file + " from " + fetch.archive;
    std::vector<std::string> also;
    for (const std::string& name : fetch.written) {
      if (name != fetch.file) also.push_back(name);
    }
    if (!also.empty()) text += fitted_line(", which also wrote ", also, " ");
    fetches.push_back(text);
  }
  run.reports.send(run.platform, fetches.empty()
                                     ? "nothing was fetched from the diskettes"
                                     : fitted_line("fetched from the diskettes: ", fetches, "; "));
}

// Where the drivers not converted are: by name when they are a few, as
// NAME.OLD when they are more. The choice depends on the names alone, not
// on the folder, whose spelling differs from system to system.
void report_kept(Run& run, const std::string& folder) {
  constexpr size_t kNamedAtMost = 5;
  const std::vector<std::string>& kept = run.results.exchange.kept_as_old;
  std::string tail =
      run.results.drivers.converted > 0 ? "; the converted drivers replaced theirs" : "";
  if (kept.size() <= kNamedAtMost) {
    std::string named = "the drivers not converted are kept unchanged in " + folder + " as ";
    for (size_t i = 0; i < kept.size(); ++i) named += (i == 0 ? "" : " ") + kept[i];
    run.reports.send(run.platform, named + tail);
    return;
  }
  run.reports.send(run.platform, "the " + plural(kept.size(), "driver", "drivers") +
                                     " not converted are kept unchanged in " + folder +
                                     " as NAME.OLD" + tail);
}

}  // namespace

std::string shell_quoted(std::string_view text) {
  bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/' || c == ':';
  });
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool is_platform_failure(StatusCode code) {
  return code == kDriverCannotOpen || code == kWriteFailed || code == kOutputCannotBeCreated ||
         code == kFinalWriteFailed;
}

void report_summary(Run& run, StatusCode code) {
  const DriverResults& drivers = run.results.drivers;
  const ExchangeResults& exchange = run.results.exchange;
  // A run that ended before it looked for the drivers (PRINTER.MFG missing,
  // -121) still renamed them: it tells where they are and how to go back.
  bool before_drivers = drivers.drivers.empty();
  if (before_drivers && exchange.kept_as_old.empty() && exchange.not_renamed.empty() &&
      exchange.not_placed.empty()) {
    return;
  }
  Reports& reports = run.reports;
  Platform& platform = run.platform;
  int hard_disk = static_cast<unsigned char>(run.driver_dir_path[0]) - 'A';
  std::string folder = platform.drive_mapping(hard_disk).current_folder;

  if (!before_drivers) report_converted(run, code);
  bool stopped = !drivers.loop_finished;
  if (stopped) report_stop(run, code);

  report_fetched(run);

  if (!exchange.not_renamed.empty()) {
    reports.send(platform,
                 fitted_line(plural(exchange.not_renamed.size(), "driver", "drivers") +
                                 " could not be renamed NAME.OLD and stay as they were: ",
                             exchange.not_renamed, " ", " (" + exchange.first_failure + ")"));
  }
  if (!exchange.not_placed.empty()) {
    reports.send(
        platform,
        fitted_line(plural(exchange.not_placed.size(), "converted driver", "converted drivers") +
                        " could not take the name NAME.DRV and stay NAME.$$$: ",
                    exchange.not_placed, " ", " (" + exchange.first_failure + ")"));
  }
  if (exchange.kept_as_old.empty()) return;
  report_kept(run, folder);
  reports.send(platform, way_back_line(run, stopped));
}

}  // namespace prtupg
