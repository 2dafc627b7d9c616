// Group commit of replacements, the same on every system: completed files
// wait under their temporary names in a batch, and one barrier makes the
// whole batch durable and gives its files their names.
//
// GroupCommit keeps the batch, its bounds and the names in flight, and
// works out the plan of each barrier; a system supplies what it knows of
// its folders' names (CommitNames) and an executor of the plan's steps
// (CommitExecutor), which makes system calls only.
//
// The barrier, in this order: the data of every pending file made durable;
// the renames that give the files their names, in the order committed; one
// sync of each folder whose entries changed; and only then the removals
// queued behind the files (and the other spellings of the names replaced),
// each once the rename it follows took effect and the sync of its folder
// succeeded. So a removal never reaches the disk before the file that
// replaces what it removes: a folder sync that fails fails the barrier, and
// no removal is taken.
//
// A barrier may also run beside the run (commit_in_background): it then
// touches only names it alone deals with, and what it did is taken into the
// system's records when it is settled. Whatever concerns those names, or the
// folders as a whole, settles it first (see in_flight), so the run sees the
// folders as if the barrier had been made in its place.
#ifndef PRTUPG_PLATFORM_GROUP_COMMIT_H_
#define PRTUPG_PLATFORM_GROUP_COMMIT_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace prtupg {

// A completed file waiting for its name. Folders and temporaries are the
// system's own names for them; GroupCommit only compares them.
struct PendingFile {
  std::string folder;     // the folder of the target
  std::string dos_name;   // the target's name in capitals
  std::string temporary;  // the written file
  int slot = -1;          // the system's record of it, for removal on a signal
  size_t bytes = 0;
  bool synced = false;  // its data made durable as it was written: a barrier need not
};

// Why a step of a barrier failed: the operation, the file or folder, and
// the system's error number.
struct CommitFailure {
  std::string operation;
  std::string path;
  int number = 0;
};

// What one barrier is to do, worked out before it runs.
struct BarrierPlan {
  // Whether the data of the files is to be made durable first (not when
  // each was synced as it was written).
  bool sync_data = true;
  // The files, in the order committed, each renamed into names[i] of its
  // folder; data_folders: the folders they lie in, each once.
  std::vector<PendingFile> files;
  std::vector<std::string> names;
  std::vector<std::string> data_folders;
  // The folders to sync once the renames are made.
  std::vector<std::string> folders;
  // An entry removed once what it waits for took effect: the renames of
  // files[0, after_files), and the sync of folders[*after_sync] (none: at
  // once after those renames).
  struct Removal {
    std::string folder;
    std::string name;
    size_t after_files = 0;
    std::optional<size_t> after_sync;
    bool done = false;  // set by the executor
  };
  std::vector<Removal> removals;
};

// What a system knows of the names in its folders, asked and told on the
// run's own thread. By default a name has one spelling, which a rename
// replaces, and the system keeps no record of the entries.
class CommitNames {
 public:
  virtual ~CommitNames() = default;
  // The spelling a file of the name takes in the folder: that of the entry
  // it replaces, else the name itself.
  virtual std::string spelling_taken(const std::string& folder, const std::string& dos_name) {
    static_cast<void>(folder);
    return dos_name;
  }
  // Every spelling the name has in the folder; those besides the one taken
  // are removed once the file has its name. By default none.
  virtual std::vector<std::string> spellings(const std::string& folder,
                                             const std::string& dos_name) {
    static_cast<void>(folder);
    static_cast<void>(dos_name);
    return {};
  }
  // Whether the entry is a regular file.
  virtual bool regular_file(const std::string& folder, const std::string& name) = 0;
  // What a barrier did: a file that took its name, an entry removed, a file
  // given up (its temporary to be removed), the cause of a failure.
  virtual void named(const PendingFile& file, const std::string& name) {
    static_cast<void>(file);
    static_cast<void>(name);
  }
  virtual void removed(const std::string& folder, const std::string& name) {
    static_cast<void>(folder);
    static_cast<void>(name);
  }
  virtual void discard(const PendingFile& file) = 0;
  virtual void failed(const CommitFailure& failure) = 0;
};

// The system calls of a barrier. Each step returns false with *failure set
// when it failed. prepare() runs on the run's thread; the rest may run on a
// thread of its own, between begin() and finish().
class CommitExecutor {
 public:
  virtual ~CommitExecutor() = default;
  // Readies what the plan's steps need (open folders); false fails the
  // barrier before its first step. By default there is nothing to ready.
  virtual bool prepare(const BarrierPlan& plan, CommitFailure* failure) {
    static_cast<void>(plan);
    static_cast<void>(failure);
    return true;
  }
  // Makes the data of the plan's files durable (those not synced already).
  virtual bool sync_data(const BarrierPlan& plan, CommitFailure* failure) = 0;
  // Renames the file into the name in its folder, over what holds it.
  virtual bool rename(const PendingFile& file, const std::string& name, CommitFailure* failure) = 0;
  // Has the folder's entries written to the disk.
  virtual bool sync_folder(const std::string& folder, CommitFailure* failure) = 0;
  // Removes the entries (regular files), marking those removed done; may
  // share them out among threads.
  virtual void remove(const std::vector<BarrierPlan::Removal*>& removals) = 0;
  // Starts the work beside the run; false when it cannot, and the caller
  // does it in place (by default, always). finish() waits for work begun.
  virtual bool begin(std::function<void()> work) {
    static_cast<void>(work);
    return false;
  }
  virtual void finish() {}
};

class GroupCommit {
 public:
  // A batch holds at most this many files, or about this many bytes; the
  // run commits it at its next commit point once either is reached. Each
  // barrier costs the disk a flush of its cache and a journal commit of its
  // own; a cut loses at most one batch, which a run redoes in well under a
  // second; and the batch keeps the names of its files only, no data and
  // no descriptors: memory stays flat. A barrier begun in the background
  // overlaps the writing of the next batch; a smaller batch leaves less of
  // the run's last barrier to wait for at its end.
  static constexpr size_t kMaxFiles = 256;
  static constexpr size_t kMaxBytes = 16 << 20;

  GroupCommit(CommitNames& names, CommitExecutor& executor, size_t max_files = kMaxFiles)
      : names_(names), executor_(executor), max_files_(max_files) {}
  // Settles a barrier in the background and gives up the files still
  // pending.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Turns grouping on: from now on files wait for commit().
  void start_grouping() { grouping_ = true; }
  bool grouping() const { return grouping_; }
  void set_max_files(size_t max_files) { max_files_ = max_files; }

  // Takes a completed, closed file. Without grouping it is given its name
  // at once (see name_now). With grouping it joins the batch and true is
  // returned.
  bool add(PendingFile file);
  // Gives a completed file whose data is durable its name at once, outside
  // the batch, and syncs its folder, then removes the other spellings of
  // the name. False, the file given up, when the rename failed; false, the
  // file under its name and the other spellings left, when the folder
  // could not be synced.
  bool name_now(const PendingFile& file);
  // Removes the entry (a regular file) once the pending files have their
  // names: at once when none is pending.
  void remove_after(const std::string& folder, const std::string& name);
  // Records that the program changed the folder's entries outside the
  // batch (with grouping, the next barrier syncs it).
  void changed(const std::string& folder);

  size_t files() const { return files_; }
  bool empty() const { return files_ == 0; }
  bool full() const { return files_ >= max_files_ || bytes_ >= kMaxBytes; }
  // The barrier (see above). False, with the cause told, when the data
  // could not be made durable or a rename failed: the files up to that
  // rename have their names and the removals queued before it are taken;
  // the later files are given up. False too when a folder could not be
  // synced: the files have their names, and no removal is taken.
  bool commit();
  // Begins the barrier of the batch beside the run and starts a new batch.
  // False when the barrier begun before failed (see settle): the batch is
  // then given up, as a failing barrier gives up the files after its
  // failure, and no barrier is begun.
  bool commit_in_background();
  // Waits for the barrier begun in the background, if any, and takes in
  // what it did. False when it failed; the failure is told then, and once
  // more by the next commit or commit_in_background.
  bool settle();
  // True when the barrier in the background renames or removes an entry
  // of that name (in any case) in the folder: settle before touching it.
  bool in_flight(const std::string& folder, std::string_view name) const;
  // The temporary holding the newest pending contents of the name.
  std::optional<std::string> pending_path(const std::string& folder,
                                          const std::string& dos_name) const;

  // For tests: changes each plan after it is worked out, to show that a
  // planner that gets the order wrong is caught.
  std::function<void(BarrierPlan&)> plan_hook;

 private:
  // One step of the batch: a file, or a removal waiting for the files
  // before it (its folder and entry name in file.folder, file.dos_name).
  struct Step {
    bool is_file = true;
    PendingFile file;
  };
  // A plan and what running it did.
  struct Barrier {
    BarrierPlan plan;
    std::unordered_set<std::string> names_in_flight;  // name keys
    bool done = false;
    size_t named = 0;  // the files renamed
    std::optional<CommitFailure> failure;
  };

  // The barrier of the steps given; the folders changed are synced when
  // sync_changed, else the folders of the files only.
  std::unique_ptr<Barrier> prepare(std::vector<Step> steps, bool sync_data, bool sync_changed);
  // Runs the plan's steps in order (see above).
  void run(Barrier& barrier);
  // Takes in what the barrier did: true when it got done.
  bool take_in(Barrier& barrier);
  // Settles; true, the batch given up, when a barrier in the background
  // failed and no commit has told of it yet.
  bool failed_before();
  std::vector<Step> take_batch();
  void discard_batch();

  CommitNames& names_;
  CommitExecutor& executor_;
  size_t max_files_;
  bool grouping_ = false;
  std::vector<Step> steps_;
  size_t files_ = 0;
  size_t bytes_ = 0;
  // The newest pending file of each target, by position.
  std::unordered_map<std::string, size_t> newest_;
  std::set<std::string> changed_;   // folders to sync at the next barrier
  mutable std::string lookup_key_;  // the key of the latest lookup, its storage reused
  std::unique_ptr<Barrier> background_;
  std::optional<CommitFailure> background_failure_;  // not yet told by a commit
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_GROUP_COMMIT_H_
