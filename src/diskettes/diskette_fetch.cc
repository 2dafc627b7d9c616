#include "diskettes/diskette_fetch.h"

#include <optional>
#include <string>
#include <vector>

#include "base/commit_points.h"
#include "base/run_context.h"
#include "diskettes/archive_members.h"
#include "diskettes/diskette_prompt.h"
#include "platform/dos_names.h"
#include "platform/program_search.h"
#include "platform/stream_text.h"

namespace prtupg {

namespace {

// The extractor's exit status for a disk that ran full.
constexpr int kExtractorDiskFull = 7;

// True when the archive can be opened in the current directory of the
// diskette drive; the names of the files it holds are then read into
// `members`. An archive name that is not a plain 8.3 file name (a drive, a
// directory, a path) never is: the archive is looked for nowhere but there.
bool archive_in_drive(RunContext& context, const DisketteEntry& diskette,
                      const std::string& archive_path, std::vector<std::string>& members) {
  if (!is_valid_dos_name(diskette.archive)) return false;
  std::unique_ptr<Stream> test =
      context.platform.open_file(archive_path, OpenMode::kRead, context.default_file_mode);
  if (!test) return false;
  members = archive_member_names(read_rest(*test));
  test->close_after_reading();
  return true;
}

// The archive's host path, as near as the diskette drive's folder tells it.
std::string archive_host_path(RunContext& context, const DisketteEntry& diskette) {
  int drive = static_cast<unsigned char>(context.diskette_root[0]) - 'A';
  DriveMapping mapping = context.platform.drive_mapping(drive);
  if (!mapping.images.empty()) return diskette.archive + " on " + mapping.current_folder;
  return mapping.current_folder + "/" + diskette.archive;
}

// While the run waits for the diskette: which archive it looks for and
// where that is on this system. Said only when it can be read at once,
// not when the reports wait for the end of the run.
void report_waiting(RunContext& context, const DisketteEntry& diskette) {
  Platform& platform = context.platform;
  if (platform.reports_wait()) return;
  int drive = static_cast<unsigned char>(context.diskette_root[0]) - 'A';
  DriveMapping mapping = platform.drive_mapping(drive);
  std::string where = mapping.ready ? mapping.current_folder + " (drive " +
                                          diskette_drive_text(context) + ", " + mapping.origin + ")"
                                    : "drive " + diskette_drive_text(context) +
                                          ", which is not ready (" + mapping.origin + ")";
  context.reports.send(platform, "waiting for diskette " + diskette.label + ": the run looks for " +
                                     diskette.archive + " in " + where);
}

// Why the archive could not be had, once the user gave up.
void report_archive_missing(RunContext& context, const DisketteEntry& diskette,
                            const std::string& archive_path) {
  std::string cause = is_valid_dos_name(diskette.archive)
                          ? failure_cause(context.platform, archive_path)
                          : "the catalogue's archive name is not a plain 8.3 file name";
  context.reports.send(context.platform, archive_path + ": " + cause);
}

// Why the extractor failed to unpack the archive.
void report_extractor_failure(RunContext& context, const DisketteEntry& diskette,
                              const std::string& archive_path, int status) {
  if (status < 0) {
    PlatformError error = context.platform.last_error();
    std::string cause = error.operation == "start" && is_program_not_found(error.reason)
                            ? error.host_path + ": " + error.reason
                            : error.describe();
    context.reports.send(context.platform, cause + "; " + archive_path + " was not unpacked");
    return;
  }
  context.reports.send(context.platform,
                       "pkxarc ended with status " + std::to_string(status) + " unpacking " +
                           archive_path + " (" + archive_host_path(context, diskette) + ")" +
                           (status == kExtractorDiskFull ? ": the disk is full" : ""));
}

// Runs the extractor on the archive with its output on the null device.
// Returns its exit status, -1 when it could not be started, or nothing
// when its output could not be sent to the null device.
std::optional<int> run_extractor(Diskettes& diskettes, const std::string& archive_path) {
  RunContext& context = diskettes.context;
  // What was printed so far must reach the screen, not the null device.
  context.platform.console_flush();
  ++diskettes.fetch_generation;  // whatever it gives, files may have changed
  ChildOutcome outcome = context.platform.run_silenced(
      "pkxarc", {{"pkxarc.exe"}, {"-r"}, {archive_path, true}, {"*.*"}});
  switch (outcome.kind) {
    case ChildOutcome::Kind::kExited:
      return outcome.status;
    case ChildOutcome::Kind::kNotStarted:
      return -1;
    case ChildOutcome::Kind::kNullDeviceFailed:
      break;
  }
  return std::nullopt;
}

}  // namespace

StatusCode fetch_from_diskette(Diskettes& diskettes, const DisketteEntry& diskette) {
  RunContext& context = diskettes.context;
  // What the run wrote is given its names before the run waits for the
  // user, who may end it there, and before the extractor, which may
  // replace any file of the driver directory, runs.
  if (commit_point(context) != kOk) return kFinalWriteFailed;
  std::string archive_path = diskette_drive_text(context) + diskette.archive;
  std::vector<std::string> members;
  while (!archive_in_drive(context, diskette, archive_path, members)) {
    report_waiting(context, diskette);
    ask_for_diskette(context, diskette);
    if (archive_in_drive(context, diskette, archive_path, members)) break;
    if (ask_retry_or_quit(context) == 'X') {
      report_archive_missing(context, diskette, archive_path);
      return kUserQuit;
    }
  }

  Console& console = context.console;
  console.set_cursor(6, 7);
  console.show_line("unpacking files...");
  std::optional<int> ran = run_extractor(diskettes, archive_path);
  if (!ran) return kNullDeviceUnavailable;
  int status = *ran;
  console.clear_rows(console.message_line, 6, 1, 61);

  if (status == 0) {
    diskettes.last_unpacked = std::move(members);
    return kOk;
  }
  report_extractor_failure(context, diskette, archive_path, status);
  if (status == kExtractorDiskFull) context.disk_write_failed = true;
  return kExtractorFailed;
}

}  // namespace prtupg
