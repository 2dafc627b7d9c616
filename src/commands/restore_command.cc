// prtupg --restore [--yes] D: puts back the drivers an upgrade left as
// NAME.OLD (see restore_plan.h). Every step is a rename that never replaces
// a file, synced to the disk before the next, so no copy of a driver is
// ever lost; a rename that fails undoes those done before it, so that the
// restore is done whole or not at all.
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/restore_plan.h"

namespace prtupg {

namespace {

// Asks the question; Y or N (either case), the end of the input being N.
bool confirmed(Platform& platform) {
  while (true) {
    platform.print_text("Put these drivers back? (Y/N) ");
    std::optional<uint8_t> key = platform.read_key(false);
    char answer = key ? static_cast<char>(*key) : 'N';
    if (answer == 'y') answer = 'Y';
    if (answer == 'n') answer = 'N';
    platform.print_text(std::string(1, answer) + (key ? "\n" : " (end of input)\n"));
    if (answer == 'Y' || answer == 'N') return answer == 'Y';
  }
}

// Makes the folder current, or says why it cannot be.
bool enter_folder(Platform& platform, char drive, const std::string& folder) {
  std::string cause;
  if (!platform.select_drive(drive - 'A')) {
    DriveMapping mapping = platform.drive_mapping(drive - 'A');
    cause = mapping.ready ? platform.last_error().describe() : mapping.describe();
  } else if (!platform.change_directory(folder)) {
    cause = platform.last_error().describe();
  } else {
    return true;
  }
  platform.report("prtupg: " + folder + " cannot be entered: " + cause);
  return false;
}

bool renamed(Platform& platform, const std::string& folder, const std::string& from,
             const std::string& to) {
  if (!platform.rename_file(from, to)) return false;
  if (!platform.sync_directory("")) {
    platform.report("prtupg: the names in " + folder + " could not be synced to the disk (" +
                    platform.last_error().describe() + ")");
  }
  return true;
}

// Makes the renames in order; when one fails, takes back those done before
// it, latest first. Returns the number that stand done.
size_t rename_all(Platform& platform, const std::string& folder,
                  const std::vector<Rename>& renames) {
  size_t done = 0;
  while (done < renames.size() && renamed(platform, folder, renames[done].from, renames[done].to)) {
    ++done;
  }
  if (done == renames.size()) return done;
  const Rename& failed = renames[done];
  platform.report("prtupg: " + failed.from + " could not be renamed to " + failed.to + " (" +
                  platform.last_error().describe() + ")" +
                  (done > 0 ? "; the renames done before it are taken back" : ""));
  while (done > 0 && renamed(platform, folder, renames[done - 1].to, renames[done - 1].from)) {
    --done;
  }
  if (done > 0) {
    const Rename& stuck = renames[done - 1];
    platform.report("prtupg: " + stuck.to + " could not be renamed back to " + stuck.from + " (" +
                    platform.last_error().describe() + "); the restore stopped there");
  }
  return done;
}

}  // namespace

int run_restore(Platform& platform, const Command& command) {
  std::string folder = std::string(1, command.drive) + ":\\QUILLDIR";
  if (!enter_folder(platform, command.drive, folder)) return 1;
  if (!platform.lock_current_directory()) {
    platform.report("prtupg: another run is upgrading the drivers in " + folder +
                    "; nothing was changed");
    return 1;
  }

  RestorePlan plan = make_restore_plan(platform);
  std::string list = "In " + folder + ":\n";
  for (const std::string& line : plan.lines) list += "  " + line + "\n";
  for (const std::string& obstacle : plan.obstacles) platform.report("prtupg: " + obstacle);
  int status = plan.obstacles.empty() ? 0 : 1;
  if (plan.renames.empty()) {
    platform.print_text(list + (plan.lines.empty() ? "  no driver to put back\n" : "") +
                        "Nothing was changed.\n");
    return status;
  }
  platform.print_text(list);
  if (!command.yes) {
    if (!confirmed(platform)) {
      platform.print_text("Nothing was changed.\n");
      return 1;
    }
    // The folder may have changed while the question waited.
    if (make_restore_plan(platform).renames != plan.renames) {
      platform.report("prtupg: the files in " + folder +
                      " changed while the question waited; run prtupg --restore again");
      platform.print_text("Nothing was changed.\n");
      return 1;
    }
  }

  size_t done = rename_all(platform, folder, plan.renames);
  if (done < plan.renames.size()) {
    platform.print_text(done == 0
                            ? std::string("Nothing was changed.\n")
                            : std::to_string(done) + " of " + std::to_string(plan.renames.size()) +
                                  " renames were done.\n");
    return 1;
  }
  platform.print_text("Done: " + std::to_string(done) + (done == 1 ? " rename.\n" : " renames.\n"));
  return status;
}

}  // namespace prtupg
