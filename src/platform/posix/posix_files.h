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

#include "platform/platform.h"
#include "platform/posix/posix_drives.h"

namespace prtupg {

// The MS-DOS date and time words of a time in local time; times before 1980
// give 1980-01-01 00:00:00, times after 2107 give 2107-12-31 23:59:58.
DosDateTime dos_date_time(time_t time);

// A buffered stream on an open descriptor, which it owns: 64 KiB buffer,
// "\n" written as "\r\n" in text mode. A failed write is remembered, so
// that flush() and close() report it.
class FileBuffer {
 public:
  // The path names the file in the causes of failures.
  FileBuffer(int fd, FileMode mode, std::string path);
  ~FileBuffer() { abandon(); }
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  bool read_line(std::string* line, size_t max_bytes);
  bool read_failed() const { return read_failed_; }
  bool write(std::string_view bytes);
  bool rewind();
  bool flush();
  DosDateTime date_time() const;
  // Flushes and has the system write the file to the disk.
  bool sync();
  bool close();
  // Closes, ignoring errors.
  void abandon();
  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

 private:
  // Writes the pending bytes out; false when that failed.
  bool drain();
  // Gives the bytes read ahead back to the file, before a write.
  bool leave_reading();
  bool append(const char* data, size_t size);

  int fd_;
  bool text_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;      // reading: the first byte not yet returned
  size_t end_ = 0;        // the end of the bytes read ahead, or pending
  bool writing_ = false;  // the buffer holds bytes to write, not read ahead
  bool failed_ = false;   // a write has failed
  std::string path_;      // the host path, for the causes of failures
  bool read_failed_ = false;  // a read has failed since the open or the last rewind
};

// A Stream (or ReplacementFile) that is a FileBuffer.
template <typename Interface>
class BufferedStream : public Interface {
 public:
  BufferedStream(int fd, FileMode mode, std::string path) : file_(fd, mode, std::move(path)) {}

  bool read_line(std::string* line, size_t max_bytes) override {
    return file_.read_line(line, max_bytes);
  }
  bool read_failed() const override { return file_.read_failed(); }
  bool write(std::string_view bytes) override { return file_.write(bytes); }
  bool rewind() override { return file_.rewind(); }
  bool flush() override { return file_.flush(); }
  DosDateTime date_time() override { return file_.date_time(); }
  bool close() override { return file_.close(); }

 protected:
  FileBuffer file_;
};

// Opens the host file of the entry in the mode. Returns null when it is
// missing (for reading), not a regular file, read-only for kReadUpdate, or
// cannot be opened or created. kWrite empties the regular file or creates
// it; a symbolic link in its place is removed and a new file made.
std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode);

// Starts the replacement of the file `dos_name` (in capitals) in the host
// folder: a temporary file ".prtupg-XXXXXX" beside it, which commit()
// renames over the entry that then carries the name (its existing
// spelling, else the capitals), other spellings of the name removed.
// The new file takes the permissions of the host file `permissions_of`
// when that exists at the commit, else those of the entry it replaces, else
// those of a new file. Returns null when the temporary file cannot be
// created.
std::unique_ptr<ReplacementFile> create_host_replacement(const std::string& folder,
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

// Removes the regular files that interrupted replacements left in the
// folder: those named ".prtupg-*", and ".pkxarc-*" of the extractor.
void remove_host_temporaries(const std::string& folder);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_FILES_H_
