// The drive mappings of a DOSBox configuration file: the "mount X PATH"
// and "imgmount X IMAGE... -t floppy" commands of its [autoexec] section.
// Paths may be quoted with double quotes; a leading ~ stands for the home
// folder; the options of both commands (-t, -label, -freesize, -size, -ro,
// ...) are read and passed over. Every other line that is no comment is
// passed over and named, with why.
#ifndef PRTUPG_PLATFORM_DOSBOX_CONFIG_H_
#define PRTUPG_PLATFORM_DOSBOX_CONFIG_H_

#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// One drive mapping.
struct DosboxMount {
  int drive = 0;                   // 0 for A
  bool images = false;             // imgmount: the paths are diskette images, in order
  std::vector<std::string> paths;  // a folder (mount), or the images
  int line = 0;                    // where it stands in the file, from 1
};

struct DosboxConfig {
  // The first mapping of each drive, in the order of the file.
  std::vector<DosboxMount> mounts;
  // The lines passed over: "9: quill (not a drive mapping)".
  std::vector<std::string> passed_over;
};

// Reads the configuration's text; `home` is what ~ stands for.
DosboxConfig parse_dosbox_config(std::string_view text, std::string_view home);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_DOSBOX_CONFIG_H_
