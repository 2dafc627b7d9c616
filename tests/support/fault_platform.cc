/*
 * Wraps a base platform so that a test can make a chosen file, folder, search, commit or child
 * operation fail. Each overridden call first passes its kind and path to should_fail, which counts
 * it, records it and decides; a failed call returns its failure value, in most cases without
 * reaching the base. Opened streams and replacements are wrapped too, and report to the same
 * platform object, so their reads and writes share its counters and its log. The platform must
 * therefore outlive them.
 */
#include "support/fault_platform.h"

#include <utility>

namespace prtupg {

namespace {

// A stream (or replacement file) of the base platform whose operations are
// counted and failed by the fault platform. A stream that was closed, or a
// replacement that was committed or discarded, accepts nothing more.
template <typename Interface>
class FaultStreamBase : public Interface {
 public:
  FaultStreamBase(FaultPlatform& faults, std::unique_ptr<Interface> inner, std::string path)
      : faults_(faults), inner_(std::move(inner)), path_(std::move(path)) {}

  // An injected failure consumes nothing from the base stream. It empties the line and sets
  // read_failed_, so that a caller can tell the failure from the end of the file.
  bool read_line(std::string* line, size_t max_bytes) override {
    if (faults_.should_fail(FaultKind::kRead, path_) || !inner_) {
      line->clear();
      read_failed_ = true;
      return false;
    }
    return inner_->read_line(line, max_bytes);
  }
  bool read_failed() const override { return read_failed_ || (inner_ && inner_->read_failed()); }
  bool write(std::string_view bytes) override {
    if (faults_.should_fail(FaultKind::kWrite, path_) || !inner_) return false;
    return inner_->write(bytes);
  }
  bool rewind() override {
    // The fault is asked for before inner_ is tested, so a call on a finished replacement still
    // counts. A failed rewind leaves read_failed_ set.
    if (faults_.should_fail(FaultKind::kRewind, path_) || !inner_) return false;
    read_failed_ = false;
    return inner_->rewind();
  }
  bool flush() override {
    if (faults_.should_fail(FaultKind::kFlush, path_) || !inner_) return false;
    return inner_->flush();
  }
  DosDateTime date_time() override { return inner_ ? inner_->date_time() : DosDateTime{}; }
  bool close() override {
    bool fail = faults_.should_fail(FaultKind::kClose, path_);
    // The base stream is closed even when the fault is injected, so a failed close does not leave
    // it open.
    bool closed = inner_ && inner_->close();
    return closed && !fail;
  }

 protected:
  FaultPlatform& faults_;
  std::unique_ptr<Interface> inner_;
  std::string path_;
  bool read_failed_ = false;  // a read was failed since the open or the last rewind
};

class FaultStream final : public FaultStreamBase<Stream> {
 public:
  using FaultStreamBase::FaultStreamBase;
};

class FaultReplacement final : public FaultStreamBase<ReplacementFile> {
 public:
  using FaultStreamBase::FaultStreamBase;

  // A failed commit discards the file, leaving the target as it was.
  bool commit() override { return finish(&ReplacementFile::commit); }
  bool commit_now() override { return finish(&ReplacementFile::commit_now); }

 private:
  // Shared by both commits, which therefore count as one kind. On an injected fault the step is
  // not called; dropping inner_ then destroys the uncommitted replacement. After either outcome
  // inner_ is null, so a second commit returns false.
  bool finish(bool (ReplacementFile::*step)()) {
    bool fail = faults_.should_fail(FaultKind::kCommit, path_);
    if (!inner_) return false;
    bool committed = !fail && ((*inner_).*step)();
    inner_.reset();
    return committed;
  }
};

}  // namespace

std::string_view fault_kind_name(FaultKind kind) {
  switch (kind) {
    case FaultKind::kOpen:
      return "open";
    case FaultKind::kCreate:
      return "create";
    case FaultKind::kRead:
      return "read";
    case FaultKind::kWrite:
      return "write";
    case FaultKind::kRewind:
      return "rewind";
    case FaultKind::kFlush:
      return "flush";
    case FaultKind::kClose:
      return "close";
    case FaultKind::kCommit:
      return "commit";
    case FaultKind::kRename:
      return "rename";
    case FaultKind::kRemove:
      return "remove";
    case FaultKind::kFindFiles:
      return "find_files";
    case FaultKind::kChild:
      return "child";
    case FaultKind::kDirectory:
      return "directory";
    case FaultKind::kBarrier:
      return "barrier";
    case FaultKind::kFolderSync:
      return "folder sync";
  }
  return "?";
}

void FaultPlatform::reset() {
  counts_.fill(0);
  kind_.reset();
  nth_ = 0;
  persistent_ = false;
  failures_ = 0;
  first_failure_.reset();
  operations_.clear();
  injected_ = PlatformError();
  last_injected_ = false;
}

// Sets the one fault planned, replacing an earlier plan. The counters are kept, so nth counts from
// the last reset, not from this call.
void FaultPlatform::fail(FaultKind kind, long nth, bool persistent) {
  kind_ = kind;
  nth_ = nth;
  persistent_ = persistent;
}

// Numbers run from 1 for each kind separately. With kWrite, nth 3, writes 1 and 2 pass, 3 fails
// and 4 passes; if persistent, 4 and later fail too. With no kind set nothing fails.
bool FaultPlatform::should_fail(FaultKind kind, std::string_view path) {
  long number = ++counts_[static_cast<size_t>(kind)];
  bool failed = kind_ == kind && (number == nth_ || (persistent_ && number > nth_));
  if (failed) {
    ++failures_;
    // Taken before the push below, so it is the failing operation's index: after five recorded
    // operations it is 5.
    if (!first_failure_) first_failure_ = operations_.size();
  }
  operations_.push_back(FaultOperation{kind, std::string(path), failed});
  // Cleared by the next operation that is not failed, while injected_ keeps the details of the
  // latest fault.
  last_injected_ = failed;
  if (failed) {
    injected_ =
        PlatformError{std::string(fault_kind_name(kind)), std::string(path), 0, "injected fault"};
  }
  return failed;
}

bool FaultPlatform::select_drive(int drive) {
  // Drive 2 is recorded as "C:".
  std::string path(1, static_cast<char>('A' + drive));
  path += ':';
  if (should_fail(FaultKind::kDirectory, path)) return false;
  return base().select_drive(drive);
}

bool FaultPlatform::change_directory(std::string_view dos_path) {
  if (should_fail(FaultKind::kDirectory, dos_path)) return false;
  return base().change_directory(dos_path);
}

std::unique_ptr<Stream> FaultPlatform::open_file(std::string_view dos_path, OpenMode mode,
                                                 FileMode file_mode) {
  if (should_fail(FaultKind::kOpen, dos_path)) return nullptr;
  std::unique_ptr<Stream> inner = base().open_file(dos_path, mode, file_mode);
  // A failure of the base itself is passed on as null and is logged as not failed, since no fault
  // was injected.
  if (!inner) return nullptr;
  return std::make_unique<FaultStream>(*this, std::move(inner), std::string(dos_path));
}

std::unique_ptr<ReplacementFile> FaultPlatform::create_replacement(
    std::string_view dos_path, std::string_view permissions_of) {
  if (should_fail(FaultKind::kCreate, dos_path)) return nullptr;
  std::unique_ptr<ReplacementFile> inner = base().create_replacement(dos_path, permissions_of);
  if (!inner) return nullptr;
  return std::make_unique<FaultReplacement>(*this, std::move(inner), std::string(dos_path));
}

bool FaultPlatform::rename_file(std::string_view from, std::string_view to) {
  if (should_fail(FaultKind::kRename, from)) return false;
  return base().rename_file(from, to);
}

bool FaultPlatform::replace_file(std::string_view from, std::string_view to) {
  // Counts together with rename_file, and only the source path is recorded.
  if (should_fail(FaultKind::kRename, from)) return false;
  return base().replace_file(from, to);
}

bool FaultPlatform::remove_file(std::string_view dos_path) {
  if (should_fail(FaultKind::kRemove, dos_path)) return false;
  return base().remove_file(dos_path);
}

bool FaultPlatform::remove_file_after_commit(std::string_view dos_path) {
  if (should_fail(FaultKind::kRemove, dos_path)) return false;
  return base().remove_file_after_commit(dos_path);
}

bool FaultPlatform::sync_directory(std::string_view dos_path) {
  if (should_fail(FaultKind::kFolderSync, dos_path)) return false;
  return base().sync_directory(dos_path);
}

bool FaultPlatform::commit_pending() {
  if (should_fail(FaultKind::kBarrier, "")) return false;
  return base().commit_pending();
}

bool FaultPlatform::begin_commit() {
  // Shares its counter with commit_pending, so nth picks among both calls in the order they are
  // made.
  if (should_fail(FaultKind::kBarrier, "")) return false;
  return base().begin_commit();
}

std::vector<std::string> FaultPlatform::find_files(std::string_view pattern) {
  // An injected failure looks the same as a search without matches.
  if (should_fail(FaultKind::kFindFiles, pattern)) return {};
  return base().find_files(pattern);
}

ChildOutcome FaultPlatform::run_silenced(std::string_view program,
                                         const std::vector<ChildArgument>& argv) {
  // The log names the run by its third argument, or by the program when there are fewer than
  // three.
  std::string_view archive = argv.size() > 2 ? std::string_view(argv[2].text) : program;
  if (should_fail(FaultKind::kChild, archive)) return {ChildOutcome::Kind::kNotStarted, 0};
  return base().run_silenced(program, argv);
}

}  // namespace prtupg
