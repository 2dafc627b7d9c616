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

// Writes the file's data to the disk through a handle of its own; the
// system's error when that failed, else 0.
DWORD flush_file(const std::string& temporary) {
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

bool Win32Commit::regular_file(const std::string& folder, const std::string& name) {
  DWORD attributes = listings_.attributes(from_utf8(folder), name);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

void Win32Commit::named(const PendingFile& file, const std::string& name) {
  unregister_temporary(file.slot);
  listings_.changed(from_utf8(file.folder), name);
}

void Win32Commit::removed(const std::string& folder, const std::string& name) {
  listings_.removed(from_utf8(folder), name);
}

void Win32Commit::discard(const PendingFile& file) {
  std::wstring temporary = extended_path(from_utf8(file.temporary));
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  unregister_temporary(file.slot);
}

void Win32Commit::failed(const CommitFailure& failure) {
  SetLastError(static_cast<DWORD>(failure.number));
  fail(failure.operation, from_utf8(failure.path));
}

bool Win32Commit::sync_data(const BarrierPlan& plan, CommitFailure* failure) {
  std::vector<size_t> waiting;
  for (size_t i = 0; i < plan.files.size(); ++i) {
    if (!plan.files[i].synced) waiting.push_back(i);
  }
  std::vector<DWORD> errors(waiting.size(), 0);
  auto flush_every = [&](size_t first, size_t step) {
    for (size_t i = first; i < waiting.size(); i += step) {
      errors[i] = flush_file(plan.files[waiting[i]].temporary);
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
  if (move_over(from_utf8(file.temporary), target)) return true;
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
