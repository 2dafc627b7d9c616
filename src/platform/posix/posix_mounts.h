// What the mount table tells of the file system a file lies on.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_MOUNTS_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_MOUNTS_H_

#include <string_view>

namespace prtupg {

// Whether the file system of the open file or folder is mounted with
// online discard (the option `discard`): each removal of a file then waits
// for the device to discard its blocks. False where it cannot be told.
bool mounted_with_discard(int fd);

// Whether a mount of the device (major:minor) in the text of
// /proc/self/mountinfo has the option `discard`, among its own options or
// those of its file system.
bool mountinfo_says_discard(std::string_view mountinfo, unsigned major, unsigned minor);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_MOUNTS_H_
