// A platform for tests that forwards every call to another platform and
// fails the Nth operation of a chosen kind, once or from then on. Streams
// and replacement files it hands out are wrapped, so their operations are
// counted and failed too. Every operation is counted, so a sweep can fail
// N = 1, 2, ... until a run meets no fault.
//
// A failed operation is not forwarded (a failed close and a failed commit
// still close and discard what they were given) and returns what the
// interface gives for failure: a null stream, false, an empty line, no
// names, a child that was not started. A failed barrier leaves the batch
// pending below, for the next commit point to take.
//
// The folder syncs of the platform below (those of its barriers and of its
// replacements made durable at once) are its own; it counts them here, and
// lets them fail, through should_fail(FaultKind::kFolderSync, folder).
#ifndef PRTUPG_TESTS_SUPPORT_FAULT_PLATFORM_H_
#define PRTUPG_TESTS_SUPPORT_FAULT_PLATFORM_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_wrapper.h"

namespace prtupg {

enum class FaultKind {
  kOpen,        // open_file
  kCreate,      // create_replacement
  kRead,        // Stream::read_line
  kWrite,       // Stream::write
  kRewind,      // Stream::rewind
  kFlush,       // Stream::flush
  kClose,       // Stream::close
  kCommit,      // ReplacementFile::commit, commit_now
  kRename,      // rename_file, replace_file
  kRemove,      // remove_file, remove_file_after_commit
  kFindFiles,   // find_files
  kChild,       // run_silenced
  kDirectory,   // select_drive, change_directory
  kBarrier,     // commit_pending, begin_commit
  kFolderSync,  // sync_directory, and the folder syncs the platform below tells of
};
inline constexpr size_t kFaultKindCount = 15;
inline constexpr std::array<FaultKind, kFaultKindCount> kAllFaultKinds = {
    FaultKind::kOpen,      FaultKind::kCreate,  FaultKind::kRead,       FaultKind::kWrite,
    FaultKind::kRewind,    FaultKind::kFlush,   FaultKind::kClose,      FaultKind::kCommit,
    FaultKind::kRename,    FaultKind::kRemove,  FaultKind::kFindFiles,  FaultKind::kChild,
    FaultKind::kDirectory, FaultKind::kBarrier, FaultKind::kFolderSync,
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

class FaultPlatform : public PlatformWrapper {
 public:
  explicit FaultPlatform(Platform& base) : PlatformWrapper(base) {}

  // Back to a new fault platform's state: no fault chosen, nothing counted.
  void reset();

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
  // to fail. For the wrapped streams, and the platform below.
  bool should_fail(FaultKind kind, std::string_view path);

  // Platform: the operations counted and failed.
  bool select_drive(int drive) override;
  bool change_directory(std::string_view dos_path) override;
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
  bool commit_pending() override;
  bool begin_commit() override;
  // The injected fault when the latest failure was one, else the base's.
  PlatformError last_error() override {
    return last_injected_ ? injected_ : PlatformWrapper::last_error();
  }
  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;

 private:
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
