#include "diskettes/diskette_fetch.h"

#include <string>
#include <vector>

#include "diskettes/diskette_prompt.h"
#include "platform/dos_names.h"
#include "run/run_state.h"
#include "run/terminate_run.h"

namespace prtupg {

namespace {

// The extractor's exit status for a disk that ran full.
constexpr int kExtractorDiskFull = 7;

// True when the archive can be opened in the current directory of the
// diskette drive. An archive name that is not a plain 8.3 file name (a
// drive, a directory, a path) never is: the archive is looked for nowhere
// but there.
bool archive_in_drive(Run& run, const DisketteEntry& diskette, const std::string& archive_path) {
  if (!is_valid_dos_name(diskette.archive)) return false;
  std::unique_ptr<Stream> test =
      run.platform.open_file(archive_path, OpenMode::kRead, run.default_file_mode);
  if (!test) return false;
  test->close();
  return true;
}

// Runs the extractor on the archive with its output on the null device.
// Returns its exit status, or -1 when it could not be started.
int run_extractor(Run& run, const std::string& archive_path) {
  // What was printed so far must reach the screen, not the null device.
  run.platform.console_flush();
  ++run.fetch_generation;  // whatever it gives, files may have changed
  ChildOutcome outcome = run.platform.run_silenced(
      "pkxarc", {{"pkxarc.exe"}, {"-r"}, {archive_path, true}, {"*.*"}});
  switch (outcome.kind) {
    case ChildOutcome::Kind::kExited:
      return outcome.status;
    case ChildOutcome::Kind::kNotStarted:
      return -1;
    case ChildOutcome::Kind::kNullDeviceFailed:
      break;
  }
  terminate_run(run, kNullDeviceUnavailable);
}

}  // namespace

StatusCode fetch_from_diskette(Run& run, const DisketteEntry& diskette) {
  std::string archive_path = diskette_drive_text(run) + diskette.archive;
  while (!archive_in_drive(run, diskette, archive_path)) {
    ask_for_diskette(run, diskette);
    if (archive_in_drive(run, diskette, archive_path)) break;
    if (ask_retry_or_quit(run) == 'X') return kUserQuit;
  }

  Console& console = run.console;
  console.set_cursor(6, 7);
  console.show_line("unpacking files...");
  int status = run_extractor(run, archive_path);
  console.clear_rows(console.message_line, 6, 1, 61);

  if (status == 0) return kOk;
  if (status == kExtractorDiskFull) run.disk_write_failed = true;
  return kExtractorFailed;
}

}  // namespace prtupg
