#include "platform/win32/win32_files.h"

#include <cstring>

#include "platform/dos_date_time.h"
#include "platform/host_replacement.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_exact_names.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

namespace {

constexpr std::wstring_view kTemporaryPrefix = L".prtupg-";
constexpr std::wstring_view kExtractorTemporaryPrefix = L".pkxarc-";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Checks that the handle is a plain file on a disk, and not read-only when
// it is to be updated (the attribute decides, as under MS-DOS, even where
// the system would let an administrator write); closes it otherwise. The
// attributes are asked alone: the whole information of a handle carries the
// volume's serial number, which costs a question to the volume.
UniqueHandle accept_regular(HANDLE handle, OpenMode mode, const std::wstring& path) {
  UniqueHandle file(handle);
  FILE_BASIC_INFO info;
  if (!file.valid()) {
    fail("open", path);
  } else if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    fail_because("open", path, "not a regular file");
  } else if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info)) {
    fail("open", path);
  } else if ((info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
             0) {
    fail_because("open", path, "not a regular file");
  } else if (mode == OpenMode::kReadUpdate &&
             (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    fail_because("open", path, "read-only file");
  } else {
    return file;
  }
  return UniqueHandle();
}

// Opens the file by the path as the file system functions take it.
HANDLE open_system_path(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

HANDLE open_handle(const std::wstring& path, DWORD access, DWORD disposition) {
  return open_system_path(extended_path(path), access, disposition);
}

// The path by which an entry of the folder that is free in every case is
// created (see win32_exact_names.h).
std::wstring free_entry_path(const std::wstring& folder, std::wstring_view name) {
  return exact_host_path(folder, name).value_or(extended_path(join_host_path(folder, name)));
}

// free_entry_path of the host path's folder and name.
std::wstring free_entry_path(const std::wstring& path) {
  size_t split = path.find_last_of(L'\\');
  if (split == std::wstring::npos) return extended_path(path);
  return free_entry_path(path.substr(0, split), std::wstring_view(path).substr(split + 1));
}

UniqueHandle open_for_writing(const HostEntry& entry) {
  std::wstring path = entry.path();
  if (entry.exists()) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      fail_because("open", path, "not a regular file");
      return UniqueHandle();
    }
    if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return accept_regular(open_handle(path, GENERIC_WRITE, TRUNCATE_EXISTING), OpenMode::kWrite,
                            path);
    }
    // A link: removed, never written through.
    if (!DeleteFileW(extended_path(path).c_str())) {
      fail("remove", path);
      return UniqueHandle();
    }
  }
  return accept_regular(
      open_system_path(free_entry_path(entry.folder, cp437_to_wide(entry.dos_name)), GENERIC_WRITE,
                       CREATE_NEW),
      OpenMode::kWrite, path);
}

// Creates a new temporary file in the folder, its path registered for the
// exit handlers before the file exists: a Ctrl-C, whose handler runs beside
// this thread, finds every temporary file the run has made. *slot is -1
// when the table is full.
UniqueHandle create_temporary(const std::wstring& folder, std::wstring* path, int* slot) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = temporary_file_name(kTemporaryPrefix);
    *path = join_host_path(folder, name);
    *slot = register_temporary(extended_path(*path));
    if (*slot < 0) {
      fail_because("create", *path, "too many files being written at once");
      return UniqueHandle();
    }
    // DELETE, so that a barrier can give the file its name through the
    // handle it was written by.
    HANDLE handle = open_system_path(free_entry_path(folder, name),
                                     GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) return UniqueHandle(handle);
    DWORD error = GetLastError();
    unregister_temporary(*slot);
    *slot = -1;
    SetLastError(error);
    if (!name_taken(error)) break;
  }
  fail("create", *path);
  return UniqueHandle();
}

// The attributes that stand for permissions on Windows.
constexpr DWORD kPermissionAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The permission attributes of the first of the files that is a plain
// file; none when neither is.
DWORD permissions_of_first(const std::wstring& first, const std::wstring& second) {
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  for (const std::wstring* candidate : {&first, &second}) {
    if (candidate->empty()) continue;
    DWORD attributes = host_attributes(*candidate);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNotPlain) != 0) continue;
    return attributes & kPermissionAttributes;
  }
  return 0;
}

class Win32Replacement final : public HostReplacement<FileBuffer> {
 public:
  Win32Replacement(UniqueHandle file, GroupCommit& batch, OpenPendingFiles& open_files,
                   std::wstring folder, std::string dos_name, std::wstring permissions_of,
                   std::wstring temporary, int slot)
      : HostReplacement(batch, folder, dos_name, temporary, slot, std::move(file),
                        FileMode::kBinary, temporary),
        open_files_(open_files),
        target_(join_host_path(folder_, cp437_to_wide(dos_name_))),
        permissions_of_(std::move(permissions_of)) {}
  ~Win32Replacement() override { discard(); }

 private:
  // The file takes its permissions and, to join the batch, leaves its
  // handle open for the barrier's flush; or without group commit it is
  // flushed to the disk through its handle, closed and moved over the
  // target with the move written through (Windows has no folder to sync).
  // A read-only file is flushed and closed here too, since a barrier could
  // write nothing through its handle.
  bool make_ready(bool join_batch, bool* synced) override {
    DWORD permissions = permissions_of_first(permissions_of_, target_);
    *synced = !join_batch || (permissions & FILE_ATTRIBUTE_READONLY) != 0;
    bool written = file_.is_open() && (*synced ? file_.sync() : file_.flush());
    UniqueHandle kept = written && !*synced ? file_.release() : UniqueHandle();
    std::wstring temporary = extended_path(temporary_);
    if (!written || (*synced && !file_.close()) || (!*synced && !kept.valid()) ||
        (permissions != 0 &&
         !SetFileAttributesW(temporary.c_str(), permissions | FILE_ATTRIBUTE_ARCHIVE) &&
         !fail("chmod", temporary_))) {
      file_.abandon();
      return false;
    }
    if (kept.valid()) open_files_.keep_open(utf8(temporary_), std::move(kept));
    return true;
  }

  void remove_temporary() override {
    std::wstring temporary = extended_path(temporary_);
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary.c_str());
    unregister_temporary(slot_);
  }

  OpenPendingFiles& open_files_;
  std::wstring target_;
  std::wstring permissions_of_;  // host path of the file whose permissions it takes, or ""
};

// Whether the path lies on a read-only volume (a CD, a write-protected medium).
bool on_read_only_volume(const std::wstring& path) {
  wchar_t volume[MAX_PATH + 1];
  DWORD flags = 0;
  if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1)) return false;
  if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
    return false;
  }
  return (flags & FILE_READ_ONLY_VOLUME) != 0;
}

}  // namespace

DosDateTime dos_date_time(const FILETIME& time, const ZoneRules& rules) {
  SYSTEMTIME utc;
  // Only times beyond the year 30827 have no SYSTEMTIME.
  if (!FileTimeToSystemTime(&time, &utc)) return kLatestDosTime;
  std::optional<SYSTEMTIME> local = local_time_of(utc, rules);
  if (!local) return utc.wYear < 1980 ? kEarliestDosTime : kLatestDosTime;
  return dos_date_time(LocalTime{local->wYear, local->wMonth, local->wDay, local->wHour,
                                 local->wMinute, local->wSecond});
}

std::ptrdiff_t FileBuffer::read_some(char* data, size_t size) {
  DWORD count = 0;
  if (!ReadFile(file_.get(), data, static_cast<DWORD>(size), &count, nullptr)) {
    fail("read", path_);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(count);
}

bool FileBuffer::write_all(const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr) ||
        written == 0) {
      return fail("write", path_);
    }
    data += written;
    size -= written;
  }
  return true;
}

bool FileBuffer::step_back(size_t count) {
  LARGE_INTEGER back;
  back.QuadPart = -static_cast<LONGLONG>(count);
  return SetFilePointerEx(file_.get(), back, nullptr, FILE_CURRENT) || fail("seek", path_);
}

bool FileBuffer::seek_start() {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  return SetFilePointerEx(file_.get(), zero, nullptr, FILE_BEGIN) || fail("seek", path_);
}

DosDateTime FileBuffer::date_time() const {
  static const ZoneRules zone = system_zone_rules();
  FILETIME written = {};  // 1601: the earliest stamp, as for a time not known
  if (file_.valid()) GetFileTime(file_.get(), nullptr, nullptr, &written);
  return dos_date_time(written, zone);
}

UniqueHandle FileBuffer::release() {
  if (!flush()) return UniqueHandle();
  return std::move(file_);
}

std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode,
                                       Win32Listings& listings) {
  std::unique_ptr<Stream> stream = open_host_file(entry, mode, file_mode);
  if (stream && mode == OpenMode::kWrite) listings.changed(entry.folder, entry.dos_name);
  return stream;
}

std::unique_ptr<Stream> open_host_file(const HostEntry& entry, OpenMode mode, FileMode file_mode) {
  UniqueHandle file;
  std::wstring path = entry.path();
  if (mode == OpenMode::kWrite) {
    file = open_for_writing(entry);
  } else if (entry.exists()) {
    DWORD access = mode == OpenMode::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    file = accept_regular(open_handle(path, access, OPEN_EXISTING), mode, path);
  } else {
    SetLastError(ERROR_FILE_NOT_FOUND);
    fail("open", path);
  }
  if (!file.valid()) return nullptr;
  return std::make_unique<BufferedStream<Stream>>(std::move(file), file_mode, std::move(path));
}

bool host_file_writable(const HostEntry& entry) {
  std::wstring path = entry.path();
  if (!entry.exists()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return fail("open", path);
  }
  if ((entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return fail_because("open", path, "not a regular file");
  }
  if ((entry.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return fail_because("open", path, "read-only file");
  }
  return host_folder_writable(entry.folder);
}

bool host_folder_writable(const std::wstring& folder) {
  if (on_read_only_volume(folder)) return fail_because("write", folder, "read-only volume");
  return true;
}

std::unique_ptr<ReplacementFile> create_host_replacement(GroupCommit& batch,
                                                         OpenPendingFiles& open_files,
                                                         const std::wstring& folder,
                                                         const std::string& dos_name,
                                                         const std::wstring& permissions_of) {
  std::wstring temporary;
  int slot = -1;
  UniqueHandle file = create_temporary(folder, &temporary, &slot);
  if (!file.valid()) return nullptr;
  return std::make_unique<Win32Replacement>(std::move(file), batch, open_files, folder, dos_name,
                                            permissions_of, std::move(temporary), slot);
}

bool move_over(const std::wstring& from, const std::wstring& to) {
  return move_file_over(extended_path(from), extended_path(to), kTemporaryPrefix) ||
         fail("rename", to);
}

bool move_to_free_name(const std::wstring& from, const std::wstring& to) {
  return move_file_over(extended_path(from), free_entry_path(to), kTemporaryPrefix) ||
         fail("rename", to);
}

bool rename_open_file(HANDLE file, const std::wstring& to) {
  // The name as the file system itself takes it: "\\??\\" for "\\?\\".
  std::wstring name = free_entry_path(to);
  if (name.starts_with(L"\\\\?\\")) name[1] = L'?';
  size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, name.data(), bytes);
  return SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size())) != 0 ||
         fail("rename", to);
}

bool rename_without_replacing(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(extended_path(from).c_str(), free_entry_path(to).c_str(),
                     MOVEFILE_WRITE_THROUGH) != 0 ||
         fail("rename", from);
}

bool delete_host_file(const std::wstring& path) {
  std::wstring file = extended_path(path);
  return despite_read_only(file, [&] { return DeleteFileW(file.c_str()) != 0; }) ||
         fail("remove", path);
}

std::vector<std::wstring> host_temporaries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const HostListing& entry : list_host_folder(folder)) {
    if (!entry.name.starts_with(kTemporaryPrefix) &&
        !entry.name.starts_with(kExtractorTemporaryPrefix)) {
      continue;
    }
    if ((entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    names.push_back(entry.name);
  }
  return names;
}

void remove_host_temporaries(const std::wstring& folder) {
  for (const std::wstring& name : host_temporaries(folder)) {
    std::wstring path = extended_path(join_host_path(folder, name));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
}

}  // namespace prtupg
