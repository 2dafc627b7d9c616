#include "run/run_upgrade.h"

#include <array>
#include <string_view>

#include "base/commit_points.h"
#include "base/error_log.h"
#include "base/memory_guard.h"
#include "base/reports.h"
#include "base/status_codes.h"
#include "convert/convert_driver.h"
#include "diskettes/catalogue.h"
#include "diskettes/support_file.h"
#include "platform/dos_names.h"
#include "records/driver_record.h"
#include "run/command_line.h"
#include "run/interruption_note.h"
#include "run/run_state.h"
#include "run/run_summary.h"
#include "run/terminate_run.h"

namespace prtupg {

namespace {

constexpr std::string_view kTitle = " Quillan Driver Upgrade Program ";
constexpr std::string_view kVersion = " Version 1.0 ";

constexpr std::array<std::string_view, 3> kUsage = {
    "Please specify hard disk and floppy drive designators.",
    "For example, enter PRTUPG C: A:",
    "to upgrade the drivers on C: from diskettes on A:",
};
constexpr std::array<std::string_view, 2> kCatalogueMissingMessage = {
    "The file PRTUPG.001 is missing.  Please copy it onto the ",
    "diskette that contains PRTUPG.EXE and start over. ",
};
constexpr std::array<std::string_view, 3> kMfgMissingMessage = {
    "Unable to find printer manufacturers file (PRINTER.MFG)",
    " ",
    "Upgrade program terminated.",
};
constexpr std::array<std::string_view, 3> kDirectoryBusyMessage = {
    "Another run of PRTUPG is upgrading the drivers in QUILLDIR.",
    " ",
    "Upgrade program terminated.",
};
constexpr std::array<std::string_view, 3> kNoDriversMessage = {
    "Unable to find any drivers (*.DRV files) in QUILLDIR",
    " ",
    "Upgrade program terminated.",
};

char designator_letter(const std::string& designator) {
  return designator.empty() ? '\0' : dos_upper(designator[0]);
}

// Prints a text centred on column 36 of the row.
void show_centred(Console& console, int row, std::string_view text) {
  console.set_cursor(36 - static_cast<int>(text.size() / 2), row);
  console.print(text);
}

// The driver line; the transcript also tells how far the loop is.
void show_updating(Platform& platform, Console& console, const std::vector<std::string>& drivers,
                   size_t index) {
  console.set_cursor(6, 7);
  console.print("Updating driver: ");
  console.print(drivers[index]);
  platform.console_note(" (driver " + std::to_string(index + 1) + " of " +
                        std::to_string(drivers.size()) + ")");
  console.print(index == 0 ? "\n" : "      ");
  console.set_cursor(6, 7);
}

// Why the driver directory cannot be entered: the drive is not ready, is
// a disk image (which is only read), or has no such folder.
void report_driver_directory_missing(Run& run, int hard_disk) {
  DriveMapping mapping = run.platform.drive_mapping(hard_disk);
  std::string cause =
      !mapping.ready ? mapping.describe()
      : !mapping.images.empty()
          ? mapping.describe() + ", which is only read: the drivers must lie in a folder"
          : "no folder QUILLDIR in " + mapping.folder + "; " + mapping.describe();
  run.reports.send(run.platform,
                   "the driver directory " + run.driver_dir_path + " cannot be entered: " + cause);
}

// The cause of a driver's failure on a file operation, once for each code:
// a folder that cannot be written fails every driver the same way.
void report_driver_failure(Run& run, const std::string& name, StatusCode code) {
  if (!is_platform_failure(code) || !run.reported_codes.insert(code).second) return;
  run.reports.send(run.platform, name + " not converted (" + std::to_string(code) +
                                     "): " + run.platform.last_error().describe());
}

}  // namespace

void print_usage(Run& run) {
  Console& console = run.console;
  console.clear_window();
  console.set_cursor(7, 8);
  for (std::string_view line : kUsage) console.show_line(line);
  console.set_cursor(4, 18);
}

void run_upgrade(Run& run, const std::vector<std::string>& args) {
  Platform& platform = run.platform;
  Console& console = run.console;

  // The options come first: they draw no screen and touch no file.
  CommandLine command_line = parse_command_line(args);
  if (command_line.action == CommandLine::Action::kHelp ||
      command_line.action == CommandLine::Action::kVersion) {
    platform.print_text(command_line.action == CommandLine::Action::kHelp ? usage_text(platform)
                                                                          : version_text());
    platform.exit_process(kExitCompleted);
  }
  if (command_line.action == CommandLine::Action::kUnknownOption) {
    report_usage(platform, "unknown option '" + command_line.unknown + "'");
    platform.exit_process(kExitUsage);
  }
  const std::vector<std::string>& designators = command_line.designators;

  run.memory.start(platform.initial_free_memory());
  run.default_file_mode = FileMode::kBinary;

  console.clear_screen();
  console.draw_frame(kFrameTop, kFrameLeft, kFrameBottom, kFrameRight);
  show_centred(console, kFrameTop, kTitle);
  show_centred(console, kFrameBottom, kVersion);

  // A designator that names no drive would send the run to files of the
  // start directory: it gets the usage, as a missing one does.
  if (designators.size() < 2 || !names_a_drive(designators[0]) || !names_a_drive(designators[1])) {
    print_usage(run);
    std::string problem = "two drive designators are needed";
    if (designators.size() >= 2) {
      const std::string& wrong = names_a_drive(designators[0]) ? designators[1] : designators[0];
      problem = "the drive designator \"" + wrong + "\" does not begin with a letter";
    }
    report_usage(platform, problem + " (as in prtupg C: A:)");
    platform.exit_process(kExitUsage);
  }

  run.driver_dir_path[0] = designator_letter(designators[0]);
  run.diskette_root[0] = designator_letter(designators[1]);
  run.start_drive = platform.current_drive();

  std::string catalogue_file = catalogue_path(platform, run.diskette_root);
  std::unique_ptr<Stream> catalogue =
      platform.open_file(catalogue_file, OpenMode::kRead, run.default_file_mode);
  if (!catalogue) {
    run.reports.send(platform, "the catalogue " + catalogue_file +
                                   " cannot be read: " + failure_cause(platform, catalogue_file));
    console.show_message_list(console.message_line, kCatalogueMissingMessage);
    terminate_run(run, kCatalogueMissing);
  }
  StatusCode loaded = load_catalogue(run.memory, *catalogue, run.diskettes.catalogue);
  catalogue->close_after_reading();
  catalogue.reset();
  if (loaded == kCatalogueNoEndLine) {
    run.reports.send(platform, "the catalogue " + catalogue_file + " has no END line; " +
                                   platform.drive_mapping(catalogue_file[0] - 'A').describe());
  }
  if (loaded != kOk) terminate_run(run, loaded);

  run.start_dir_path = std::string(1, static_cast<char>('A' + run.start_drive)) + ":\\" +
                       platform.current_directory(run.start_drive);

  // A driver directory that cannot be entered holds no drivers; the start
  // drive stays current, so nothing outside the driver directory is renamed.
  int hard_disk = static_cast<unsigned char>(run.driver_dir_path[0]) - 'A';
  if (!platform.select_drive(hard_disk) || !platform.change_directory(run.driver_dir_path)) {
    report_driver_directory_missing(run, hard_disk);
    (void)platform.select_drive(run.start_drive);  // back where it was
    console.show_message_list(console.message_line, kNoDriversMessage);
    terminate_run(run, kNoDrivers);
  }
  // Two runs in one driver directory would undo each other's exchange: a
  // second run leaves everything, the log included, as the first one has it.
  if (!platform.lock_current_directory()) {
    run.return_to_start();
    console.show_message_list(console.message_line, kDirectoryBusyMessage);
    platform.report("prtupg: another run is upgrading the drivers in " + run.driver_dir_path +
                    "; nothing was changed");
    console.set_cursor(6, 18);
    platform.exit_process(kExitFailed);
  }
  run.directory_switched = true;
  platform.remove_stale_temporaries();
  // The drivers written from now on are made durable batch by batch, at
  // the commit points of the run.
  platform.start_group_commit();
  prepare_interruption_note(run, RunStage::kConverting);

  Conversion& conversion = run.conversion;
  SupportFile mfg_file = open_support_file(run.diskettes, "PRINTER", ".MFG");
  if (mfg_file.status.ends_run()) terminate_run(run, mfg_file.status);
  conversion.mfg_file = std::move(mfg_file.file);
  if (!conversion.mfg_file) {
    console.show_message_list(console.message_line, kMfgMissingMessage);
    terminate_run(run, kMfgFileUnavailable);
  }

  std::vector<std::string> drivers = platform.find_files("*.drv");
  if (drivers.empty()) {
    run.reports.send(platform, "no driver (*.DRV) in " + run.driver_dir_path + " (" +
                                   platform.drive_mapping(hard_disk).current_folder + ")");
    console.show_message_list(console.message_line, kNoDriversMessage);
    terminate_run(run, kNoDrivers);
  }

  if (run.observer) run.observer->drivers_found(drivers);
  DriverResults& results = run.results.drivers;
  results.drivers = drivers;
  show_updating(platform, console, drivers, 0);
  DriverRecord record;
  record.block = checked_alloc(run.memory, kDriverRecordBlock);
  if (!record.block) terminate_run(run, kNoMemoryForDriverRecord);
  record.holds_driver = false;

  StatusCode last_status = kOk;
  for (size_t i = 0; i < drivers.size(); ++i) {
    if (i > 0) show_updating(platform, console, drivers, i);
    results.reached = i + 1;
    if (run.observer) run.observer->driver_started(drivers[i]);
    Status converted = convert_driver(conversion, record, drivers[i]);
    if (converted.ends_run()) terminate_run(run, converted);
    last_status = converted.code();
    if (last_status == kFinalWriteFailed) terminate_run(run, kFinalWriteFailed);
    if (run.observer) run.observer->driver_finished(drivers[i], last_status);
    if (last_status == kOk) {
      ++results.converted;
    } else {
      results.failed.emplace_back(drivers[i], last_status);
      report_driver_failure(run, drivers[i], last_status);
      log_error(run, last_status, drivers[i]);
    }
    if (commit_point_when_full(run) != kOk) terminate_run(run, kFinalWriteFailed);
  }
  results.loop_finished = true;
  terminate_run(run, last_status);
}

}  // namespace prtupg
