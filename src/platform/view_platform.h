// A copy-on-write view of another platform's drives, for a run that must
// leave every drive as it found it: not a byte, a name or a time stamp (the
// platform below is asked to keep access times too).
//
// Every write, replacement, rename and removal lands in the view; reads see
// the view, and the drives' own files where the view holds nothing of its
// own. The drives are only ever read, and no file on them is opened for
// writing: what a write would meet there (a read-only file, a read-only
// folder or mount) is asked of the platform below without one, and the
// view fails such a write as the drive would. The extractor unpacks into a
// private folder of the platform below, outside the drives, and the view
// takes the unpacked files in as files of the current directory; where
// that directory cannot be written, it takes none in and the extractor
// fails, as it would there.
//
// The screen is not drawn and no key is read: a wait for a key meets the
// end of the input (so the not-updated question is answered N and the
// retry prompt X). Diagnostics are kept, not written. The process exit goes
// through on_exit, which may report what the run did before the process
// ends. The view keeps no clock (the files it writes carry the date and
// time words 0) and no disk capacity (its writes never run out of room).
#ifndef PRTUPG_PLATFORM_VIEW_PLATFORM_H_
#define PRTUPG_PLATFORM_VIEW_PLATFORM_H_

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_wrapper.h"
#include "platform/without_group_commit.h"

namespace prtupg {

// A file the view holds in place of the drive's.
struct ViewFile {
  std::string data;
  DosDateTime date_time;
  bool read_only = false;
  bool unpacked = false;  // taken in from the extractor
};

// One run of the extractor in the view.
struct ViewExtraction {
  std::vector<ChildArgument> argv;
  ChildOutcome outcome;
  std::vector<std::string> unpacked;  // the names taken in, in capitals
  bool folder_read_only = false;      // the directory it unpacks into cannot be written
};

// The view has no group commit: its files are never on a disk.
class ViewPlatform final : public WithoutGroupCommit<PlatformWrapper> {
 public:
  explicit ViewPlatform(Platform& base);

  // Called by exit_process with the run's exit status; returns the status
  // the process ends with. Unset: the run's own.
  std::function<int(int)> on_exit;

  // The files the view holds, by absolute path ("C:\QUILLDIR\X.DRV"): its
  // own, and the drives' files it took up to follow them (file_at); a null
  // file is one the view removed.
  const std::map<std::string, std::shared_ptr<ViewFile>>& changes() const { return files_; }
  // The file the view sees at the path, taken up (read from the drive when
  // the view holds none) so that it can be followed through renames; null
  // when there is none.
  std::shared_ptr<const ViewFile> file_at(std::string_view dos_path);
  // The absolute path each file the view holds stands under; a file it
  // holds nowhere (replaced or removed) has none.
  std::map<const ViewFile*, std::string> paths() const;
  const std::vector<ViewExtraction>& extractions() const { return extractions_; }
  const std::vector<std::string>& reports() const { return reports_; }
  // The contents of a file as the view sees it; nullopt when there is none.
  std::optional<std::string> contents(std::string_view dos_path);
  // The absolute path of a DOS path; nullopt for a path that is not valid.
  std::optional<std::string> absolute_path(std::string_view dos_path);

  // Platform: what the view changes; the rest is the platform below's.
  bool select_drive(int drive) override { return forwarded(base().select_drive(drive)); }
  bool change_directory(std::string_view dos_path) override {
    return forwarded(base().change_directory(dos_path));
  }

  std::unique_ptr<Stream> open_file(std::string_view dos_path, OpenMode mode,
                                    FileMode file_mode) override;
  using Platform::create_replacement;
  std::unique_ptr<ReplacementFile> create_replacement(std::string_view dos_path,
                                                      std::string_view permissions_of) override;
  bool rename_file(std::string_view from, std::string_view to) override;
  bool replace_file(std::string_view from, std::string_view to) override;
  bool remove_file(std::string_view dos_path) override;
  std::vector<std::string> find_files(std::string_view pattern) override;
  bool file_writable(std::string_view dos_path) override;
  // The view's folders are the drives'.
  bool folder_writable(std::string_view dos_path) override {
    return forwarded(base().folder_writable(dos_path));
  }
  // The temporary files of the drives are left alone: the view has none.
  void remove_stale_temporaries() override {}
  // A lock changes nothing on the disk, and keeps a real run from changing
  // the directory while the view reads it.
  bool lock_current_directory() override { return forwarded(base().lock_current_directory()); }
  PlatformError last_error() override;

  void console_set_cursor(int, int) override {}
  void console_print(std::string_view) override {}
  void console_put_char_repeat(uint8_t, int) override {}
  void console_blank(int, int, int, int) override {}
  int console_last_row() override { return 24; }
  void console_flush() override {}
  void console_note(std::string_view) override {}
  // The run in the view writes nothing beside its screen; what a command
  // writes (print_text) goes out.
  void report(std::string_view line) override { reports_.emplace_back(line); }

  bool key_waiting() override { return false; }
  std::optional<uint8_t> read_key(bool) override { return std::nullopt; }

  // Runs the program in a private folder of the platform below, the drives'
  // files among its arguments replaced by copies in that folder, and takes
  // the files it leaves there in as files of the current directory. Without
  // a private folder the program counts as not started.
  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;

  [[noreturn]] void exit_process(int status) override;

  // For the view's streams: makes the file the view's own, from the drive's
  // copy when the view holds none. Null when there is no such file.
  std::shared_ptr<ViewFile> own_file(const std::string& key);

 private:
  // The view's entry for the key: absent (the drive's file, if any, shows
  // through), a removed file (null) or the view's file.
  const std::shared_ptr<ViewFile>* entry(const std::string& key) const;
  // The drive's file read whole; null when it cannot be read.
  std::shared_ptr<ViewFile> read_base_file(const std::string& key);
  // Whether the file exists in the view, and whether a folder exists.
  bool file_exists(const std::string& key);
  bool folder_exists(const std::string& folder_key);
  // Whether files can be created, renamed and removed in the folder of the
  // key on the drive; records the failure of the operation when not.
  bool writable_folder(const std::string& operation, const std::string& key);
  // Records the view's own failure; returns false.
  bool fail(std::string operation, const std::string& key, std::string reason);
  // The result of an operation of the platform below, whose failure is
  // then the latest.
  bool forwarded(bool result) {
    if (!result) own_error_latest_ = false;
    return result;
  }

  std::map<std::string, std::shared_ptr<ViewFile>> files_;
  std::vector<ViewExtraction> extractions_;
  std::vector<std::string> reports_;
  PlatformError own_error_;        // the view's own latest failure
  bool own_error_latest_ = false;  // it came after the latest of the platform below
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_VIEW_PLATFORM_H_
