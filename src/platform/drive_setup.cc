/*
 * Merges the DOSBox mounts with the DOSDRIVE_X values into one DriveSetup. The settings begin as a
 * copy of the environment, the mounts overwrite their letters, and the letters left over are then
 * tested for image lists. Drive C: is checked last, so that an image from either source is refused
 * in one place.
 */
#include "platform/drive_setup.h"

namespace prtupg {

namespace {

constexpr int kDriveC = 2;

// Keeps empty parts: "a::b" split at ':' gives "a", "" and "b", and an empty value gives one empty
// part. images_of relies on this to turn down a list with a stray separator.
std::vector<std::string> split(const std::string& value, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = value.find(separator, start);
    parts.push_back(value.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The images of a DOSDRIVE_X value that names no folder: every part a
// regular file; none otherwise.
std::vector<std::string> images_of(const std::string& value, const HostPaths& host) {
  std::vector<std::string> images;
  for (const std::string& part : split(value, host.list_separator)) {
    if (part.empty() || !host.is_file(part)) return {};
    images.push_back(host.absolute(part));
  }
  return images;
}

}  // namespace

// An entry in unready_origins is enough, so a setup whose one effect was to refuse an image for
// drive C: still counts.
bool DriveSetup::changes_drives() const {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const size_t index = static_cast<size_t>(drive);
    if (!images[index].empty() || !origins[index].empty() || !unready_origins[index].empty()) {
      return true;
    }
  }
  return false;
}

DriveSetup set_up_drives(const std::array<std::optional<std::string>, kDriveCount>& environment,
                         const DosboxConfig* dosbox, const std::string& dosbox_file,
                         const HostPaths& host) {
  DriveSetup setup;
  setup.settings = environment;
  std::array<bool, kDriveCount> mapped{};
  if (dosbox) {
    for (const std::string& line : dosbox->passed_over) {
      setup.reports.push_back("prtupg: " + dosbox_file + ":" + line + ", passed over");
    }
    for (const DosboxMount& mount : dosbox->mounts) {
      const size_t drive = static_cast<size_t>(mount.drive);
      mapped[drive] = true;
      std::string letter(1, static_cast<char>('a' + mount.drive));
      std::string place = " in " + dosbox_file + ":" + std::to_string(mount.line);
      if (!mount.images) {
        // Whether the folder exists is not tested here, so both wordings are stored, one for a
        // ready drive and one for a drive that is not. paths must hold at least one element.
        setup.settings[drive] = mount.paths.front();
        setup.origins[drive] = "mount " + letter + place;
        setup.unready_origins[drive] =
            "mount " + letter + " " + mount.paths.front() + place + ": not a folder";
        continue;
      }
      setup.origins[drive] = "imgmount " + letter + place;
      // The empty setting keeps the letter from falling back to its ./X folder, which nullopt
      // would select.
      setup.settings[drive] = "";
      for (const std::string& image : mount.paths)
        setup.images[drive].push_back(host.absolute(image));
    }
  }
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const size_t index = static_cast<size_t>(drive);
    const std::optional<std::string>& value = environment[index];
    // A mapped letter is skipped even when its variable is set, which gives the configuration
    // precedence. A folder needs no work, as its value was copied into settings at the start.
    if (mapped[index] || !value || value->empty() || host.is_folder(*value)) continue;
    std::vector<std::string> images = images_of(*value, host);
    if (images.empty()) continue;  // not ready, as the host says
    setup.settings[index] = "";
    setup.images[index] = std::move(images);
    setup.origins[index] = "DOSDRIVE_" + std::string(1, static_cast<char>('A' + drive));
  }
  if (!setup.images[kDriveC].empty()) {
    // The report quotes the image's path, so it has to be built before the list is cleared. The
    // setting stays "", which leaves the drive not ready.
    setup.reports.push_back("prtupg: drive C: stays a folder: the disk image " +
                            setup.images[kDriveC].front() + " (" + setup.origins[kDriveC] +
                            ") is not used, since images are only read");
    setup.unready_origins[kDriveC] =
        setup.origins[kDriveC] + " gives a disk image, which drive C: cannot be";
    setup.images[kDriveC].clear();
  }
  return setup;
}

}  // namespace prtupg
