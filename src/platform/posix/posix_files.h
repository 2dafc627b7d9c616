// File streams on host files: buffered reading and writing, and the atomic
// replacement of a file's contents under a temporary name.
//
// Only regular files are opened, never through a symbolic link, and an open
// never blocks (a FIFO or a device is refused after the open).
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_FILES_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_FILES_H_

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/group_commit.h"
#include "platform/host_file_buffer.h"
#include "platform/platform.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_listings.h"
#include "platform/posix/posix_temporary_pool.h"
#include "platform/stream_buffer.h"

namespace prtupg {

// The prefix of the names of the program's temporary files.
inline constexpr std::string_view kTemporaryPrefix = ".prtupg-";

// The MS-DOS date and time words of a time in local time; times before 1980
// give 1980-01-01 00:00:00, times after 2107 give 2107-12-31 23:59:58.
DosDateTime dos_date_time(time_t time);

// A buffered stream (host_file_buffer.h) on an open descriptor, which it
// owns.
class FileBuffer final : public HostFileBuffer {
 public:
  FileBuffer(int fd, FileMode mode, std::string path)
      : HostFileBuffer(mode, std::move(path)), fd_(fd) {}
  ~FileBuffer() { abandon(); }

  DosDateTime date_time() const;
  bool is_open() const override { return fd_ >= 0; }
  // Closes, ignoring errors.
  void abandon();
  // Gives up the descriptor, open, to whoever took it (after a flush).
  void release() { fd_ = -1; }
  int descriptor() const { return fd_; }

 private:
  std::ptrdiff_t read_some(char* data, size_t size) override;
  bool write_all(const char* data, size_t size) override;
  bool step_back(size_t count) override;
  bool seek_start() override;
  bool sync_file() override;
  bool close_file() override;

  int fd_;
};

// A Stream (or ReplacementFile) that is a FileBuffer.
template <typename Interface>
using BufferedStream = FileStream<Interface, FileBuffer>;

// Opens the host file of the entry in the mode. Returns null when it is
// missing (for reading), not a regular file, read-only for kReadUpdate, or
// cannot be opened or created. kWrite empties the regular file or creates
// it; a symbolic link in its place is removed and a new file made (the
// listings learn of it).
std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode,
                                       HostListings& listings);

// Whether open_host_file would open the entry for kReadUpdate, told by its
// status and access(2) alone: a regular file with a write permission bit
// that the process may write (not on a read-only mount). False, with the
// cause recorded, otherwise.
bool host_file_writable(const HostEntry& entry);
// Whether the process may create, rename and remove entries in the host
// folder, told by access(2); false, with the cause recorded, otherwise.
bool host_folder_writable(const std::string& folder);

// Starts the replacement of the file `dos_name` (in capitals) in the host
// folder: a temporary file ".prtupg-XXXXXX" beside it, which commit()
// hands to the batch (see GroupCommit), which renames it over the entry
// that then carries the name (its existing spelling, else the capitals),
// other spellings of the name removed. The new file takes the permissions
// of the host file `permissions_of` when that exists at the commit (as the
// run found them when it opened the file, if it has not changed the entry
// since: see HostListings::opened), else those of the entry it replaces,
// else those of a new file. Returns null when the temporary file cannot be
// created. Closed without a commit, it is written out and given up; a file
// from the pool goes back to it.
// Its temporary file comes from the pool, when one is given and has a file
// ready.
std::unique_ptr<ReplacementFile> create_host_replacement(GroupCommit& batch, TemporaryPool* pool,
                                                         HostListings& listings,
                                                         const std::string& folder,
                                                         const std::string& dos_name,
                                                         const std::string& permissions_of);

// Syncs the folder's entries to the disk. A file system that cannot sync a
// folder (EINVAL, ENOTSUP) counts as synced.
bool sync_host_folder(const std::string& folder);

// Renames a host file to a name that must be free: fails, changing
// nothing, when an entry of exactly that name exists, with no moment
// between the test and the rename (renameat2 RENAME_NOREPLACE, or link and
// unlink where the file system lacks it).
bool rename_without_replacing(const std::string& from, const std::string& to);

// Renames the file over the target (which need not exist): rename(2).
// False, the cause recorded, when that failed.
bool move_over(const std::string& from, const std::string& to);

// Removes the file. False, the cause recorded, when that failed.
bool delete_host_file(const std::string& path);

// The regular files that interrupted replacements left in the folder:
// those named ".prtupg-*", and ".pkxarc-*" of the extractor.
std::vector<std::string> host_temporaries(HostListings& listings, const std::string& folder);
// Removes them.
void remove_host_temporaries(HostListings& listings, const std::string& folder);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_FILES_H_
