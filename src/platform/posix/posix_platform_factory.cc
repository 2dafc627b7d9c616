// make_platform for a POSIX system: the PosixPlatform of this process,
// behind the drives that are disk images when there are any.
#include <unistd.h>

#include <cstdlib>

#include "platform/dosbox_config.h"
#include "platform/drive_setup.h"
#include "platform/image_platform.h"
#include "platform/platform_factory.h"
#include "platform/posix/posix_images.h"
#include "platform/posix/posix_platform.h"

extern char** environ;

namespace prtupg {

namespace {

// A DOSBox configuration is a short text; a larger file is none.
constexpr size_t kMostConfigurationBytes = 1 << 20;

}  // namespace

std::unique_ptr<Platform> make_platform(const char* argv0, const PlatformOptions& options,
                                        std::string* problem) {
  std::array<std::optional<std::string>, kDriveCount> environment;
  std::string name = "DOSDRIVE_A";
  for (int drive = 0; drive < kDriveCount; ++drive) {
    name.back() = static_cast<char>('A' + drive);
    if (const char* value = std::getenv(name.c_str()))
      environment[static_cast<size_t>(drive)] = value;
  }
  std::optional<DosboxConfig> dosbox;
  std::string file = options.dosbox_config.value_or("");
  if (options.dosbox_config) {
    std::string error;
    std::optional<std::string> text = read_host_text(file, kMostConfigurationBytes, &error);
    const char* home = std::getenv("HOME");
    if (text) {
      dosbox = parse_dosbox_config(*text, home ? home : "");
    } else if (problem) {
      *problem = "the DOSBox configuration " + file + " cannot be read: " + error;
    }
  }
  DriveSetup setup =
      set_up_drives(environment, dosbox ? &*dosbox : nullptr, file, posix_host_paths());
  std::unique_ptr<PosixPlatform> base = PosixPlatform::create(argv0, environ, setup.settings);
  for (const std::string& line : setup.reports) base->report(line);
  if (!setup.changes_drives()) return base;
  ImageHost& host = *base;
  return std::make_unique<ImagePlatform>(std::move(base), host, setup);
}

}  // namespace prtupg
