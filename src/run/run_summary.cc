#include "run/run_summary.h"

#include <algorithm>

#include "run/run_state.h"

namespace prtupg {

namespace {

std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

std::string plural(size_t count, std::string_view one, std::string_view more) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

// How many converted, and the drivers not converted with their codes: those
// logged, and the one the run stopped at.
std::string converted_line(const DriverResults& results, StatusCode code) {
  std::vector<std::pair<std::string, StatusCode>> failed = results.failed;
  if (!results.loop_finished && results.reached > 0) {
    failed.emplace_back(results.drivers[results.reached - 1], code);
  }
  std::string line = std::to_string(results.converted) + " of " +
                     plural(results.drivers.size(), "driver", "drivers") + " converted";
  if (failed.empty()) return line;
  line += ", " + std::to_string(failed.size()) + " not:";
  for (size_t i = 0; i < failed.size(); ++i) {
    line += (i == 0 ? " " : ", ") + failed[i].first + " (" + std::to_string(failed[i].second) + ")";
  }
  return line;
}

}  // namespace

bool is_platform_failure(StatusCode code) {
  return code == kDriverCannotOpen || code == kWriteFailed || code == kOutputCannotBeCreated ||
         code == kFinalWriteFailed;
}

void report_summary(Run& run, StatusCode code) {
  const DriverResults& drivers = run.results.drivers;
  const ExchangeResults& exchange = run.results.exchange;
  if (drivers.drivers.empty()) return;
  Reports& reports = run.reports;
  Platform& platform = run.platform;
  int hard_disk = static_cast<unsigned char>(run.driver_dir_path[0]) - 'A';
  std::string folder = platform.drive_mapping(hard_disk).current_folder;

  reports.send(platform, converted_line(drivers, code));
  bool stopped = !drivers.loop_finished;
  if (stopped) {
    std::vector<std::string> untried(drivers.drivers.begin() + static_cast<long>(drivers.reached),
                                     drivers.drivers.end());
    std::string line = "the run stopped ";
    line += drivers.reached > 0 ? "at " + drivers.drivers[drivers.reached - 1]
                                : std::string("before the first driver");
    line += " with " + std::to_string(code);
    if (is_platform_failure(code)) line += " (" + platform.last_error().describe() + ")";
    if (untried.empty()) {
      line += "; no driver was left untried";
    } else {
      // Their names now: NAME.OLD where the exchange could rename them.
      for (std::string& name : untried) {
        std::string old_name = base_name(name) + ".OLD";
        if (std::find(exchange.kept_as_old.begin(), exchange.kept_as_old.end(), old_name) !=
            exchange.kept_as_old.end()) {
          name = old_name;
        }
      }
      line += "; " + plural(untried.size(), "driver", "drivers") +
              (drivers.reached > 0 ? " after it" : "") + ", never tried, now stand unchanged as " +
              joined(untried);
    }
    reports.send(platform, line);
  }

  std::string fetched;
  for (const std::string& entry : run.diskettes.fetched)
    fetched += (fetched.empty() ? "" : ", ") + entry;
  reports.send(platform, fetched.empty() ? "nothing was fetched from the diskettes"
                                         : "fetched from the diskettes: " + fetched);

  if (!exchange.not_renamed.empty()) {
    reports.send(platform, plural(exchange.not_renamed.size(), "driver", "drivers") +
                               " could not be renamed NAME.OLD and stay as they were: " +
                               joined(exchange.not_renamed) + " (" + exchange.first_failure + ")");
  }
  if (!exchange.not_placed.empty()) {
    reports.send(platform,
                 plural(exchange.not_placed.size(), "converted driver", "converted drivers") +
                     " could not take the name NAME.DRV and stay NAME.$$$: " +
                     joined(exchange.not_placed) + " (" + exchange.first_failure + ")");
  }
  if (exchange.kept_as_old.empty()) return;
  reports.send(platform,
               "the drivers not converted are kept unchanged in " + folder + " as " +
                   joined(exchange.kept_as_old) +
                   (drivers.converted > 0 ? "; the converted drivers replaced theirs" : ""));
  // The restore command works in every shell and never renames over a
  // NAME.DRV that stands there since.
  std::string command = "prtupg --restore " + run.driver_dir_path.substr(0, 2);
  if (stopped) {
    reports.send(platform, "to bring them back and run again: " + command + ", then prtupg " +
                               run.driver_dir_path.substr(0, 2) + " " +
                               run.diskette_root.substr(0, 2));
  } else {
    reports.send(platform, "to give them back their .DRV names: " + command);
  }
}

}  // namespace prtupg
