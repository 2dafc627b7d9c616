// Private folders of the host: a new folder in the host's temporary
// directory, outside every drive, removed with its files when the object
// goes. A terminating signal waits while the folder exists (see
// TerminatingSignalsHeld), so that it is removed however the run ends but
// by SIGKILL or a crash; what those leave, the next folder made in the same
// directory removes.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_PRIVATE_FOLDER_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_PRIVATE_FOLDER_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_private_folder.h"
#include "platform/platform.h"
#include "platform/posix/posix_cleanup.h"

namespace prtupg {

class PosixPrivateFolder final : public HostPrivateFolder {
 public:
  // Makes the folder "prtupg-view-PID.XXXXXX" (PID the process's id) in the
  // first of the candidate directories that lies outside every one of the
  // drive folders (real paths); null when none can be made, with the cause
  // recorded. First removes the folders of that name in the directory that
  // belong to this user and whose process is gone.
  static std::unique_ptr<PosixPrivateFolder> create(const std::vector<std::string>& candidates,
                                                    const std::vector<std::string>& drive_roots,
                                                    Runner runner);
  ~PosixPrivateFolder() override;

  // The process's working directory is this folder while the program runs,
  // and its own again afterwards.
  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  std::unique_ptr<Stream> open_file(std::string_view name) override;
  // A hidden file ".prtupg-copy-N", which is no 8.3 name.
  std::optional<std::string> put_copy(std::string_view bytes) override;
  // Writes the rest of the stream into a new file of the name (a valid 8.3
  // name) in the folder, 64 KiB at a time; its host path, or nullopt with
  // the cause recorded.
  std::optional<std::string> put_file(std::string_view name, Stream& source);

 private:
  explicit PosixPrivateFolder(Runner runner) : HostPrivateFolder("", std::move(runner)) {}

  // Taken before the folder is made, given back after it is removed.
  TerminatingSignalsHeld held_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_PRIVATE_FOLDER_H_
