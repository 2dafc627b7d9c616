// The one interface between the program and the system it runs on.
//
// Everything the program needs from the operating system and the PC console
// (drives and directories, file streams, directory search, the screen, the
// keyboard, the child process, the memory budget, the process exit) is a
// method of Platform. PosixPlatform (src/platform/posix) is the
// implementation for a real POSIX system, Win32Platform (src/platform/win32)
// the one for Windows; tests give the program a platform of their own
// (tests/support).
//
// Paths given to the platform are DOS paths ("C:\QUILLDIR\PRINTER.MFG",
// "PRINTER.MFG", "C:"): a drive letter and a colon are optional, a leading
// backslash makes the path absolute on its drive, otherwise it is taken from
// the drive's current directory. Only the platform knows host paths.
#ifndef PRTUPG_PLATFORM_PLATFORM_H_
#define PRTUPG_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// The modes of the program's file streams.
enum class OpenMode {
  kRead,        // "r": an existing file, reading
  kReadUpdate,  // "r+": an existing, writable file, reading and writing
  kWrite,       // "w": created, or emptied when it exists
};

// Text mode turns "\n" into "\r\n" on writing; binary mode writes bytes as
// they are. Reading is never translated.
enum class FileMode { kBinary, kText };

// The MS-DOS date and time words of a file's last write, in local time.
struct DosDateTime {
  uint16_t time = 0;  // hour * 2048 + minute * 32 + second / 2
  uint16_t date = 0;  // (year - 1980) * 512 + month * 32 + day
};

// Why a platform operation failed: what was attempted, on which host file
// or folder, and the system's reason. For reports beside the screen; the
// program's status codes never depend on it.
struct PlatformError {
  std::string operation;  // "open", "create", "write", "commit", "rename", "remove", ...
  std::string host_path;  // the host path concerned; "" when there is none
  int number = 0;         // the system's error number (errno); 0 for a reason of the platform's own
  std::string reason;     // the system's words for it, or the platform's ("not a regular file")

  // "open /home/u/dos/c/QUILLDIR/PRINTER.MFG: No such file or directory"
  std::string describe() const {
    std::string text = operation;
    if (!host_path.empty()) text += " " + host_path;
    return text + ": " + reason;
  }
};

// Where a drive letter leads on the host, for reports beside the screen:
// the host folder of its root and where that came from, or why the drive
// is not ready.
struct DriveMapping {
  int drive = 0;  // 0 for A
  bool ready = false;
  std::string folder;          // the host folder of its root; "" when not ready
  std::string current_folder;  // the host folder of its current directory
  // Where the folder came from ("DOSDRIVE_C", "./C", "./c", "the working
  // directory"), or, when not ready, what was looked for.
  std::string origin;
  // The disk images a drive of diskette images stands for, in order (its
  // files are only read, and it cannot be the current drive); none for a
  // folder.
  std::vector<std::string> images;

  // "drive C: is /home/u/dos/c (DOSDRIVE_C)", or
  // "drive C: is not ready (no DOSDRIVE_C, no ./C or ./c)".
  std::string describe() const {
    std::string text = "drive " + std::string(1, static_cast<char>('A' + drive)) + ": is ";
    if (!ready) return text + "not ready (" + origin + ")";
    return text + folder + " (" + origin + ")";
  }
};

// An open file. Destroying a stream closes it, ignoring errors.
class Stream {
 public:
  virtual ~Stream() = default;

  // Reads the next line: bytes up to and including the next line feed, but
  // at most max_bytes of them, into *line (replacing its contents). A NUL
  // byte is returned like any other byte. Returns false, with *line empty,
  // at the end of the file or on a read error; read_failed() tells which.
  [[nodiscard]] virtual bool read_line(std::string* line, size_t max_bytes) = 0;

  // True when a read since the open or the last rewind failed with an
  // error instead of meeting the end of the file.
  virtual bool read_failed() const = 0;

  // Writes the bytes at the current position (translated in text mode).
  // Returns false when the write failed (for example on a full disk).
  [[nodiscard]] virtual bool write(std::string_view bytes) = 0;

  // Moves to the beginning of the file. Returns false on failure.
  [[nodiscard]] virtual bool rewind() = 0;

  // Writes out what is buffered. Returns false when that failed.
  [[nodiscard]] virtual bool flush() = 0;

  // The last-write date and time of the open file.
  virtual DosDateTime date_time() = 0;

  // Writes out what is buffered and closes the file. Returns false when
  // anything buffered could not be written or the close failed. A closed
  // stream accepts no further calls but destruction.
  [[nodiscard]] virtual bool close() = 0;

  // Closes a file that was only read: nothing buffered can be lost, so
  // whether the close failed is of no consequence.
  void close_after_reading() { (void)close(); }
};

// A file being written whole under a temporary name, which takes the
// target's name only through commit(). Until then the target is untouched;
// destroying an uncommitted file removes the temporary file.
class ReplacementFile : public Stream {
 public:
  // Writes out the contents with the permissions (and, where the process
  // may, the owner) of the file it replaces and closes the file. Then,
  // without group commit, makes it durable and renames it over the target
  // (replacing the existing file of that name whatever its case), then
  // syncs the folder: true once the new contents carry the name durably.
  // With group commit (see Platform::start_group_commit) the file joins the
  // pending batch instead, and takes its name at the next
  // Platform::commit_pending(). Returns false when a step before the rename
  // failed; the temporary file is then removed and the target is as it
  // was. Returns false too when the folder sync after the rename failed:
  // the new contents then carry the name but may not survive a power loss,
  // and the caller must not destroy what they replace.
  [[nodiscard]] virtual bool commit() = 0;
  // As commit() without group commit, whether group commit is on or not:
  // the file is durable under its name on return, before anything the
  // caller does next. For a file whose replacement must reach the disk
  // before a step that destroys what it keeps (the log's backup, before
  // the log is emptied). A platform without group commit gives commit().
  [[nodiscard]] virtual bool commit_now() = 0;
};

// One argument of a child process: plain text, or a DOS path that the
// platform turns into the host path of that file.
struct ChildArgument {
  std::string text;
  bool is_dos_path = false;
};

// How a child process ended.
struct ChildOutcome {
  enum class Kind {
    kExited,            // ran and ended; status holds its exit status
    kNotStarted,        // not found on the PATH, or could not be started
    kNullDeviceFailed,  // the null device for its output could not be opened
  };
  Kind kind = Kind::kNotStarted;
  int status = 0;  // exit status; a child killed by a signal gives 255
};

// An entry of a folder that stands at a DOS name: on a system that tells
// case apart one name may have several, each of its own spelling.
struct NameEntry {
  enum class Kind { kFile, kFolder, kLink, kOther };  // kFile: a regular file
  std::string spelling;  // the entry's name as the folder holds it ("a.drv")
  Kind kind = Kind::kFile;
};

// A folder of the host's own, outside every drive, that lasts as long as
// the object: for a command that must run the extractor without letting it
// write into a drive. Destroying it removes the folder with its files.
class PrivateFolder {
 public:
  virtual ~PrivateFolder() = default;

  // As Platform::run_silenced, with this folder as the working directory.
  [[nodiscard]] virtual ChildOutcome run_silenced(std::string_view program,
                                                  const std::vector<ChildArgument>& argv) = 0;
  // Its regular files whose names are valid 8.3 names, in capitals, in
  // ascending byte order.
  virtual std::vector<std::string> find_files() = 0;
  // Opens one of them for reading, in binary mode; null when it cannot be.
  [[nodiscard]] virtual std::unique_ptr<Stream> open_file(std::string_view name) = 0;
  // Writes a copy of the bytes into the folder under a name that find_files
  // never returns; returns the argument by which a program run in the
  // folder finds that copy, or nullopt when it cannot be written.
  [[nodiscard]] virtual std::optional<std::string> put_copy(std::string_view bytes) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Drives and directories. Drive numbers: 0 for A, 1 for B, ...

  virtual int current_drive() = 0;
  // Makes the drive current. Returns false when the drive is not ready.
  [[nodiscard]] virtual bool select_drive(int drive) = 0;
  // The current directory of the drive without drive and leading backslash:
  // "" for the root, "QUILLDIR" or "WORK\SUB" below it.
  virtual std::string current_directory(int drive) = 0;
  // Makes the directory the current directory of its drive (the drive of
  // the path, or the current drive). Returns false when it does not exist.
  [[nodiscard]] virtual bool change_directory(std::string_view dos_path) = 0;
  // The major version number of the system being presented (3 or above
  // when program_path() is known, 2 otherwise).
  virtual int dos_major_version() = 0;
  // The DOS path of the program's own file ("A:\PRTUPG.EXE"), when it lies
  // on a drive.
  virtual std::optional<std::string> program_path() = 0;
  // Where the drive leads on the host (see DriveMapping).
  virtual DriveMapping drive_mapping(int drive) = 0;

  // ---- Files. Names are matched without regard to case; new files get
  // their names in capitals. Only regular files are files.

  // Opens a file. Returns null when the file cannot be opened in that mode
  // (missing, not a regular file, a drive not ready, read-only for
  // kReadUpdate, or cannot be created for kWrite).
  [[nodiscard]] virtual std::unique_ptr<Stream> open_file(std::string_view dos_path, OpenMode mode,
                                                          FileMode file_mode) = 0;
  // Starts the replacement of a file's contents (see ReplacementFile), in
  // binary mode. The new file takes the permissions (and, where the process
  // may, the owner) of the file `permissions_of` (a converted driver those
  // of the driver it came from), or, when that file is gone by the commit,
  // those of the file it replaces, or those of a new file. Returns null
  // when the file cannot be created: a folder holds its name, or the
  // temporary file cannot be created.
  [[nodiscard]] virtual std::unique_ptr<ReplacementFile> create_replacement(
      std::string_view dos_path, std::string_view permissions_of) = 0;
  // The replacement of a file that keeps its own permissions.
  std::unique_ptr<ReplacementFile> create_replacement(std::string_view dos_path) {
    return create_replacement(dos_path, dos_path);
  }
  // Renames a file. Fails, returning false, when the target name exists or
  // the source is missing.
  [[nodiscard]] virtual bool rename_file(std::string_view from, std::string_view to) = 0;
  // Renames a file over the file of the target name (whatever its case) in
  // one atomic step, so that the target name never stands empty; the target
  // need not exist. Returns false, changing nothing, when the source is
  // missing or not a regular file, or the target is not a regular file.
  [[nodiscard]] virtual bool replace_file(std::string_view from, std::string_view to) = 0;
  // Deletes a file. Returns false when there is none.
  [[nodiscard]] virtual bool remove_file(std::string_view dos_path) = 0;
  // Deletes a file once every replacement committed before has its name
  // durably: at once when none is pending, otherwise within the next
  // commit_pending(), after the renames it makes durable. Returns false
  // when there is no such file now; a deletion that fails later leaves the
  // file, unreported. Without group commit, remove_file().
  [[nodiscard]] virtual bool remove_file_after_commit(std::string_view dos_path) = 0;
  // Has the system write the directory's entries (the names that renames
  // and removals gave) to the disk, so that they survive a power loss.
  // Returns false when that failed. A platform whose renames are durable
  // as they are done has nothing to do.
  [[nodiscard]] virtual bool sync_directory(std::string_view dos_path) = 0;
  // The regular files of the current directory whose names are valid 8.3
  // names matching the pattern ("*.DRV", "STANDARD.DRV"; case is ignored),
  // in capitals, in ascending byte order. The pattern may carry a drive and
  // a directory; the names returned never do.
  virtual std::vector<std::string> find_files(std::string_view pattern) = 0;
  // Every entry that stands at the name of the DOS path, whatever its case
  // and its kind (folders, links and devices too), in ascending byte order
  // of the spellings; none when the name is free or its folder is missing.
  // For a check before names are changed: a rename can only take a name
  // that is free and clear one that a single file holds. By default, the
  // file that the directory search finds, for a platform whose names have
  // one spelling and whose folders hold nothing but files.
  virtual std::vector<NameEntry> entries_named(std::string_view dos_path) {
    std::vector<NameEntry> entries;
    for (std::string& name : find_files(dos_path)) entries.push_back({std::move(name)});
    return entries;
  }
  // From now on, reading a file or listing a folder leaves its access time
  // as it was, where the system allows it; for a run that must change no
  // time stamp. A platform without access times has nothing to do.
  virtual void keep_access_times() {}
  // What a run would meet, found without opening anything for writing, for
  // a command that must leave the drives as they are (a sync or backup
  // tool takes a file opened for writing as changed). file_writable: whether
  // open_file(dos_path, OpenMode::kReadUpdate) would give a stream.
  // folder_writable: whether files can be created, renamed and removed in
  // the folder ("" is the current directory): not on a read-only medium or
  // mount, nor where the process may not write it. Both return false with
  // the cause in last_error(). A platform that cannot tell a folder
  // grants it.
  virtual bool file_writable(std::string_view dos_path) {
    return open_file(dos_path, OpenMode::kReadUpdate, FileMode::kBinary) != nullptr;
  }
  virtual bool folder_writable(std::string_view dos_path) {
    static_cast<void>(dos_path);
    return true;
  }
  // Removes the temporary files that an interrupted earlier run left in the
  // current directory.
  virtual void remove_stale_temporaries() = 0;
  // How many of those temporary files stand in the current directory: the
  // files of writes that never completed. 0 where the platform cannot tell.
  virtual size_t count_stale_temporaries() { return 0; }

  // ---- Group commit. Durability belongs to the commit points of the run,
  // not to each file: after start_group_commit(), a committed replacement
  // stays under its temporary name (which no directory search returns) in
  // a pending batch, and one barrier, commit_pending(), makes the whole
  // batch durable and gives its files their names. Until then open_file()
  // of such a name reads the new contents, while find_files(), rename_file()
  // and replace_file() see the folder as it stands on the disk; call
  // commit_pending() before relying on them. A platform without group
  // commit says so (see without_group_commit.h): it makes each replacement
  // durable in its commit(), and has no batch to fill or commit.

  // Turns group commit on for the rest of the process.
  virtual void start_group_commit() = 0;
  // How far the pending batch has grown: empty, holding files, or at the
  // platform's bound (files or bytes), when the caller commits it at its
  // next commit point.
  enum class BatchFill { kEmpty, kPending, kFull };
  virtual BatchFill batch_fill() = 0;
  // The barrier: makes the data of every pending file durable, then gives
  // each its name, in the order committed, syncs each folder whose entries
  // changed, and then takes the deletions queued behind them. With group
  // commit, the folders changed by renames and deletions since the last
  // barrier are synced as well. Returns false, with the cause in
  // last_error(), when the data could not be made durable or a rename
  // failed: the files committed up to that rename have their names (and
  // the deletions queued before it are taken), the later ones are removed
  // and their targets stay as they were. A folder sync that fails is a
  // failure too: the names are in place but may not survive a power loss,
  // so none of the deletions queued behind them is taken.
  [[nodiscard]] virtual bool commit_pending() = 0;
  // A commit point that need not wait for the disk: begins the barrier of
  // the pending batch, which may go on while the caller writes the next
  // batch, and returns. The platform completes it before anything that
  // concerns its files or their folders, and at the next commit_pending()
  // or begin_commit(). Returns false when a barrier begun before failed,
  // with the cause in last_error(): the files committed since are then
  // given up, their targets as they were. A platform that cannot overlap
  // the barrier with the caller's work makes it here.
  [[nodiscard]] virtual bool begin_commit() = 0;

  // Takes an exclusive lock on the current directory that lasts until the
  // process ends, so that no two runs work in one directory at once; no
  // file is created for it. Returns false when another process holds the
  // lock. Where the system cannot lock that directory, the lock is granted.
  [[nodiscard]] virtual bool lock_current_directory() = 0;

  // The cause of the latest failure of a platform operation (a stream's
  // included): set by every operation that fails, left as it is by those
  // that succeed.
  virtual PlatformError last_error() = 0;

  // ---- Memory: the modelled free memory at start-up, in bytes.
  virtual long initial_free_memory() = 0;

  // ---- Console. Columns 0 to 79 and rows from 0 at the top left. Texts are
  // bytes of code page 437.

  // Moves the cursor.
  virtual void console_set_cursor(int column, int row) = 0;
  // Prints the text at the cursor and moves the cursor along. "\n" moves to
  // the start of the next row, "\r" to the start of the current row.
  virtual void console_print(std::string_view text) = 0;
  // Writes the character count times from the cursor to the right without
  // moving the cursor.
  virtual void console_put_char_repeat(uint8_t character, int count) = 0;
  // Blanks the rectangle, both bounds included, to spaces in the default
  // colours.
  virtual void console_blank(int top, int left, int bottom, int right) = 0;
  // The number of text rows minus one, as the PC's BIOS data area holds it
  // (0 when unknown).
  virtual int console_last_row() = 0;
  // Writes out pending console output.
  virtual void console_flush() = 0;

  // Text for the transcript alone (standard output not a terminal), at the
  // cursor, taking no column of the screen: what a log reader needs and the
  // screen does not show. A terminal shows nothing of it.
  virtual void console_note(std::string_view text) = 0;

  // Writes one line of diagnostics, beside the screen (standard error);
  // the line feed is added. Control bytes, from arguments or files, are
  // shown as their characters of code page 437 (see append_report_text). While the screen is drawn
  // on the terminal that standard error also reaches, the lines wait for the end of the run, where
  // they follow the screen.
  virtual void report(std::string_view line) = 0;
  // True when report lines wait for the end of the run (above); a note
  // that is of use only while the run waits (which folder a diskette
  // drive is) is then left out.
  virtual bool reports_wait() { return false; }
  // Writes text to standard output as it stands, for output that is no
  // screen (the usage that --help asks for, the reports of the commands):
  // a line feed ends a line; every other byte is shown as its character of
  // code page 437, so that no byte from a file reaches a terminal as a
  // control sequence. Only before any console call.
  virtual void print_text(std::string_view text) = 0;

  // ---- Keyboard.

  // True when a key has been typed and not yet read.
  virtual bool key_waiting() = 0;
  // Waits for one key and returns it, shown at the cursor when echo is set.
  // Returns nullopt at the end of the input.
  virtual std::optional<uint8_t> read_key(bool echo) = 0;

  // ---- Child process. Runs the program found in the directories of PATH
  // (never the current directory) with the arguments (argv[0] first), its
  // working directory the current directory, its standard output on the
  // null device, and waits for it.
  [[nodiscard]] virtual ChildOutcome run_silenced(std::string_view program,
                                                  const std::vector<ChildArgument>& argv) = 0;
  // A new, empty private folder; null when none can be made (also on a
  // platform that has none).
  [[nodiscard]] virtual std::unique_ptr<PrivateFolder> create_private_folder() { return nullptr; }

  // ---- Process exit: writes out pending output, puts the cursor at the
  // start of a fresh line below everything drawn on the terminal, puts the
  // terminal back, writes the reports that waited, and ends the process
  // with the status.
  [[noreturn]] virtual void exit_process(int status) = 0;
  // The lines (each ended by a line feed) that the process writes on
  // standard error, after the reports that waited, when a terminating
  // signal (Ctrl-C, SIGTERM, SIGHUP) ends it: what the run leaves and how
  // to go on. Set beforehand, since the signal's end can build no text;
  // each call replaces the text before, and an empty one says nothing. A
  // platform that cannot end by a signal has nothing to do.
  virtual void set_interruption_note(std::string_view lines) { static_cast<void>(lines); }
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_PLATFORM_H_
