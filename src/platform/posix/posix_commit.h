// The POSIX part of group commit (see platform/group_commit.h): the names
// of the folders as the listings hold them, and the system calls of a
// barrier. The data of a batch is made durable with one syncfs of each
// folder's file system on Linux (which writes out every file of the batch
// and commits them in one journal commit), elsewhere with an fsync of each
// file; the renames are rename(2), each folder is synced with an fsync of
// its descriptor, and the removals are unlink(2) on a few threads at once.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_COMMIT_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_COMMIT_H_

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/group_commit.h"
#include "platform/posix/posix_listings.h"
#include "platform/worker_threads.h"

namespace prtupg {

class PosixCommit final : public CommitNames, public CommitExecutor {
 public:
  explicit PosixCommit(HostListings& listings) : listings_(listings) {}
  // Waits for work begun and closes the folders.
  ~PosixCommit() override;
  PosixCommit(const PosixCommit&) = delete;
  PosixCommit& operator=(const PosixCommit&) = delete;

  // CommitNames.
  std::string spelling_taken(const std::string& folder, const std::string& dos_name) override;
  std::vector<std::string> spellings(const std::string& folder,
                                     const std::string& dos_name) override;
  bool regular_file(const std::string& folder, const std::string& name) override;
  void named(const PendingFile& file, const std::string& name) override;
  void removed(const std::string& folder, const std::string& name) override;
  void discard(const PendingFile& file) override;
  void failed(const CommitFailure& failure) override;

  // CommitExecutor. The folders' descriptors are opened by prepare(), on
  // the run's thread, and kept for the barriers after.
  bool prepare(const BarrierPlan& plan, CommitFailure* failure) override;
  bool sync_data(const BarrierPlan& plan, CommitFailure* failure) override;
  bool rename(const PendingFile& file, const std::string& name, CommitFailure* failure) override;
  bool sync_folder(const std::string& folder, CommitFailure* failure) override;
  void remove(const std::vector<BarrierPlan::Removal*>& removals) override;
  bool begin(std::function<void()> work) override;
  void finish() override;

 private:
  // The folder's descriptor, open for syncs; -1 when it cannot be opened.
  int folder_descriptor(const std::string& folder);

  // Whether the folder's file system is mounted with online discard, once
  // asked.
  bool discarding(const std::string& folder);

  HostListings& listings_;
  std::map<std::string, int> folders_;
  std::map<std::string, bool> discarding_;
  // The barrier being carried out removes files on a disk that discards.
  std::atomic<bool> discards_{false};
  BackgroundWork worker_;
};

using HostCommit = PosixCommit;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_COMMIT_H_
