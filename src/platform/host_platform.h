// The Platform of a real host system, once for every system: drive letters
// as host folders (host_drive_map.h), files replaced through group commit
// (group_commit.h), the console and keyboard of the process. The system
// gives its parts under the names of host_system.h and derives, adding
// what it alone does: children, private folders, reports and the
// process's end.
//
// A barrier in the background may rename or delete entries: every call
// that looks at a name it touches, or at a folder's listing as a whole,
// waits for it first.
#ifndef PRTUPG_PLATFORM_HOST_PLATFORM_H_
#define PRTUPG_PLATFORM_HOST_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console_platform.h"
#include "platform/group_commit.h"
#include "platform/host_system.h"
#include "platform/platform.h"

namespace prtupg {

// The parts of the host platform each system makes from its setup: the
// drives from the settings (else the environment) and the working
// directory, the console on the screen's output, the keyboard on the input.
HostDrives make_host_drives(const HostSetup& setup);
HostConsole make_host_console(const HostSetup& setup);
HostKeyboard make_host_keyboard(const HostSetup& setup);

class HostPlatform : public ConsolePlatform<HostPlatform> {
 public:
  // Writes out the console.
  ~HostPlatform() override;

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
  bool reports_wait() override;

  bool key_waiting() override;
  std::optional<uint8_t> read_key(bool echo) override;

  void set_interruption_note(std::string_view lines) override;
  // Waits for what is in flight, writes out the console, gives the keyboard
  // back and says farewell.
  [[noreturn]] void exit_process(int status) override;

 protected:
  explicit HostPlatform(const HostSetup& setup);

  // Starts the replacement of the entry (not a folder), its permissions
  // from the host file `permissions_of` ("" for none).
  virtual std::unique_ptr<ReplacementFile> replacement(const HostEntry& entry,
                                                       const HostPath& permissions_of) = 0;

  // Records that a DOS path leads to no host folder: a malformed path, a
  // drive that is not ready, or a folder on the way that is missing.
  static bool not_located(std::string_view operation, std::string_view dos_path);
  // The warning that the console's window is smaller than the screen the
  // program draws; empty when it is not, or the console is a transcript.
  std::string small_screen_warning() const;
  // The file of a child program, looked for as program_search.h does: beside
  // the program's own file, then in the folders of the PATH value, never in
  // the folder the child starts in or the driver directory. Nullopt, with
  // where it was looked for in *not_found, when it is nowhere.
  std::optional<HostPath> find_child(std::string_view program, HostPathView path_value,
                                     const HostPath& start_folder, std::string* not_found);
  // Takes the exclusive lock of the host folder (see the system's
  // lock_host_folder), held until the process ends.
  virtual bool lock_folder(const HostPath& folder) = 0;
  // The last words of the process: the reports that waited, the cursor on
  // a fresh line below the screen.
  virtual void farewell() = 0;

  HostDrives drives_;
  HostCommit commit_system_{drives_.listings()};       // the names and system calls of barriers
  GroupCommit batch_{commit_system_, commit_system_};  // replacements waiting for their names
  std::optional<std::string> program_path_;            // the DOS path of the program's file
  std::optional<HostPath> own_folder_;                 // the host folder of the program's file
  HostConsole console_;
  HostKeyboard keyboard_;
  bool defer_reports_ = false;  // reports wait for the end of the run

 private:
  friend class ConsolePlatform<HostPlatform>;
  HostConsole& console() { return console_; }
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
  // The two ends of a rename, the source a regular file, once what is in
  // flight has settled; nullopt, with the cause recorded, otherwise.
  std::optional<std::pair<HostEntry, HostEntry>> rename_ends(std::string_view from,
                                                             std::string_view to);
  // Records a rename of the source to the target's name.
  void moved(const HostEntry& source, const HostEntry& target);
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_PLATFORM_H_
