// make_platform for Windows: the Win32Platform of this process, behind the
// drives that are disk images when there are any.
#include "platform/dosbox_config.h"
#include "platform/drive_setup.h"
#include "platform/image_platform.h"
#include "platform/platform_factory.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_images.h"
#include "platform/win32/win32_platform.h"

namespace prtupg {

namespace {

// A DOSBox configuration is a short text; a larger file is none.
constexpr size_t kMostConfigurationBytes = 1 << 20;

}  // namespace

// Merges the DOSDRIVE variables with the DOSBox configuration, if one is named, and builds the
// platform from the result. A configuration that cannot be read is told in *problem, when given,
// and does not stop the work: the drives are then set up without it.
std::unique_ptr<Platform> make_platform(const char* /*argv0*/, const PlatformOptions& options,
                                        std::string* problem) {
  std::array<std::optional<std::string>, kDriveCount> environment;
  std::wstring name = L"DOSDRIVE_A";
  for (int drive = 0; drive < kDriveCount; ++drive) {
    name.back() = static_cast<wchar_t>(L'A' + drive);
    if (std::optional<std::wstring> value = environment_value(name.c_str())) {
      // The drive setup works in UTF-8; its settings are turned back into wide strings below.
      environment[static_cast<size_t>(drive)] = utf8(*value);
    }
  }
  std::optional<DosboxConfig> dosbox;
  std::string file = options.dosbox_config.value_or("");
  if (options.dosbox_config) {
    std::string error;
    std::optional<std::string> text = read_host_text(file, kMostConfigurationBytes, &error);
    if (text) {
      dosbox = parse_dosbox_config(*text, utf8(environment_value(L"USERPROFILE").value_or(L"")));
    } else if (problem) {
      *problem = "the DOSBox configuration " + file + " cannot be read: " + error;
    }
  }
  DriveSetup setup =
      set_up_drives(environment, dosbox ? &*dosbox : nullptr, file, win32_host_paths());
  std::array<std::optional<std::wstring>, kDriveCount> settings;
  for (size_t drive = 0; drive < settings.size(); ++drive) {
    if (setup.settings[drive]) settings[drive] = wide_from_utf8(*setup.settings[drive]);
  }
  // Settings are passed even when all are empty, so create does not use the DOSDRIVE variables it
  // reads itself: what set_up_drives decided stands.
  std::unique_ptr<Win32Platform> base = Win32Platform::create(settings);
  // The reports wait until here because they need a platform to write them, and they must precede
  // the move of base into the ImagePlatform.
  for (const std::string& line : setup.reports) base->report(line);
  if (!setup.changes_drives()) return base;
  return std::make_unique<ImagePlatform>(std::move(base), std::make_unique<Win32ImageHost>(),
                                         setup);
}

}  // namespace prtupg
