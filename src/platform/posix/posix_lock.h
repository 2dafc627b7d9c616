// Exclusive locks on host folders, so that two processes never work in one
// folder at once.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_LOCK_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_LOCK_H_

#include <string>
#include <vector>

namespace prtupg {

// Takes an exclusive lock (flock) on the folder itself, without waiting and
// without creating a file. The descriptor that holds it is appended to
// *held and stays open until the process ends (it is not inherited by
// children). Returns false when another process holds a lock on the
// folder; true when the lock was taken, or when the folder cannot be
// locked at all (it cannot be opened, or its file system has no locks).
bool lock_host_folder(const std::string& folder, std::vector<int>* held);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_LOCK_H_
