// prtupg --restore [--yes] D: puts back the drivers an upgrade left as
// NAME.OLD. Every step is a rename that never replaces a file, synced to
// the disk before the next, so no copy of a driver is ever lost: where a
// NAME.DRV stands in the way it is first kept as NAME.NEW.
#include <set>
#include <string>
#include <vector>

#include "commands/commands.h"

namespace prtupg {

namespace {

struct Rename {
  std::string from;
  std::string to;
};

// What the restore would do in the directory.
struct Plan {
  std::vector<std::string> lines;  // the list shown before the question
  std::vector<Rename> renames;     // in order
  bool something_stays = false;    // a NAME.OLD that cannot be put back
};

std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

Plan make_plan(Platform& platform) {
  Plan plan;
  std::vector<std::string> found = platform.find_files("*.*");
  std::set<std::string> names(found.begin(), found.end());
  for (const std::string& name : found) {
    if (!name.ends_with(".OLD")) continue;
    std::string base = base_name(name);
    std::string driver = base + ".DRV";
    std::string aside = base + ".NEW";
    if (!names.count(driver)) {
      plan.renames.push_back({name, driver});
      plan.lines.push_back(name + " -> " + driver);
    } else if (!names.count(aside)) {
      plan.renames.push_back({driver, aside});
      plan.renames.push_back({name, driver});
      plan.lines.push_back(name + " -> " + driver + " (the " + driver +
                           " that stands there is kept as " + aside + ")");
    } else {
      plan.something_stays = true;
      plan.lines.push_back(name + " stays: " + driver + " and " + aside + " stand in the way");
    }
  }
  // A NAME.$$$ appears only by a rename once it is written whole and
  // durable; what an interrupted write leaves is a temporary file.
  for (const std::string& name : found) {
    if (!name.ends_with(".$$$")) continue;
    plan.lines.push_back(name + " is left as it is: a complete converted driver that has not " +
                         "taken its name yet; the next upgrade run puts it in place as " +
                         base_name(name) + ".DRV");
  }
  if (size_t temporaries = platform.count_stale_temporaries()) {
    bool one = temporaries == 1;
    plan.lines.push_back(
        std::to_string(temporaries) + (one ? " incomplete file" : " incomplete files") +
        " of an interrupted write (.prtupg-*): no driver is kept in " + (one ? "it" : "them") +
        " alone; the next upgrade run removes " + (one ? "it" : "them"));
  }
  return plan;
}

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

}  // namespace

int run_restore(Platform& platform, const Command& command) {
  std::string folder = std::string(1, command.drive) + ":\\QUILLDIR";
  if (!platform.select_drive(command.drive - 'A') || !platform.change_directory(folder)) {
    platform.report("prtupg: " + folder + " cannot be entered (" +
                    platform.last_error().describe() + ")");
    return 1;
  }
  if (!platform.lock_current_directory()) {
    platform.report("prtupg: another run is upgrading the drivers in " + folder +
                    "; nothing was changed");
    return 1;
  }

  Plan plan = make_plan(platform);
  std::string list = "In " + folder + ":\n";
  for (const std::string& line : plan.lines) list += "  " + line + "\n";
  if (plan.renames.empty()) {
    platform.print_text(list + (plan.lines.empty() ? "  no driver to put back\n" : "") +
                        "Nothing was changed.\n");
    return plan.something_stays ? 1 : 0;
  }
  platform.print_text(list);
  if (!command.yes && !confirmed(platform)) {
    platform.print_text("Nothing was changed.\n");
    return 1;
  }

  size_t done = 0;
  for (const Rename& rename : plan.renames) {
    if (!platform.rename_file(rename.from, rename.to)) {
      platform.report("prtupg: " + rename.from + " could not be renamed to " + rename.to + " (" +
                      platform.last_error().describe() + "); the restore stopped there");
      platform.print_text(std::to_string(done) + " of " + std::to_string(plan.renames.size()) +
                          " renames were done.\n");
      return 1;
    }
    if (!platform.sync_directory("")) {
      platform.report("prtupg: the names in " + folder + " could not be synced to the disk (" +
                      platform.last_error().describe() + ")");
    }
    ++done;
  }
  platform.print_text("Done: " + std::to_string(done) + (done == 1 ? " rename.\n" : " renames.\n"));
  return plan.something_stays ? 1 : 0;
}

}  // namespace prtupg
