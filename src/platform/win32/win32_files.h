// File streams on Windows files: buffered reading and writing through a
// handle, and the atomic replacement of a file's contents under a
// temporary name.
//
// Every file is opened with all sharing allowed, as POSIX files are, so
// that a file the program holds open can still be replaced or renamed. Only
// plain files are opened: a folder, a device or a link (reparse point) is
// refused.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_FILES_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_FILES_H_

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/group_commit.h"
#include "platform/host_file_buffer.h"
#include "platform/platform.h"
#include "platform/stream_buffer.h"
#include "platform/win32/win32_drives.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_listings.h"
#include "platform/win32/win32_local_time.h"

namespace prtupg {

// The MS-DOS date and time words of a file time in the local time of the
// rules; times before 1980 give 1980-01-01 00:00:00, times after 2107 give
// 2107-12-31 23:59:58. A stream's date_time() takes the system's zone.
DosDateTime dos_date_time(const FILETIME& time, const ZoneRules& rules);

// A buffered stream (host_file_buffer.h) on an open file handle, which it
// owns.
class FileBuffer final : public HostFileBuffer {
 public:
  FileBuffer(UniqueHandle file, FileMode mode, std::wstring path)
      : HostFileBuffer(mode, std::move(path)), file_(std::move(file)) {}

  DosDateTime date_time() const;
  bool is_open() const override { return file_.valid(); }
  HANDLE handle() const { return file_.get(); }
  // Closes, ignoring errors.
  void abandon() { file_.reset(); }
  // Flushes and gives up the handle, open; invalid when the flush failed.
  UniqueHandle release();

 private:
  std::ptrdiff_t read_some(char* data, size_t size) override;
  bool write_all(const char* data, size_t size) override;
  bool step_back(size_t count) override;
  bool seek_start() override;
  bool sync_file() override { return FlushFileBuffers(file_.get()) != 0; }
  bool close_file() override { return file_.reset(); }

  UniqueHandle file_;
};

// A Stream (or ReplacementFile) that is a FileBuffer.
template <typename Interface>
using BufferedStream = FileStream<Interface, FileBuffer>;

// Opens the host file of the entry in the mode. Returns null when it is
// missing (for reading), not a plain file, read-only for kReadUpdate, or
// cannot be opened or created. kWrite empties the file or creates it; a
// link in its place is removed and a new file made.
std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode);
// The same, the listings told of a file written.
std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode,
                                       Win32Listings& listings);

// Whether open_host_file would open the entry for kReadUpdate, told by its
// attributes and its volume's alone: a plain file without the read-only
// attribute, on a volume that is not read-only. False, with the cause
// recorded, otherwise.
bool host_file_writable(const HostEntry& entry);
// Whether the host folder lies on a volume that is not read-only; false,
// with the cause recorded, otherwise. Access rights are not examined.
bool host_folder_writable(const std::wstring& folder);

// Where a replacement that waits in the batch leaves its handle, open, for
// the barrier to flush the file through it (see Win32Commit).
class OpenPendingFiles {
 public:
  virtual void keep_open(const std::string& temporary, UniqueHandle file) = 0;

 protected:
  ~OpenPendingFiles() = default;
};

// Starts the replacement of the file `dos_name` in the host folder: a
// temporary file ".prtupg-XXXXXX" beside it, which commit() hands to the
// batch (see GroupCommit), which moves it over the file of that name; a
// file that waits in the batch leaves its handle open with `open_files`,
// for the barrier to flush it without opening it again. The new file takes the
// attributes that stand for permissions on Windows (read-only, hidden, system) of the file
// `permissions_of` (a host path, or ""), or when that is gone those of the
// file it replaces; a new file has none. Returns null when the temporary
// file cannot be created.
std::unique_ptr<ReplacementFile> create_host_replacement(GroupCommit& batch,
                                                         OpenPendingFiles& open_files,
                                                         const std::wstring& folder,
                                                         const std::string& dos_name,
                                                         const std::wstring& permissions_of);

// Moves the file over the target (which need not exist), even when the
// target is read-only or open, as a rename does on POSIX; written through
// to the disk. False, the target as it was and the cause recorded, when
// that failed.
bool move_over(const std::wstring& from, const std::wstring& to);

// As move_over, to a name the caller knows to have no entry in any case,
// which is then created without a search of its folder (see
// win32_exact_names.h).
bool move_to_free_name(const std::wstring& from, const std::wstring& to);

// Gives the open file (a handle with DELETE access) the name `to`, which
// no entry has in any case, found as move_to_free_name finds it; replaces
// nothing. False, the cause recorded, when that failed.
bool rename_open_file(HANDLE file, const std::wstring& to);

// Renames the file to a name that must be free: no entry has it in any
// case. False, the cause recorded, when that failed.
bool rename_without_replacing(const std::wstring& from, const std::wstring& to);

// Deletes the file, even when it is read-only. False, the cause recorded,
// when that failed.
bool delete_host_file(const std::wstring& path);

// The plain files that interrupted replacements left in the folder: those
// named ".prtupg-*", and ".pkxarc-*" of the extractor; their names, and
// their removal.
std::vector<std::wstring> host_temporaries(const std::wstring& folder);
void remove_host_temporaries(const std::wstring& folder);
// The same, as the host platform asks for them: the folder is listed afresh.
inline std::vector<std::wstring> host_temporaries(Win32Listings&, const std::wstring& folder) {
  return host_temporaries(folder);
}
inline void remove_host_temporaries(Win32Listings&, const std::wstring& folder) {
  remove_host_temporaries(folder);
}

// The moves are written through: a folder has nothing to sync.
inline bool sync_host_folder(const std::wstring&) { return true; }

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_FILES_H_
