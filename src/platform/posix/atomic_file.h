// The steps of an atomic file replacement on a POSIX system, shared by
// prtupg's replacement files and the extractor's members: a new temporary
// file beside the target, the permission bits of a new file, and the sync
// of the folder that makes a rename durable. Each fails as the system call
// did, with errno telling why.
#ifndef PRTUPG_PLATFORM_POSIX_ATOMIC_FILE_H_
#define PRTUPG_PLATFORM_POSIX_ATOMIC_FILE_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace prtupg {

// Creates a new file named prefix + six random characters in the folder
// (mkostemp, close-on-exec) and gives it the permission bits of a new file.
// Returns its descriptor with *path set, or -1.
int create_temporary_file(const std::string& folder, std::string_view prefix, std::string* path);

// As create_temporary_file, the file made as any new file of the folder is
// (open(2) with 0666), its permission bits left as the umask and the
// folder give them: one system call.
int create_new_temporary_file(const std::string& folder, std::string_view prefix,
                              std::string* path);

// The permission bits a new file gets: 0666 less the process's umask.
mode_t new_file_mode();

// Syncs the folder's entries, so that a rename in it is durable. A file
// system that cannot sync a folder (EINVAL, ENOTSUP) counts as synced.
bool sync_folder_entries(const std::string& folder);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_ATOMIC_FILE_H_
