#include "platform/win32/win32_platform.h"

#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/win32/win32_child.h"
#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_lock.h"
#include "platform/win32/win32_private_folder.h"
#include "platform/win32/win32_search.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

namespace {

std::wstring own_file() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return L"";
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::unique_ptr<Win32Platform> Win32Platform::create(
    std::optional<std::array<std::optional<std::wstring>, kDriveCount>> settings) {
  install_exit_handlers();
  Win32Setup setup;
  std::wstring name = L"DOSDRIVE_A";
  for (int drive = 0; drive < kDriveCount; ++drive) {
    name.back() = static_cast<wchar_t>(L'A' + drive);
    setup.drive_settings[static_cast<size_t>(drive)] = environment_value(name.c_str());
  }
  if (settings) setup.drive_settings = std::move(*settings);
  setup.real_drives = GetLogicalDrives();
  setup.path = environment_value(L"PATH").value_or(L"");
  setup.executable = own_file();
  setup.input = GetStdHandle(STD_INPUT_HANDLE);
  setup.output = GetStdHandle(STD_OUTPUT_HANDLE);
  setup.error = GetStdHandle(STD_ERROR_HANDLE);
  return std::make_unique<Win32Platform>(std::move(setup));
}

HostDrives make_host_drives(const HostSetup& setup) {
  return Win32Drives(setup.drive_settings,
                     final_host_path(working_host_directory()).value_or(working_host_directory()),
                     setup.real_drives);
}

HostConsole make_host_console(const HostSetup& setup) {
  return Win32Console(setup.output, is_console(setup.output) ? Win32Console::Mode::kConsole
                                                             : Win32Console::Mode::kTranscript);
}

HostKeyboard make_host_keyboard(const HostSetup& setup) { return Win32Keyboard(setup.input); }

Win32Platform::Win32Platform(Win32Setup setup)
    : HostPlatform(setup),
      path_(std::move(setup.path)),
      output_(setup.output),
      error_(setup.error) {
  std::optional<std::wstring> executable = final_host_path(setup.executable);
  if (executable) {
    program_path_ = drives_.dos_path_of(*executable);
    size_t split = executable->find_last_of(L'\\');
    if (split != std::wstring::npos) own_folder_ = executable->substr(0, split);
  }
  // The screen shares the console with standard error: reports wait for
  // the end of the run, below the screen, instead of landing inside it.
  defer_reports_ = !console_.transcript() && is_console(error_);
  std::string warning = small_screen_warning();
  if (!warning.empty()) report(warning);
}

HostWords Win32Platform::host_words() {
  return {
      "Drive X is the folder (or the diskette images) named by DOSDRIVE_X\n"
      "(set DOSDRIVE_C=%USERPROFILE%\\dos\\c), else the folder X here,\n"
      "else the real drive X:.\n",
      "More in prtupg.txt beside prtupg.exe.\n"};
}

std::unique_ptr<ReplacementFile> Win32Platform::replacement(const HostEntry& entry,
                                                            const std::wstring& permissions_of) {
  return create_host_replacement(batch_, commit_system_, entry.folder, entry.dos_name,
                                 permissions_of);
}

bool Win32Platform::sync_directory(std::string_view) { return true; }

bool Win32Platform::lock_folder(const std::wstring& folder) {
  return lock_host_folder(folder, &directory_locks_);
}

void Win32Platform::report(std::string_view line) {
  if (defer_reports_) {
    add_farewell_report(line);  // for the console, which shows every byte as its character
    return;
  }
  if (error_ == nullptr || error_ == INVALID_HANDLE_VALUE) return;
  DWORD done = 0;
  if (is_console(error_)) {
    std::wstring text = cp437_to_wide(line) + L"\n";
    WriteConsoleW(error_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  std::string text;
  append_report_text(&text, line);
  text += '\n';
  WriteFile(error_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

void Win32Platform::print_text(std::string_view text) {
  console_.flush();
  if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE) return;
  DWORD done = 0;
  if (is_console(output_)) {
    // The characters of the bytes, line feeds as they are.
    std::wstring wide = cp437_to_wide(text);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') wide[i] = L'\n';
    }
    WriteConsoleW(output_, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    return;
  }
  // Elsewhere UTF-8, as the transcript.
  std::string shown;
  append_cp437_text(&shown, text);
  for (size_t written = 0; written < shown.size(); written += done) {
    if (!WriteFile(output_, shown.data() + written, static_cast<DWORD>(shown.size() - written),
                   &done, nullptr) ||
        done == 0) {
      return;
    }
  }
}

ChildOutcome Win32Platform::run_silenced(std::string_view program,
                                         const std::vector<ChildArgument>& argv) {
  std::optional<std::wstring> folder = drives_.locate_folder("");
  if (!folder) {
    not_located("start", "");
    return ChildOutcome{};
  }
  return run_in(program, argv, *folder);
}

ChildOutcome Win32Platform::run_in(std::string_view program, const std::vector<ChildArgument>& argv,
                                   const std::wstring& folder) {
  ChildOutcome outcome;
  UniqueHandle null_device = open_null_device();
  if (!null_device.valid()) {
    fail("open", L"NUL");
    outcome.kind = ChildOutcome::Kind::kNullDeviceFailed;
    return outcome;
  }
  console_.flush();
  std::vector<std::wstring> arguments;
  for (const ChildArgument& argument : argv) {
    if (!argument.is_dos_path) {
      arguments.push_back(cp437_to_wide(argument.text));
      continue;
    }
    std::optional<HostEntry> entry = drives_.locate(argument.text);
    if (!entry) {
      not_located("start", argument.text);
      return outcome;
    }
    arguments.push_back(entry->path());
  }
  return run_program(program, arguments, folder, null_device.get());
}

std::unique_ptr<PrivateFolder> Win32Platform::create_private_folder() {
  // The folders of the drives, and the driver directory wherever it is. A
  // real drive holds the user's own temporary folder; the start directory
  // presented as a drive of its own is no drive.
  std::vector<std::wstring> roots;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!drives_.ready(drive) || drive == drives_.presented() || drives_.is_real(drive)) continue;
    roots.push_back(drives_.root(drive));
  }
  if (std::optional<std::wstring> current = drives_.locate_folder("")) roots.push_back(*current);
  return Win32PrivateFolder::create(
      {user_temporary_folder()}, roots,
      [this](std::string_view program, const std::vector<ChildArgument>& argv,
             const std::wstring& folder) { return run_in(program, argv, folder); });
}

ChildOutcome Win32Platform::run_program(std::string_view program,
                                        const std::vector<std::wstring>& arguments,
                                        const std::wstring& folder, HANDLE output) {
  // The child starts in the folder; the driver directory is the current
  // directory, where it starts in a run.
  std::string not_found;
  std::optional<std::wstring> file = find_child(program, path_, folder, &not_found);
  if (!file) {
    fail_because("start", cp437_to_wide(program), not_found);
    return ChildOutcome{};
  }
  ChildOutcome outcome = run_host_program(*file, arguments, folder, output);
  drives_.listings().forget();  // the child may have added or removed entries
  if (outcome.kind == ChildOutcome::Kind::kNotStarted) fail("start", *file);
  return outcome;
}

void Win32Platform::farewell() { write_farewell(error_); }

}  // namespace prtupg
