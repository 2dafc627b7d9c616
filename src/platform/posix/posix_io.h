// System calls retried the way every caller in this layer needs them.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_IO_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_IO_H_

#include <sys/types.h>

#include <cstddef>

namespace prtupg {

// Writes all the bytes, retrying after interruptions and short writes.
// Returns false when a write failed or wrote nothing.
bool write_all(int fd, const char* data, size_t size);

// read(2), retried after interruptions.
ssize_t read_retrying(int fd, void* buffer, size_t size);

// From now on, files and folders opened to be read keep their access times
// where the system allows it (O_NOATIME: the process owns them, or may act
// as their owner). Process-wide; for a run that must leave every time
// stamp as it was.
void keep_access_times();
// open(2) of a file or folder to be read, with O_NOATIME added once
// keep_access_times() was called and where it is allowed.
int open_for_reading(const char* path, int flags);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_IO_H_
