// The Windows part of group commit (see platform/group_commit.h). A name
// has one entry whatever its case, which a move replaces; the data of a
// batch is made durable with FlushFileBuffers on several threads at once,
// each file reopened for it; the renames are MoveFileExW written through
// to the disk, so that a folder has nothing to sync; the removals are
// DeleteFileW. Folders and temporaries are the host paths in UTF-8.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_COMMIT_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_COMMIT_H_

#include <string>
#include <vector>

#include "platform/group_commit.h"
#include "platform/win32/win32_listings.h"

namespace prtupg {

class Win32Commit final : public CommitNames, public CommitExecutor {
 public:
  explicit Win32Commit(Win32Listings& listings) : listings_(listings) {}

  bool regular_file(const std::string& folder, const std::string& name) override;
  void named(const PendingFile& file, const std::string& name) override;
  void removed(const std::string& folder, const std::string& name) override;
  void discard(const PendingFile& file) override;
  void failed(const CommitFailure& failure) override;

  // A barrier is made in place.
  bool sync_data(const BarrierPlan& plan, CommitFailure* failure) override;
  bool rename(const PendingFile& file, const std::string& name, CommitFailure* failure) override;
  bool sync_folder(const std::string& folder, CommitFailure* failure) override;
  void remove(const std::vector<BarrierPlan::Removal*>& removals) override;

 private:
  Win32Listings& listings_;
};

using HostCommit = Win32Commit;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_COMMIT_H_
