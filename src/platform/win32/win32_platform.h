// The Platform of Windows (platform/host_platform.h): drive letters as real
// drives or as folders, the console (or a transcript) as the PC's screen,
// the keyboard on standard input, child processes found on the PATH. Group
// commit makes its barriers in place: the files of a batch are flushed
// together and moved into place with the moves written through.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_PLATFORM_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_PLATFORM_H_

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_platform.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_setup.h"

namespace prtupg {

class Win32Platform final : public HostPlatform {
 public:
  // The platform of this process: its environment (the drives' folders
  // from `settings` when given), its standard handles, its own file.
  // Installs the control handler.
  static std::unique_ptr<Win32Platform> create(
      std::optional<std::array<std::optional<std::wstring>, kDriveCount>> settings = {});

  explicit Win32Platform(Win32Setup setup);

  // Windows words: set, %USERPROFILE%, the real drive, the manual beside
  // the program.
  HostWords host_words() override;

  // The moves are written through: a folder has nothing to sync.
  bool sync_directory(std::string_view dos_path) override;

  void report(std::string_view line) override;
  void print_text(std::string_view text) override;

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  // In the user's temporary folder, when that lies outside the drives.
  std::unique_ptr<PrivateFolder> create_private_folder() override;

 private:
  bool lock_folder(const std::wstring& folder) override;
  void farewell() override;
  std::unique_ptr<ReplacementFile> replacement(const HostEntry& entry,
                                               const std::wstring& permissions_of) override;
  // As run_silenced, in the host folder.
  ChildOutcome run_in(std::string_view program, const std::vector<ChildArgument>& argv,
                      const std::wstring& folder);
  // Looks for the program as the search does (see program_search.h) and
  // runs it in the folder with its standard output on `output`; the cause
  // recorded when it cannot be started.
  ChildOutcome run_program(std::string_view program, const std::vector<std::wstring>& arguments,
                           const std::wstring& folder, HANDLE output);
  std::wstring path_;
  HANDLE output_;
  HANDLE error_;
  std::vector<UniqueHandle> directory_locks_;  // held until exit
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_PLATFORM_H_
