#include "platform/win32/win32_commit.h"

#include <windows.h>

#include "platform/thread_shares.h"
#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

namespace {

// The files of a barrier are flushed on at most this many threads, one more
// for each two files: each flush waits for the disk, and the disk takes
// several at once.
constexpr size_t kFlushingThreads = 8;
constexpr size_t kFlushesPerThread = 2;

std::wstring entry_path(const std::string& folder, const std::string& name) {
  return join_host_path(from_utf8(folder), cp437_to_wide(name));
}

// Writes the file's data to the disk through the handle, or when there is
// none through a handle of its own; the system's error when that failed,
// else 0.
DWORD flush_file(HANDLE kept, const std::string& temporary) {
  if (kept != INVALID_HANDLE_VALUE) return FlushFileBuffers(kept) ? 0 : GetLastError();
  std::wstring path = extended_path(from_utf8(temporary));
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !FlushFileBuffers(file.get())) return GetLastError();
  return 0;
}

bool failed_with(CommitFailure* failure, std::string operation, std::string path, DWORD number) {
  *failure = CommitFailure{std::move(operation), std::move(path), static_cast<int>(number)};
  return false;
}

}  // namespace

void Win32Commit::keep_open(const std::string& temporary, UniqueHandle file) {
  open_files_[temporary] = std::move(file);
}

bool Win32Commit::regular_file(const std::string& folder, const std::string& name) {
  DWORD attributes = listings_.attributes(from_utf8(folder), name);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

void Win32Commit::named(const PendingFile& file, const std::string& name) {
  open_files_.erase(file.temporary);
  unregister_temporary(file.slot);
  listings_.changed(from_utf8(file.folder), name);
}

void Win32Commit::removed(const std::string& folder, const std::string& name) {
  listings_.removed(from_utf8(folder), name);
}

void Win32Commit::discard(const PendingFile& file) {
  open_files_.erase(file.temporary);
  std::wstring temporary = extended_path(from_utf8(file.temporary));
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  unregister_temporary(file.slot);
}

void Win32Commit::failed(const CommitFailure& failure) {
  SetLastError(static_cast<DWORD>(failure.number));
  fail(failure.operation, from_utf8(failure.path));
}

bool Win32Commit::prepare(const BarrierPlan& plan, CommitFailure*) {
  to_free_names_.clear();
  for (size_t i = 0; i < plan.files.size(); ++i) {
    const PendingFile& file = plan.files[i];
    if (listings_.attributes(from_utf8(file.folder), plan.names[i]) == INVALID_FILE_ATTRIBUTES) {
      to_free_names_.insert(file.temporary);
    }
  }
  return true;
}

bool Win32Commit::sync_data(const BarrierPlan& plan, CommitFailure* failure) {
  std::vector<size_t> waiting;
  for (size_t i = 0; i < plan.files.size(); ++i) {
    if (!plan.files[i].synced) waiting.push_back(i);
  }
  // The handles are looked up here: the threads only flush.
  std::vector<HANDLE> handles(waiting.size(), INVALID_HANDLE_VALUE);
  for (size_t i = 0; i < waiting.size(); ++i) {
    auto kept = open_files_.find(plan.files[waiting[i]].temporary);
    if (kept != open_files_.end()) handles[i] = kept->second.get();
  }
  std::vector<DWORD> errors(waiting.size(), 0);
  auto flush_every = [&](size_t first, size_t step) {
    for (size_t i = first; i < waiting.size(); i += step) {
      errors[i] = flush_file(handles[i], plan.files[waiting[i]].temporary);
    }
  };
  share_out(waiting.size(), kFlushingThreads, kFlushesPerThread, flush_every);
  // A failure is told of the file it stands in for: the temporary name
  // means nothing to a user.
  for (size_t i = 0; i < waiting.size(); ++i) {
    if (errors[i] == 0) continue;
    const PendingFile& file = plan.files[waiting[i]];
    return failed_with(failure, "fsync", utf8(entry_path(file.folder, plan.names[waiting[i]])),
                       errors[i]);
  }
  return true;
}

bool Win32Commit::rename(const PendingFile& file, const std::string& name, CommitFailure* failure) {
  std::wstring target = entry_path(file.folder, name);
  // A file written to a free name is renamed through its handle; any
  // other is closed and moved over what holds the name.
  auto kept = open_files_.find(file.temporary);
  bool free = to_free_names_.contains(file.temporary);
  if (kept != open_files_.end()) {
    bool renamed = free && rename_open_file(kept->second.get(), target);
    open_files_.erase(kept);
    if (renamed) return true;
  }
  std::wstring temporary = from_utf8(file.temporary);
  bool moved = free ? move_to_free_name(temporary, target) : move_over(temporary, target);
  if (moved) return true;
  return failed_with(failure, "rename", utf8(target), GetLastError());
}

bool Win32Commit::sync_folder(const std::string&, CommitFailure*) {
  return true;  // the moves were written through
}

void Win32Commit::remove(const std::vector<BarrierPlan::Removal*>& removals) {
  for (BarrierPlan::Removal* removal : removals) {
    removal->done = delete_host_file(entry_path(removal->folder, removal->name));
  }
}

}  // namespace prtupg
