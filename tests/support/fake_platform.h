// A platform for tests: an in-memory file system of drives, a screen model
// of characters, scripted keys, a child process the test plays, a modelled
// memory budget and a process exit the test can catch.
//
// The file system also models what a power cut leaves: every file has the
// contents the program sees and the contents on the disk, every folder the
// entries the program sees and those on the disk. A file's contents reach
// the disk when it is synced (a replacement before its rename, a barrier of
// the group commit), a folder's entries when the folder is synced; the
// files set up by the test and those the extractor unpacks (each synced) are
// on the disk from the start.
#ifndef PRTUPG_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define PRTUPG_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/group_commit.h"
#include "platform/platform.h"

namespace prtupg {

// Thrown by FakePlatform::exit_process so that a test can catch the end of
// an in-process run.
struct FakeExit {
  int status;
};

// Thrown by the step at which the power goes (see FakePlatform::cut_power_at).
struct PowerCut {};

// What reached the disk of what the program did before the power went.
enum class CutModel {
  kSyncedOnly,      // only what was synced: file contents and folder entries
  kEntriesWritten,  // every change of the folders' entries, but file contents only as synced
  kRemovalsFirst,   // what was synced, and the removals since (never a rename or a creation)
  kProcessKilled,   // everything: the process was killed, the system went on
};
inline constexpr CutModel kAllCutModels[] = {CutModel::kSyncedOnly, CutModel::kEntriesWritten,
                                             CutModel::kRemovalsFirst, CutModel::kProcessKilled};

struct FakeFile {
  std::string data;     // what the program reads
  std::string durable;  // what survives a power cut
  DosDateTime date_time;
  bool read_only = false;
};

class FakeCommit;

class FakePlatform : public Platform {
 public:
  static constexpr int kScreenRows = 60;
  static constexpr int kScreenColumns = 81;

  FakePlatform();
  ~FakePlatform() override;

  // Back to the state of a new platform (no drives, no files, nothing
  // recorded, every setting at its default), keeping the storage of the
  // screen and the key queues: the fuzz targets reuse one platform for
  // every input. A member added to the class must be reset here too.
  void reset();

  // ---- Set-up and inspection of the file system. Paths are "C:\DIR\NAME";
  // names are stored in capitals.
  void add_drive(char letter);                // a ready drive with an empty root
  void add_directory(std::string_view path);  // and its parents
  void put_file(std::string_view path, std::string_view data, DosDateTime date_time = {});
  std::optional<std::string> file(std::string_view path) const;  // contents, if present
  FakeFile* file_entry(std::string_view path);
  std::vector<std::string> list_files(std::string_view directory) const;  // names in a folder
  bool has_file(std::string_view path) const { return file(path).has_value(); }

  // ---- Faults.
  // The disk holds at most this many bytes of file contents (all drives).
  void set_disk_capacity(std::optional<size_t> bytes) { disk_capacity_ = bytes; }
  // Files ever opened (absolute keys), for tests that check what was read,
  // and those of them opened for writing (kReadUpdate, kWrite, or a
  // replacement started).
  const std::vector<std::string>& opened_files() const { return opened_; }
  std::vector<std::string> opened_for_writing;
  // Folders ("C:\QUILLDIR") on a read-only medium: no file in them can be
  // opened for writing, created, renamed or removed.
  std::set<std::string> read_only_folders;
  // Every replacement committed, in order: the file's absolute key and the
  // contents it took.
  std::vector<std::pair<std::string, std::string>> commits;
  // ---- Group commit and power cuts.
  // The batch and its barriers are the production group commit
  // (platform/group_commit.h), over this model of the disk. A pending batch
  // counts as full with this many files.
  size_t batch_limit = 3;
  // Given each barrier's plan before it runs (see GroupCommit::plan_hook).
  std::function<void(BarrierPlan&)> plan_hook;
  // With it, begin_commit() leaves its barrier to the next commit point
  // (or the next search, rename, removal or child), as a barrier running
  // beside the run may reach the disk only after the next batch's files
  // are written; a failure of it is told there.
  bool overlap_barriers = false;
  // The barriers (commit_pending calls with something to do) so far, and
  // the number of the barrier whose data step fails (0: none).
  long barriers = 0;
  long failing_barrier = 0;
  // Asked before each folder sync of a barrier, and of a replacement made
  // durable at once, with the folder's key: true fails that sync (the names
  // stay, not durable; a barrier then takes none of its deletions).
  std::function<bool(const std::string& folder)> folder_sync_fails;
  // Every step that changes the disk so far, named ("rename C:\X -> ..."):
  // a write, a file created or emptied, a commit joining the batch, each
  // step of a barrier (the data synced, each rename, each folder synced,
  // each deletion), a rename, a removal, a run of the child.
  const std::vector<std::string>& disk_steps() const { return disk_steps_; }
  // The power goes at that step (counted from 1): the step is not taken,
  // PowerCut is thrown, and from then on nothing reaches the disk.
  std::optional<long> cut_power_at;
  // After a cut: the files and folders as the disk holds them in the model
  // (kSyncedOnly: everything not durable dropped), the pending batch gone;
  // the power is back.
  void restore_power(CutModel model = CutModel::kSyncedOnly);
  bool powered() const { return !powered_off_; }
  // Counts one step that changes the disk; false when the power is off.
  // Throws PowerCut at the step of the cut.
  bool disk_step(std::string name);

  // Streams opened and not yet closed or destroyed.
  int open_streams() const { return open_streams_; }
  void stream_opened() { ++open_streams_; }
  void stream_closed() { --open_streams_; }

  // ---- Console model.
  std::string screen_row(int row) const;  // 80 columns as bytes
  std::string screen_text(int column, int row, int length) const;
  uint8_t cell(int column, int row) const {
    return screen_[static_cast<size_t>(row)][static_cast<size_t>(column)];
  }
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }
  const std::string& printed() const { return printed_; }  // every text printed, in order
  int last_row = 24;                                       // console_last_row()
  int console_flushes = 0;                                 // console_flush() calls

  // ---- Keys: typed_ahead are waiting before any prompt (key_waiting);
  // script arrives one key per wait.
  std::deque<uint8_t> typed_ahead;
  std::deque<uint8_t> script;
  void type(std::string_view keys) { script.insert(script.end(), keys.begin(), keys.end()); }
  // Called when the program waits for a key that was not typed ahead,
  // before the key is taken: what the user sees and does while the program
  // waits (insert a diskette).
  std::function<void(FakePlatform&)> on_key_wait;

  // ---- The child process: called for each run_silenced with the
  // arguments, DOS paths left as DOS paths.
  std::function<ChildOutcome(FakePlatform&, const std::vector<ChildArgument>&)> child;
  std::vector<std::vector<ChildArgument>> child_runs;

  // ---- Private folders: each a new folder under private_root, made the
  // current directory while its child runs (so that `child` unpacks into
  // it), removed with its files when the object is destroyed.
  std::string private_root = "Z:\\PRIVATE";
  bool private_folders_available = true;
  int private_folders_made = 0;
  int private_folders_alive = 0;
  // The copies the program put into the private folders alive, by the
  // argument that names each to the child.
  std::map<std::string, std::string> private_copies;

  // ---- Exclusion: folders ("C:\\QUILLDIR") that another process holds
  // locked, and those this run locked.
  std::set<std::string> locked_elsewhere;
  std::set<std::string> locked;

  // ---- Diagnostics: the lines report() wrote, the transcript's notes, and
  // what print_text() wrote.
  std::vector<std::string> reports;
  std::vector<std::string> notes;
  std::string plain_output;

  // ---- System.
  long free_memory_at_start = 480000;
  std::optional<std::string> own_path;  // program_path()
  std::optional<int> exit_status;       // set by exit_process

  // Platform.
  int current_drive() override { return current_drive_; }
  bool select_drive(int drive) override;
  std::string current_directory(int drive) override;
  bool change_directory(std::string_view dos_path) override;
  int dos_major_version() override { return own_path ? 5 : 2; }
  std::optional<std::string> program_path() override { return own_path; }
  // A ready drive is the folder "/fake/X" (from "./X"); one not ready was
  // looked for as "./X".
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
  std::vector<std::string> find_files(std::string_view pattern) override;
  bool file_writable(std::string_view dos_path) override;
  bool folder_writable(std::string_view dos_path) override;
  void remove_stale_temporaries() override {}
  void start_group_commit() override;
  BatchFill batch_fill() override;
  bool commit_pending() override;
  bool begin_commit() override;
  bool lock_current_directory() override;
  // The fake records no causes of its own; a test may set one.
  PlatformError last_error() override { return error; }
  PlatformError error;
  long initial_free_memory() override { return free_memory_at_start; }
  void console_set_cursor(int column, int row) override;
  void console_print(std::string_view text) override;
  void console_put_char_repeat(uint8_t character, int count) override;
  void console_blank(int top, int left, int bottom, int right) override;
  int console_last_row() override { return last_row; }
  void console_flush() override { ++console_flushes; }
  void console_note(std::string_view text) override { notes.emplace_back(text); }
  void report(std::string_view line) override { reports.emplace_back(line); }
  void print_text(std::string_view text) override { plain_output += text; }
  bool sync_directory(std::string_view dos_path) override;
  std::vector<std::string> synced_directories;
  bool key_waiting() override { return !typed_ahead.empty(); }
  std::optional<uint8_t> read_key(bool echo) override;
  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  std::unique_ptr<PrivateFolder> create_private_folder() override;
  [[noreturn]] void exit_process(int status) override;

  // Removes the folder with its files and folders.
  void remove_tree(std::string_view path);

  // The absolute key ("C:\DIR\NAME") of a DOS path, or nullopt when the path
  // is not valid or its drive is not ready.
  std::optional<std::string> key_of(std::string_view dos_path) const;
  // Bytes the files hold in all, and whether `extra` more fit on the disk.
  size_t disk_used() const;
  bool disk_has_room(size_t extra) const {
    return !disk_capacity_ || disk_used() + extra <= *disk_capacity_;
  }
  std::map<std::string, std::shared_ptr<FakeFile>>& files() { return files_; }

  // The group commit, for the replacements: takes a completed file (its
  // absolute key, contents and read-only flag); without group commit, or
  // `now`, it is given its name at once, durably.
  bool commit_file(const std::string& key, const std::string& contents, bool read_only, bool now);
  // The newest pending contents of a file, if any.
  std::shared_ptr<FakeFile> pending_file(const std::string& key) const;

 private:
  friend class FakeCommit;

  void blank_screen();
  bool directory_exists(const std::string& key) const;
  // Whether the folder of the file key is not in read_only_folders.
  bool in_writable_folder(const std::string& key) const {
    return read_only_folders.count(folder_of(key)) == 0;
  }
  // The folder key of a file key.
  static std::string folder_of(const std::string& key);
  // Makes the folder's entries (as the program sees them) durable.
  void sync_folder(const std::string& folder);
  // The same for a barrier or a replacement made durable at once, unless
  // folder_sync_fails fails it.
  bool sync_folder_for_barrier(const std::string& folder);
  void name_file(const std::string& key, std::shared_ptr<FakeFile> file);
  void changed(const std::string& key) { changed_.insert(folder_of(key)); }
  // The same for a change the program makes, which the group commit's next
  // barrier syncs.
  void program_changed(const std::string& key);
  // Settles a barrier begun that names or removes the file.
  void settle_if_in_flight(const std::string& key);
  // A new group commit, over a disk without temporaries.
  void start_afresh();
  // Takes a file away, recording the removal.
  void remove_entry(const std::string& key);

  bool grouping_ = false;
  // The files written and waiting for their names, by temporary name.
  std::map<std::string, std::shared_ptr<FakeFile>> temporaries_;
  long temporaries_made_ = 0;
  std::unique_ptr<FakeCommit> commit_system_;
  std::unique_ptr<GroupCommit> group_;
  std::set<std::string> changed_;  // folders whose entries changed since their sync
  std::set<std::string> removed_;  // files removed since their folder's sync
  std::map<std::string, std::shared_ptr<FakeFile>> durable_files_;  // the entries on the disk
  std::vector<std::string> disk_steps_;
  bool powered_off_ = false;

  std::array<bool, 26> drive_ready_{};
  std::array<std::string, 26> current_dir_;
  int current_drive_ = 2;
  std::map<std::string, std::shared_ptr<FakeFile>> files_;
  std::set<std::string> directories_;
  std::optional<size_t> disk_capacity_;
  std::vector<std::string> opened_;
  int open_streams_ = 0;
  std::vector<std::array<uint8_t, kScreenColumns>> screen_;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  std::string printed_;
};

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_FAKE_PLATFORM_H_
