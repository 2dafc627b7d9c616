// Group commit of replacements: completed files wait under their temporary
// names in a batch, and one barrier makes the whole batch durable and
// gives its files their names.
//
// The barrier, in this order: the data of every pending file made durable
// (on Linux one syncfs of each folder's file system, which flushes them all
// in one journal commit; elsewhere an fsync of each, after all of them are
// written); the renames that give the files their names, in the order
// committed; one fsync of each folder whose entries changed; and only then
// the deletions queued behind the files (and other spellings of the names
// replaced), whose folders are synced at the next barrier. So a deletion
// never reaches the disk before the file that replaces what it deletes: a
// folder sync that fails fails the barrier, and no deletion is taken.
//
// A barrier may also run on a thread of its own while the run writes the
// next batch (commit_in_background): it then makes only system calls on
// names it alone deals with, and what it did is taken into the listings,
// the record of temporaries and the recorded failure when it is settled.
// Whatever concerns those names, or the folders as a whole, settles it
// first, so the run sees the folders as if the barrier had been made in
// its place.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_BATCH_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_BATCH_H_

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/posix/posix_listings.h"

namespace prtupg {

// A completed file waiting for its name.
struct PendingFile {
  std::string folder;     // the host folder of the target
  std::string dos_name;   // the target's name in capitals
  std::string temporary;  // the host path of the written file
  int slot = -1;          // its record for removal on a signal
  size_t bytes = 0;
};

class PendingBatch {
 public:
  // A batch holds at most this many files, or about this many bytes; the
  // run commits it at its next commit point once either is reached. Each
  // barrier costs the disk a flush of its cache and a journal commit of its
  // own; a cut loses at most one batch, which a run redoes in well under a
  // second; and the batch keeps the names of its files only, no data and
  // no descriptors: memory stays flat.
  // A barrier begun in the background overlaps the writing of the next
  // batch; a smaller batch leaves less of the run's last barrier to wait
  // for at its end.
  static constexpr size_t kMaxFiles = 256;
  static constexpr size_t kMaxBytes = 16 << 20;

  explicit PendingBatch(HostListings& listings) : listings_(listings) {}
  // Settles a barrier in the background, removes the temporary files still
  // pending and closes the folders.
  ~PendingBatch();
  PendingBatch(const PendingBatch&) = delete;
  PendingBatch& operator=(const PendingBatch&) = delete;

  // Turns grouping on: from now on files wait for commit().
  void start_grouping() { grouping_ = true; }
  bool grouping() const { return grouping_; }

  // Takes a completed, closed file. Without grouping it is given its name
  // at once (see name_now). With grouping it joins the batch and true is
  // returned.
  bool add(PendingFile file);
  // Gives a completed file whose data is durable its name at once, outside
  // the batch, and syncs its folder, then removes the other spellings of
  // the name. False, the file removed, when the rename failed; false, the
  // file under its name and the other spellings left, when the folder
  // could not be synced.
  bool name_now(const PendingFile& file);
  // Deletes the host entry (a regular file) once the pending files have
  // their names: at once when none is pending.
  void remove_after(const std::string& folder, const std::string& name);
  // Records that the program changed the folder's entries outside the
  // batch (with grouping, the next barrier syncs it).
  void changed(const std::string& folder);

  bool empty() const { return files_ == 0; }
  size_t files() const { return files_; }
  bool full() const { return files_ >= kMaxFiles || bytes_ >= kMaxBytes; }
  // The barrier (see above). False, with the cause recorded, when the data
  // could not be made durable or a rename failed: the files up to that
  // rename have their names and the deletions queued before it are taken;
  // the later files are removed. False too when a folder could not be
  // synced: the files have their names, and no deletion is taken.
  bool commit();
  // Begins the barrier of the batch on a thread of its own and starts a new
  // batch; the run goes on meanwhile. False when the barrier begun before
  // failed (see settle): the batch is then discarded, as a failing barrier
  // discards the files after its failure, and no barrier is begun.
  bool commit_in_background();
  // Waits for the barrier begun in the background, if any, and takes in
  // what it did. False when it failed; the failure is recorded then, and
  // reported once more by the next commit or commit_in_background.
  bool settle();
  // True when the barrier in the background renames or deletes an entry
  // of that name (in any case) in the folder: settle before touching it.
  bool in_flight(const std::string& folder, std::string_view name) const;
  // The host path holding the newest pending contents of the name.
  std::optional<std::string> pending_path(const std::string& folder,
                                          std::string_view dos_name) const;

 private:
  struct Step {
    bool is_file = true;
    PendingFile file;  // for a deletion: its folder and host name (in dos_name)
  };
  // A host entry a barrier deletes once its files have their names.
  struct Deletion {
    size_t step = 0;  // taken when the steps up to this one took effect
    std::string folder;
    std::string name;
    bool done = false;
  };
  // One barrier: what it is to do, worked out from the batch and the
  // listings beforehand, and what it did. Running it makes system calls
  // only, so that it may run on a thread of its own.
  struct Barrier {
    std::vector<Step> steps;
    std::vector<std::string> names;  // per file step: the spelling it takes
    std::vector<std::pair<std::string, int>>
        file_systems;                                  // a folder and its descriptor, for syncfs
    std::vector<std::pair<std::string, int>> folders;  // folders to sync after the renames
    std::vector<Deletion> deletions;
    // The deletions lie on a disk mounted to discard what they free: each
    // waits for the discard, so they are shared among more threads.
    bool discarding = false;
    std::unordered_set<std::string> names_in_flight;  // folder/NAME in capitals
    // What it did.
    bool done = false;
    size_t named = 0;  // the steps that took effect
    struct Failure {
      std::string operation;
      std::string path;
      int number = 0;
    };
    std::optional<Failure> failure;  // why it did not get done
    void run();
    // The host path the file of the step takes.
    std::string target(size_t step) const;
  };

  Barrier prepare();
  // The spelling of the name a file takes, and the others of that name,
  // which go once it has it.
  std::string spelling_taken(const PendingFile& file);
  std::vector<std::string> spellings_besides(const PendingFile& file, const std::string& name);
  // Takes in what the barrier did: true when it got done.
  bool take_in(Barrier& barrier);
  // Settles the barrier in the background; true, the batch discarded, when
  // it or one settled before failed and no commit has told of it yet.
  bool failed_before();
  void discard(const PendingFile& file);
  void discard_batch();
  int folder_descriptor(const std::string& folder);
  // Whether the folder's file system is mounted with online discard.
  bool discarding(const std::string& folder);

  HostListings& listings_;
  bool grouping_ = false;
  std::vector<Step> steps_;
  size_t files_ = 0;
  size_t bytes_ = 0;
  // The newest pending file of each target (its host path), by position.
  std::unordered_map<std::string, size_t> newest_;
  std::set<std::string> changed_;           // folders to sync at the next barrier
  std::map<std::string, int> folders_;      // descriptors of the folders, open for syncs
  std::map<std::string, bool> discarding_;  // of each folder, once asked
  // The barrier in the background, and its thread.
  std::unique_ptr<Barrier> background_;
  std::thread worker_;
  std::optional<Barrier::Failure> background_failure_;  // not yet told by a commit
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_BATCH_H_
