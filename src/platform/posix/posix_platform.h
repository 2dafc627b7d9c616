// The Platform of a real POSIX system: drive letters as host folders, the
// terminal (or a transcript) as the PC's screen, the keyboard on standard
// input, child processes found on the PATH.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_PLATFORM_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_platform.h"
#include "platform/group_commit.h"
#include "platform/image_host.h"
#include "platform/platform.h"
#include "platform/posix/posix_commit.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_private_folder.h"
#include "platform/posix/posix_temporary_pool.h"

namespace prtupg {

// What a PosixPlatform is built from; main() takes the process's own.
struct PosixSetup {
  std::vector<std::string> environment;       // "NAME=value", passed on to children
  std::string executable = "/proc/self/exe";  // the program's file (links allowed)
  std::string argv0;                          // used when the executable is not known
  int input_fd = 0;                           // the keyboard
  int output_fd = 1;                          // the screen
  // The folders of the drives in place of the environment's DOSDRIVE_X
  // values (see DriveSetup), when set.
  std::optional<std::array<std::optional<std::string>, kDriveCount>> drive_settings;
};

class PosixPlatform final : public ConsolePlatform<PosixPlatform>, public ImageHost {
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
  // Writes out the console and puts the terminal back.
  ~PosixPlatform() override;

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
  bool sync_directory(std::string_view dos_path) override;
  std::vector<std::string> find_files(std::string_view pattern) override;
  std::vector<NameEntry> entries_named(std::string_view dos_path) override;
  void keep_access_times() override;
  bool file_writable(std::string_view dos_path) override;
  bool folder_writable(std::string_view dos_path) override;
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
  bool reports_wait() override;
  void print_text(std::string_view text) override;

  bool key_waiting() override;
  std::optional<uint8_t> read_key(bool echo) override;

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  // In $TMPDIR, else /tmp, whichever lies outside the drives.
  std::unique_ptr<PrivateFolder> create_private_folder() override;

  [[noreturn]] void exit_process(int status) override;
  void set_interruption_note(std::string_view lines) override;

  // ImageHost: the copy lies in a private folder as create_private_folder()
  // makes it.
  std::shared_ptr<ImageSource> open_image(const std::string& host_path,
                                          std::string* error) override;
  std::unique_ptr<HostCopy> copy_out(std::string_view name, Stream& source,
                                     std::string* error) override;

 private:
  std::unique_ptr<PosixPrivateFolder> private_folder();
  friend class ConsolePlatform<PosixPlatform>;
  PosixConsole& console() { return console_; }
  // Says at once that the terminal is smaller than the screen.
  void warn_small_terminal();
  // The entry the DOS path leads to, once a barrier in the background that
  // renames or deletes an entry of its name has been settled.
  std::optional<HostEntry> settled(std::optional<HostEntry> entry, std::string_view dos_path);
  // The same, located here; nullopt, with the cause recorded, when the
  // path leads to no folder.
  std::optional<HostEntry> located(std::string_view operation, std::string_view dos_path);
  // The entry an open in the mode reads or writes: for reading, a file
  // that waits in the batch for its name stands in for the entry.
  std::optional<HostEntry> opened_entry(std::string_view dos_path, OpenMode mode);
  // The regular file a removal is asked for; nullopt, with the cause
  // recorded, when there is none.
  std::optional<HostEntry> removable(std::string_view dos_path);
  // Records a rename of the source to the target's name in capitals.
  void moved(const HostEntry& source, const HostEntry& target);

  std::vector<std::string> environment_;
  PosixDrives drives_;
  PosixCommit commit_system_{drives_.listings()};      // the names and system calls of barriers
  GroupCommit batch_{commit_system_, commit_system_};  // replacements waiting for their names
  TemporaryPool temporaries_;                          // files made ahead for replacements
  bool make_ahead_ = false;                            // once a batch has a few files
  std::optional<std::string> program_path_;
  std::optional<std::string> own_folder_;  // the host folder of the program's file
  PosixConsole console_;
  PosixKeyboard keyboard_;
  std::vector<int> directory_locks_;  // descriptors holding directory locks, open until exit
  bool defer_reports_ = false;        // reports wait for the end of the run
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_PLATFORM_H_
