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

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_IO_H_
