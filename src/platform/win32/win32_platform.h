// The Platform of Windows: drive letters as real drives or as folders, the
// console (or a transcript) as the PC's screen, the keyboard on standard
// input, child processes found on the PATH.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_PLATFORM_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_PLATFORM_H_

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_platform.h"
#include "platform/group_commit.h"
#include "platform/platform.h"
#include "platform/win32/win32_commit.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_drives.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_keyboard.h"

namespace prtupg {

// What a Win32Platform is built from; create() takes the process's own.
struct Win32Setup {
  // The values of DOSDRIVE_A to DOSDRIVE_Z (nullopt when not set).
  std::array<std::optional<std::wstring>, kDriveCount> drive_settings;
  DWORD real_drives = 0;                // the drives the system has, as GetLogicalDrives gives them
  std::wstring path;                    // the PATH value the extractor is looked for in
  std::wstring executable;              // the program's file
  HANDLE input = INVALID_HANDLE_VALUE;  // the keyboard
  HANDLE output = INVALID_HANDLE_VALUE;  // the screen
  HANDLE error = INVALID_HANDLE_VALUE;   // for report()
};

// Group commit (platform/group_commit.h) with its barriers made in place:
// the files of a batch are flushed together and moved into place with the
// moves written through.
class Win32Platform final : public ConsolePlatform<Win32Platform> {
 public:
  // The platform of this process: its environment (the drives' folders
  // from `settings` when given), its standard handles, its own file.
  // Installs the control handler.
  static std::unique_ptr<Win32Platform> create(
      std::optional<std::array<std::optional<std::wstring>, kDriveCount>> settings = {});

  explicit Win32Platform(Win32Setup setup);
  // Writes out the console and puts its modes back.
  ~Win32Platform() override;

  // Windows words: set, %USERPROFILE%, the real drive, the manual beside
  // the program.
  HostWords host_words() override;

  int current_drive() override;
  bool select_drive(int drive) override;
  std::string current_directory(int drive) override;
  bool change_directory(std::string_view dos_path) override;
  int dos_major_version() override;
  std::optional<std::string> program_path() override;
  DriveMapping drive_mapping(int drive) override;

  std::unique_ptr<Stream> open_file(std::string_view dos_path, OpenMode mode,
                                    FileMode file_mode) override;
  using Platform::create_replacement;
  std::unique_ptr<ReplacementFile> create_replacement(std::string_view dos_path,
                                                      std::string_view permissions_of) override;
  bool rename_file(std::string_view from, std::string_view to) override;
  bool replace_file(std::string_view from, std::string_view to) override;
  bool remove_file(std::string_view dos_path) override;
  bool remove_file_after_commit(std::string_view dos_path) override;
  // The moves are written through: a folder has nothing to sync.
  bool sync_directory(std::string_view dos_path) override;
  std::vector<std::string> find_files(std::string_view pattern) override;
  bool file_writable(std::string_view dos_path) override;
  bool folder_writable(std::string_view dos_path) override;
  std::vector<NameEntry> entries_named(std::string_view dos_path) override;
  void remove_stale_temporaries() override;
  size_t count_stale_temporaries() override;
  void start_group_commit() override;
  BatchFill batch_fill() override;
  bool commit_pending() override;
  bool begin_commit() override;
  bool lock_current_directory() override;
  PlatformError last_error() override;

  long initial_free_memory() override;

  void report(std::string_view line) override;
  bool reports_wait() override { return defer_reports_; }
  void print_text(std::string_view text) override;

  bool key_waiting() override;
  std::optional<uint8_t> read_key(bool echo) override;

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  // In the user's temporary folder, when that lies outside the drives.
  std::unique_ptr<PrivateFolder> create_private_folder() override;

  [[noreturn]] void exit_process(int status) override;
  void set_interruption_note(std::string_view lines) override;

 private:
  friend class ConsolePlatform<Win32Platform>;
  Win32Console& console() { return console_; }
  // As run_silenced, in the host folder.
  ChildOutcome run_in(std::string_view program, const std::vector<ChildArgument>& argv,
                      const std::wstring& folder);
  // Looks for the program as the search does (see program_search.h) and
  // runs it in the folder with its standard output on `output`; the cause
  // recorded when it cannot be started.
  ChildOutcome run_program(std::string_view program, const std::vector<std::wstring>& arguments,
                           const std::wstring& folder, HANDLE output);
  // Records a move of the source to the target's name.
  void moved(const HostEntry& source, const HostEntry& target);
  // The entry an open in the mode reads or writes: for reading, a file
  // that waits in the batch for its name stands in for the entry.
  std::optional<HostEntry> opened_entry(std::string_view dos_path, OpenMode mode);
  std::wstring path_;
  HANDLE output_;
  HANDLE error_;
  Win32Drives drives_;
  Win32Commit commit_system_{drives_.listings()};      // the names and system calls of barriers
  GroupCommit batch_{commit_system_, commit_system_};  // replacements waiting for their names
  std::optional<std::string> program_path_;
  std::optional<std::wstring> own_folder_;  // the host folder of the program's file
  Win32Console console_;
  Win32Keyboard keyboard_;
  std::vector<UniqueHandle> directory_locks_;  // held until exit
  bool defer_reports_ = false;                 // reports wait for the end of the run
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_PLATFORM_H_
