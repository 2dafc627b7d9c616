// Exclusive locks on folders, without a file in them.
//
// A folder's lock is a named mutex in the system's global namespace whose
// name is the folder's identity (its volume's serial number and its file
// index), so that every path to the folder finds the same lock. The
// process holds the mutex's handle until it ends, when the system lets it
// go. A lock held open on the folder itself would not do on Windows: a
// handle that shares no access keeps the folder from being listed, and one
// that keeps others from deleting keeps files from being renamed in it.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_LOCK_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_LOCK_H_

#include <string>
#include <vector>

#include "platform/win32/win32_handle.h"

namespace prtupg {

// Takes the lock of the folder and adds its handle to *held. False when
// another holder (another process, or an earlier call) has it; true, with
// nothing added, when the folder's identity cannot be had or the system
// cannot make the lock.
bool lock_host_folder(const std::wstring& folder, std::vector<UniqueHandle>* held);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_LOCK_H_
