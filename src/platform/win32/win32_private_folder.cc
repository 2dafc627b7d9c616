/*
 * Makes a folder that only the current user may open, outside the folders of the DOS drives, and
 * removes it with its files when its object goes. create builds the access rules, passes over
 * candidates that lie on a drive and tries random names until one is new. The folder is registered
 * for clean-up from its making until the destructor has removed it. In between, put_copy writes
 * numbered files into it and open_file reads files from it by name.
 */
#include "platform/win32/win32_private_folder.h"

#include <windows.h>

#include <sddl.h>

#include "platform/dos_names.h"
#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_drives.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_search.h"

namespace prtupg {

namespace {

constexpr std::string_view kCopyPrefix = ".prtupg-copy-";

bool inside(const std::wstring& path, std::wstring folder) {
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.empty()) return false;
  return same_host_path(path, folder) ||
         (path.size() > folder.size() && path[folder.size()] == L'\\' &&
          same_host_path(std::wstring_view(path).substr(0, folder.size()), folder));
}

}  // namespace

std::optional<std::wstring> user_only_descriptor() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  UniqueHandle owned(token);
  DWORD size = 0;
  // This call is meant to fail: without a buffer it only tells the size needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    return std::nullopt;
  }
  LPWSTR sid = nullptr;
  // The SID lies inside buffer, which must live until it has been converted.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
    return std::nullopt;
  }
  // P keeps the parent folder's permissions from being inherited. The single entry allows (A) full
  // access (FA) to this user, and OICI passes it on to the files and folders made inside.
  std::wstring descriptor = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
  LocalFree(sid);
  return descriptor;
}

namespace {

// Makes the folder with the descriptor; false, the last error telling why,
// when it cannot be made.
bool make_private_folder(const std::wstring& path, const std::wstring& descriptor) {
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                            &security, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, security, FALSE};
  // The permissions are given with the creation, so the folder never exists with wider ones.
  bool made = CreateDirectoryW(extended_path(path).c_str(), &attributes) != 0;
  // Saved because LocalFree may change the last error, which create compares with
  // ERROR_ALREADY_EXISTS.
  DWORD error = GetLastError();
  LocalFree(security);
  SetLastError(error);
  return made;
}

}  // namespace

std::wstring user_temporary_folder() {
  wchar_t path[MAX_PATH + 1];
  DWORD size = GetTempPathW(MAX_PATH + 1, path);
  // The result is 0 on failure and more than MAX_PATH when the path does not fit. Both give an
  // empty name, which create passes over.
  if (size == 0 || size > MAX_PATH) return L"";
  std::wstring folder(path, size);
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

std::unique_ptr<Win32PrivateFolder> Win32PrivateFolder::create(
    const std::vector<std::wstring>& candidates, const std::vector<std::wstring>& drive_roots,
    Runner runner) {
  std::optional<std::wstring> descriptor = user_only_descriptor();
  if (!descriptor) {
    fail_because("create", L"", "no security descriptor for a folder only the user may open");
    return nullptr;
  }
  std::vector<std::wstring> roots;
  // Roots and candidates are compared in their final form, so that another spelling or a link does
  // not hide that a candidate lies on a drive.
  for (const std::wstring& root : drive_roots)
    roots.push_back(final_host_path(root).value_or(root));
  for (const std::wstring& candidate : candidates) {
    std::optional<std::wstring> folder =
        candidate.empty() ? std::nullopt : final_host_path(candidate);
    if (!folder || !is_host_folder(*folder)) continue;
    bool on_a_drive = false;
    for (const std::wstring& root : roots) on_a_drive = on_a_drive || inside(*folder, root);
    if (on_a_drive) continue;
    // Only a name already taken leads to another try, at most 100 in all; any other error gives up
    // this candidate for the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring path = join_host_path(*folder, L"prtupg-view." + random_letters(6));
      if (make_private_folder(path, *descriptor)) {
        register_private_folder(extended_path(path));
        // The runner is moved only here, where the function returns, so it is still whole for each
        // earlier try.
        return std::unique_ptr<Win32PrivateFolder>(new Win32PrivateFolder(path, std::move(runner)));
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        fail("create", path);
        break;
      }
    }
  }
  fail_because("create", L"", "no temporary folder outside the drives");
  return nullptr;
}

Win32PrivateFolder::~Win32PrivateFolder() {
  // The files go first because Windows removes only an empty folder.
  for (const HostListing& entry : list_host_folder(path_)) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    delete_host_file(join_host_path(path_, entry.name));
  }
  RemoveDirectoryW(extended_path(path_).c_str());
  unregister_private_folder();
}

std::unique_ptr<Stream> Win32PrivateFolder::open_file(std::string_view name) {
  HostEntry entry{path_, dos_upper(name)};
  entry.attributes = host_attributes(entry.path());
  return open_host_file(entry, OpenMode::kRead, FileMode::kBinary);
}

// Returns a path relative to this folder, such as .\.prtupg-copy-1 for the first copy, so it holds
// for a program started here.
std::optional<std::string> Win32PrivateFolder::put_copy(std::string_view bytes) {
  std::string name = std::string(kCopyPrefix) + std::to_string(++copies_);
  std::wstring path = join_host_path(path_, std::wstring(name.begin(), name.end()));
  // CREATE_NEW fails on a name that exists instead of overwriting it.
  UniqueHandle file(CreateFileW(extended_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    fail("create", path);
    return std::nullopt;
  }
  for (size_t written = 0; written < bytes.size();) {
    DWORD done = 0;
    if (!WriteFile(file.get(), bytes.data() + written, static_cast<DWORD>(bytes.size() - written),
                   &done, nullptr) ||
        done == 0) {
      fail("write", path);
      // The file was opened without sharing, so its handle must be closed before it can be
      // deleted.
      file.reset();
      DeleteFileW(extended_path(path).c_str());
      return std::nullopt;
    }
    written += done;
  }
  return ".\\" + name;
}

}  // namespace prtupg
