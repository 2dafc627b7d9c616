#include "platform/win32/win32_child.h"

#include <chrono>

#include "platform/child_supervision.h"
#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

namespace {

bool is_absolute(std::wstring_view directory) {
  if (directory.size() >= 3 && directory[1] == L':' &&
      (directory[2] == L'\\' || directory[2] == L'/')) {
    return true;
  }
  return directory.size() > 2 && (directory[0] == L'\\' || directory[0] == L'/') &&
         directory[1] == directory[0];
}

bool is_program_file(const std::wstring& path) {
  DWORD attributes = host_attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// A handle of this process that the child may inherit; invalid for none.
UniqueHandle inheritable(HANDLE handle) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return UniqueHandle();
  }
  return UniqueHandle(copy);
}

// A running child and the event by which the console control handler
// asks for the end of the run (see watch_child). The child shares the
// console, so Ctrl-C, Ctrl-Break and the closing of the window reach it
// from the system: passing them on takes nothing.
class SupervisedChild {
 public:
  SupervisedChild(HANDLE process, HANDLE request) : process_(process), request_(request) {}

  ChildEvent wait(std::optional<std::chrono::milliseconds> timeout) {
    HANDLE handles[] = {process_, request_};
    DWORD count = request_ != nullptr ? 2 : 1;
    DWORD waited = WaitForMultipleObjects(
        count, handles, FALSE, timeout ? static_cast<DWORD>(timeout->count()) : INFINITE);
    if (waited == WAIT_OBJECT_0) {
      ended_ = true;
      return ChildEvent::kEnded;
    }
    if (waited == WAIT_OBJECT_0 + 1) return ChildEvent::kRequest;
    if (waited == WAIT_FAILED) return ChildEvent::kEnded;  // it cannot be waited for
    return ChildEvent::kWoke;
  }
  void pass_on() {}
  void kill() { TerminateProcess(process_, 255); }

  bool ended() const { return ended_; }

 private:
  HANDLE process_;
  HANDLE request_;
  bool ended_ = false;
};

}  // namespace

std::vector<std::wstring> path_folders(std::wstring_view path_value) {
  std::vector<std::wstring> folders;
  while (true) {
    size_t end = path_value.find(L';');
    std::wstring_view directory = path_value.substr(0, end);
    if (directory.size() >= 2 && directory.front() == L'"' && directory.back() == L'"') {
      directory = directory.substr(1, directory.size() - 2);
    }
    if (is_absolute(directory)) folders.emplace_back(directory);
    if (end == std::wstring_view::npos) return folders;
    path_value.remove_prefix(end + 1);
  }
}

std::optional<std::wstring> find_in_folder(const std::wstring& folder, std::string_view program) {
  if (program.empty() || program.find_first_of("\\/:") != std::string_view::npos) {
    return std::nullopt;
  }
  std::wstring base = join_host_path(folder, cp437_to_wide(program));
  for (std::wstring_view suffix : {L".COM", L".EXE"}) {
    std::wstring candidate = base + std::wstring(suffix);
    if (is_program_file(candidate)) return candidate;
  }
  return std::nullopt;
}

bool same_host_folder(const std::wstring& a, const std::wstring& b) {
  std::optional<std::wstring> first = final_host_path(a);
  std::optional<std::wstring> second = final_host_path(b);
  return first && second && is_host_folder(*first) && same_host_path(*first, *second);
}

std::wstring command_line(const std::vector<std::wstring>& argv) {
  std::wstring line;
  for (const std::wstring& argument : argv) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += argument;
      continue;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
  }
  return line;
}

UniqueHandle open_null_device() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr));
}

ChildOutcome run_host_program(const std::wstring& file, const std::vector<std::wstring>& argv,
                              const std::wstring& folder, HANDLE output) {
  ChildOutcome outcome;
  UniqueHandle input = inheritable(GetStdHandle(STD_INPUT_HANDLE));
  UniqueHandle error = inheritable(GetStdHandle(STD_ERROR_HANDLE));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.valid() ? input.get() : nullptr;
  startup.hStdOutput = output;
  startup.hStdError = error.valid() ? error.get() : nullptr;
  std::wstring line = command_line(argv);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    return outcome;
  }
  UniqueHandle child(process.hProcess);
  CloseHandle(process.hThread);
  SupervisedChild supervised(child.get(), watch_child());
  bool requested = supervise_child(supervised);
  if (end_child_watch() || requested) end_by_control_event();
  DWORD status = 0;
  if (!supervised.ended() || !GetExitCodeProcess(child.get(), &status)) return outcome;
  outcome.kind = ChildOutcome::Kind::kExited;
  outcome.status = status <= 255 ? static_cast<int>(status) : 255;
  return outcome;
}

}  // namespace prtupg
