// Private folders of Windows: a new folder with a random name in the
// user's temporary folder (GetTempPathW), outside every drive, that only
// the user may open, removed with its files when the object goes and when
// Ctrl-C or the closing of the console ends the process.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_PRIVATE_FOLDER_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_PRIVATE_FOLDER_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_private_folder.h"
#include "platform/platform.h"

namespace prtupg {

class Win32PrivateFolder final : public HostPrivateFolder {
 public:
  // Makes the folder "prtupg-view.XXXXXX" in the first of the candidate
  // folders that lies outside every one of the drive folders (final
  // paths); null when none can be made, with the cause recorded.
  static std::unique_ptr<Win32PrivateFolder> create(const std::vector<std::wstring>& candidates,
                                                    const std::vector<std::wstring>& drive_roots,
                                                    Runner runner);
  ~Win32PrivateFolder() override;

  std::unique_ptr<Stream> open_file(std::string_view name) override;
  // A file ".prtupg-copy-N", which is no 8.3 name.
  std::optional<std::string> put_copy(std::string_view bytes) override;

 private:
  Win32PrivateFolder(std::wstring path, Runner runner)
      : HostPrivateFolder(std::move(path), std::move(runner)) {}
};

// The security descriptor, in SDDL, that lets the process's user alone, and
// nothing inherited from the parent, open a folder and what it holds.
// (Wine on a POSIX file system keeps no descriptors: there the folder's
// POSIX permissions decide.)
std::optional<std::wstring> user_only_descriptor();

// The user's temporary folder, as GetTempPathW gives it (TMP, else TEMP,
// else the user's profile, else the Windows folder); empty when unknown.
std::wstring user_temporary_folder();

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_PRIVATE_FOLDER_H_
