/*
 * Gives each drive letter a root folder and an origin text telling where the folder came from or
 * what was looked for, then takes the start directory from the working directory. A setting, even
 * an unusable one, ends the search for its letter: the origin then names the bad variable, and no
 * local or system folder takes its place.
 */
#include "platform/host_drive_map.h"

namespace prtupg {

void HostDriveMap::map_drives(const std::array<std::optional<HostPath>, kDriveCount>& settings,
                              const HostPath& working_directory) {
  std::array<bool, kDriveCount> set{};
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::optional<HostPath>& setting = settings[static_cast<size_t>(drive)];
    HostPath& root = roots_[static_cast<size_t>(drive)];
    std::string& origin = origins_[static_cast<size_t>(drive)];
    const char letter = static_cast<char>('A' + drive);
    const std::string variable = std::string("DOSDRIVE_") + letter;
    set[static_cast<size_t>(drive)] = setting.has_value();
    if (setting) {
      if (setting->empty()) {
        origin = variable + " is empty";
        continue;
      }
      root = setting_folder(*setting, working_directory).value_or(HostPath());
      origin = root.empty() ? variable + "=" + host_utf8(*setting) + " is not a folder" : variable;
      continue;
    }
    // 'A' is 65 and 'a' is 97, hence the 32.
    const char lower = static_cast<char>(letter + 32);
    origin = "no " + variable + ", no " + local_name(letter) + " or " + local_name(lower) +
             also_looked_for(letter);
    // The capital is tried first, so X wins where both X and x exist.
    for (char name : {letter, lower}) {
      if (std::optional<HostPath> folder = local_folder(working_directory, name)) {
        root = std::move(*folder);
        origin = local_name(name);
        break;
      }
    }
    if (root.empty()) take_system_drive(drive);
  }
  take_start_directory(working_directory, set);
}

}  // namespace prtupg
