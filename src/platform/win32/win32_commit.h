// The Windows part of group commit (see platform/group_commit.h). A name
// has one entry whatever its case, which a move replaces; the data of a
// batch is made durable with FlushFileBuffers on several threads at once,
// through the handles the files were written by (kept open for it); a file
// whose name no entry holds is renamed through that handle, any other is
// closed and moved with MoveFileExW written through to the disk; a folder
// has nothing to sync; the removals are DeleteFileW. Folders and
// temporaries are the host paths in UTF-8.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_COMMIT_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_COMMIT_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/group_commit.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_listings.h"

namespace prtupg {

class Win32Commit final : public CommitNames, public CommitExecutor, public OpenPendingFiles {
 public:
  explicit Win32Commit(Win32Listings& listings) : listings_(listings) {}

  // Keeps the handle of a pending file open (its buffer written) until
  // the barrier has flushed the file through it, or the file is given up.
  void keep_open(const std::string& temporary, UniqueHandle file) override;

  bool regular_file(const std::string& folder, const std::string& name) override;
  void named(const PendingFile& file, const std::string& name) override;
  void removed(const std::string& folder, const std::string& name) override;
  void discard(const PendingFile& file) override;
  void failed(const CommitFailure& failure) override;

  // Notes the renames to names the folders' listings do not hold, which
  // need no search of the folder (see win32_exact_names.h). A barrier is
  // made in place.
  bool prepare(const BarrierPlan& plan, CommitFailure* failure) override;
  bool sync_data(const BarrierPlan& plan, CommitFailure* failure) override;
  bool rename(const PendingFile& file, const std::string& name, CommitFailure* failure) override;
  bool sync_folder(const std::string& folder, CommitFailure* failure) override;
  void remove(const std::vector<BarrierPlan::Removal*>& removals) override;

 private:
  Win32Listings& listings_;
  // The temporaries of the barrier prepared whose names are free.
  std::unordered_set<std::string> to_free_names_;
  // The open handles of pending files, by temporary.
  std::unordered_map<std::string, UniqueHandle> open_files_;
};

using HostCommit = Win32Commit;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_COMMIT_H_
