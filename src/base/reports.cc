/*
 * Passes each distinct failure text to the platform once, and words a failure's cause from its
 * drive and the platform's latest error.
 */
#include "base/reports.h"

namespace prtupg {

void Reports::send(Platform& platform, std::string_view text) {
  if (sent_.contains(text)) return;
  sent_.emplace(text);
  platform.report("prtupg: " + std::string(text));
}

std::string failure_cause(Platform& platform, std::string_view dos_path) {
  // Drives count from 0, so c: gives 2; a path without a colon keeps the current drive.
  int drive = platform.current_drive();
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    char letter = dos_path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    drive = letter - 'A';
  }
  DriveMapping mapping = platform.drive_mapping(drive);
  if (!mapping.ready) return mapping.describe();
  return platform.last_error().describe() + "; " + mapping.describe();
}

}  // namespace prtupg
