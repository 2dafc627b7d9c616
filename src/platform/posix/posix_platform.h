// The Platform of a real POSIX system (platform/host_platform.h): the
// terminal (or a transcript) as the PC's screen, the keyboard on standard
// input, child processes found on the PATH, disk images copied out into
// private folders.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_PLATFORM_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_platform.h"
#include "platform/image_host.h"
#include "platform/posix/posix_private_folder.h"
#include "platform/posix/posix_setup.h"
#include "platform/posix/posix_temporary_pool.h"

namespace prtupg {

class PosixPlatform final : public HostPlatform, public ImageHost {
 public:
  // The platform of this process: its argv[0] and its environment (the
  // null-terminated array main() or environ gives), the drives' folders
  // from `settings` when given. Installs the exit and signal
  // handlers.
  static std::unique_ptr<PosixPlatform> create(
      const char* argv0, char** environment,
      std::optional<std::array<std::optional<std::string>, kDriveCount>> settings = {});

  // Maps the drives from the environment's DOSDRIVE_A to DOSDRIVE_Z and the
  // process's working directory (see PosixDrives), and takes over the
  // console and keyboard descriptors, which stay open.
  explicit PosixPlatform(PosixSetup setup);
  // Lets go of the directory locks.
  ~PosixPlatform() override;

  void keep_access_times() override;
  void remove_stale_temporaries() override;

  void report(std::string_view line) override;
  void print_text(std::string_view text) override;

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  // In $TMPDIR, else /tmp, whichever lies outside the drives.
  std::unique_ptr<PrivateFolder> create_private_folder() override;

  // ImageHost: the copy lies in a private folder as create_private_folder()
  // makes it.
  std::shared_ptr<ImageSource> open_image(const std::string& host_path,
                                          std::string* error) override;
  std::unique_ptr<HostCopy> copy_out(std::string_view name, Stream& source,
                                     std::string* error) override;

 private:
  // Once a batch has a few files, the run is one of many drivers: their
  // files are made ahead.
  std::unique_ptr<ReplacementFile> replacement(const HostEntry& entry,
                                               const std::string& permissions_of) override;
  bool lock_folder(const std::string& folder) override;
  // The files made ahead go first.
  void farewell() override;
  std::unique_ptr<PosixPrivateFolder> private_folder();

  std::vector<std::string> environment_;
  TemporaryPool temporaries_;         // files made ahead for replacements
  bool make_ahead_ = false;           // once a batch has a few files
  std::vector<int> directory_locks_;  // descriptors holding directory locks, open until exit
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_PLATFORM_H_
