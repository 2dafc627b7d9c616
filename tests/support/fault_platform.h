// A platform for tests that forwards every call to another platform and
// fails the Nth operation of a chosen kind, once or from then on. Streams
// and replacement files it hands out are wrapped, so their operations are
// counted and failed too. Every operation is counted, so a sweep can fail
// N = 1, 2, ... until a run meets no fault.
//
// A failed operation is not forwarded (a failed close and a failed commit
// still close and discard what they were given) and returns what the
// interface gives for failure: a null stream, false, an empty line, no
// names, a child that was not started.
#ifndef PRTUPG_TESTS_SUPPORT_FAULT_PLATFORM_H_
#define PRTUPG_TESTS_SUPPORT_FAULT_PLATFORM_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace prtupg {

enum class FaultKind {
  kOpen,       // open_file
  kCreate,     // create_replacement
  kRead,       // Stream::read_line
  kWrite,      // Stream::write
  kRewind,     // Stream::rewind
  kFlush,      // Stream::flush
  kClose,      // Stream::close
  kCommit,     // ReplacementFile::commit
  kRename,     // rename_file, replace_file
  kRemove,     // remove_file
  kFindFiles,  // find_files
  kChild,      // run_silenced
  kDirectory,  // select_drive, change_directory
};
inline constexpr size_t kFaultKindCount = 13;
inline constexpr std::array<FaultKind, kFaultKindCount> kAllFaultKinds = {
    FaultKind::kOpen,      FaultKind::kCreate, FaultKind::kRead,      FaultKind::kWrite,
    FaultKind::kRewind,    FaultKind::kFlush,  FaultKind::kClose,     FaultKind::kCommit,
    FaultKind::kRename,    FaultKind::kRemove, FaultKind::kFindFiles, FaultKind::kChild,
    FaultKind::kDirectory,
};

// "open", "read", ...
std::string_view fault_kind_name(FaultKind kind);

// One counted operation: its kind, the DOS path it concerned (a stream's
// operations name the stream's path; a rename names its source; a child
// its archive argument) and whether it was failed.
struct FaultOperation {
  FaultKind kind = FaultKind::kOpen;
  std::string path;
  bool failed = false;
};

class FaultPlatform : public Platform {
 public:
  explicit FaultPlatform(Platform& base) : base_(base) {}

  // Fails the nth operation of the kind (counted from 1) and, when
  // persistent, every later one of that kind.
  void fail(FaultKind kind, long nth, bool persistent);

  // Operations of the kind made so far, failed ones included.
  long count(FaultKind kind) const { return counts_[static_cast<size_t>(kind)]; }
  // Operations failed so far.
  long failures() const { return failures_; }
  // Every operation counted so far, in order.
  const std::vector<FaultOperation>& operations() const { return operations_; }
  // The position in operations() of the first failed one, if any.
  std::optional<size_t> first_failure() const { return first_failure_; }

  // Counts one operation of the kind on the path and tells whether it is
  // to fail. For the wrapped streams.
  bool should_fail(FaultKind kind, std::string_view path);

  // Platform.
  int current_drive() override { return base_.current_drive(); }
  bool select_drive(int drive) override;
  std::string current_directory(int drive) override { return base_.current_directory(drive); }
  bool change_directory(std::string_view dos_path) override;
  int dos_major_version() override { return base_.dos_major_version(); }
  std::optional<std::string> program_path() override { return base_.program_path(); }
  DriveMapping drive_mapping(int drive) override { return base_.drive_mapping(drive); }
  std::unique_ptr<Stream> open_file(std::string_view dos_path, OpenMode mode,
                                    FileMode file_mode) override;
  using Platform::create_replacement;
  std::unique_ptr<ReplacementFile> create_replacement(std::string_view dos_path,
                                                      std::string_view permissions_of) override;
  bool rename_file(std::string_view from, std::string_view to) override;
  bool replace_file(std::string_view from, std::string_view to) override;
  bool remove_file(std::string_view dos_path) override;
  std::vector<std::string> find_files(std::string_view pattern) override;
  std::vector<NameEntry> entries_named(std::string_view dos_path) override {
    return base_.entries_named(dos_path);
  }
  void remove_stale_temporaries() override { base_.remove_stale_temporaries(); }
  bool lock_current_directory() override { return base_.lock_current_directory(); }
  // The injected fault when the latest failure was one, else the base's.
  PlatformError last_error() override { return last_injected_ ? injected_ : base_.last_error(); }
  long initial_free_memory() override { return base_.initial_free_memory(); }
  void console_set_cursor(int column, int row) override { base_.console_set_cursor(column, row); }
  void console_print(std::string_view text) override { base_.console_print(text); }
  void console_put_char_repeat(uint8_t character, int count) override {
    base_.console_put_char_repeat(character, count);
  }
  void console_blank(int top, int left, int bottom, int right) override {
    base_.console_blank(top, left, bottom, right);
  }
  int console_last_row() override { return base_.console_last_row(); }
  void console_flush() override { base_.console_flush(); }
  void console_note(std::string_view text) override { base_.console_note(text); }
  void report(std::string_view line) override { base_.report(line); }
  void print_text(std::string_view text) override { base_.print_text(text); }
  bool sync_directory(std::string_view dos_path) override { return base_.sync_directory(dos_path); }
  void keep_access_times() override { base_.keep_access_times(); }
  std::unique_ptr<PrivateFolder> create_private_folder() override {
    return base_.create_private_folder();
  }
  bool key_waiting() override { return base_.key_waiting(); }
  std::optional<uint8_t> read_key(bool echo) override { return base_.read_key(echo); }
  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;
  [[noreturn]] void exit_process(int status) override;

 private:
  Platform& base_;
  std::array<long, kFaultKindCount> counts_{};
  std::optional<FaultKind> kind_;
  long nth_ = 0;
  bool persistent_ = false;
  long failures_ = 0;
  std::optional<size_t> first_failure_;
  std::vector<FaultOperation> operations_;
  PlatformError injected_;      // the cause an injected fault gives
  bool last_injected_ = false;  // the latest operation was failed here
};

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_FAULT_PLATFORM_H_
