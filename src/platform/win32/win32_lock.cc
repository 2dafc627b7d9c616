#include "platform/win32/win32_lock.h"

#include <cwchar>

#include "platform/win32/win32_host.h"

namespace prtupg {

bool lock_host_folder(const std::wstring& folder, std::vector<UniqueHandle>* held) {
  UniqueHandle directory(CreateFileW(extended_path(folder).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!directory.valid() || !GetFileInformationByHandle(directory.get(), &info)) return true;
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\prtupg-folder-%08lx-%08lx%08lx",
                info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name));
  DWORD error = GetLastError();
  if (!mutex.valid()) return error != ERROR_ACCESS_DENIED;  // another user's run holds it
  if (error == ERROR_ALREADY_EXISTS) return false;
  held->push_back(std::move(mutex));
  return true;
}

}  // namespace prtupg
