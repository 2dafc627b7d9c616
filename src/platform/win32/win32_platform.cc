#include "platform/win32/win32_platform.h"

#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/program_search.h"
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

constexpr long kInitialFreeMemory = 480000;
// The screen the program draws.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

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

bool is_plain_file(const HostEntry& entry) {
  return entry.exists() && (entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                                FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Records that a DOS path leads to no host folder: a malformed path, a drive
// that is not ready, or a folder on the way that is missing.
bool not_located(std::string_view operation, std::string_view dos_path) {
  return fail_because(operation, L"",
                      std::string(dos_path) + ": no such drive or folder, or not a valid name");
}

// Records that the entry is missing, or not a plain file; false then.
bool plain_file(std::string_view operation, const HostEntry& entry) {
  if (!entry.exists()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return fail(operation, entry.path());
  }
  return is_plain_file(entry) || fail_because(operation, entry.path(), "not a regular file");
}

// Checks the two ends of a rename, recording why it cannot be done.
bool source_and_target(std::string_view operation, std::string_view from,
                       const std::optional<HostEntry>& source, std::string_view to,
                       const std::optional<HostEntry>& target) {
  if (!source) return not_located(operation, from);
  if (!target) return not_located(operation, to);
  return plain_file(operation, *source);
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

Win32Platform::Win32Platform(Win32Setup setup)
    : path_(std::move(setup.path)),
      output_(setup.output),
      error_(setup.error),
      drives_(setup.drive_settings,
              final_host_path(working_host_directory()).value_or(working_host_directory()),
              setup.real_drives),
      console_(setup.output, is_console(setup.output) ? Win32Console::Mode::kConsole
                                                      : Win32Console::Mode::kTranscript),
      keyboard_(setup.input) {
  std::optional<std::wstring> executable = final_host_path(setup.executable);
  if (executable) {
    program_path_ = drives_.dos_path_of(*executable);
    size_t split = executable->find_last_of(L'\\');
    if (split != std::wstring::npos) own_folder_ = executable->substr(0, split);
  }
  // The screen shares the console with standard error: reports wait for
  // the end of the run, below the screen, instead of landing inside it.
  defer_reports_ = console_.mode() == Win32Console::Mode::kConsole && is_console(error_);
  if (console_.mode() == Win32Console::Mode::kConsole &&
      (console_.rows() < kScreenRows || console_.columns() < kScreenColumns)) {
    report("prtupg: terminal " + std::to_string(console_.columns()) + "x" +
           std::to_string(console_.rows()) + " is smaller than the " +
           std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
           " screen; the rest is not shown");
  }
}

Win32Platform::~Win32Platform() { console_.finish(); }

HostWords Win32Platform::host_words() {
  return {
      "Drive X is the folder (or the diskette images) named by DOSDRIVE_X\n"
      "(set DOSDRIVE_C=%USERPROFILE%\\dos\\c), else the folder X here,\n"
      "else the real drive X:.\n",
      "More in prtupg.txt beside prtupg.exe.\n"};
}

int Win32Platform::current_drive() { return drives_.current(); }

bool Win32Platform::select_drive(int drive) { return drives_.select(drive); }

std::string Win32Platform::current_directory(int drive) { return drives_.current_directory(drive); }

bool Win32Platform::change_directory(std::string_view dos_path) {
  if (drives_.change_directory(dos_path)) return true;
  // Why not; a folder that could not be entered is recorded as it fails.
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) return not_located("enter", dos_path);
  if (!entry->exists()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return fail("enter", entry->path());
  }
  if ((entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return fail_because("enter", entry->path(), "a link, which is not followed");
  }
  if (!entry->is_folder()) return fail_because("enter", entry->path(), "not a folder");
  return false;
}

int Win32Platform::dos_major_version() { return program_path_ ? 5 : 2; }

std::optional<std::string> Win32Platform::program_path() { return program_path_; }

DriveMapping Win32Platform::drive_mapping(int drive) {
  DriveMapping mapping;
  mapping.drive = drive;
  mapping.ready = drives_.ready(drive);
  mapping.origin = drives_.origin(drive);
  if (mapping.ready) {
    mapping.folder = utf8(drives_.root(drive));
    std::optional<std::wstring> current =
        drives_.locate_folder(std::string(1, static_cast<char>('A' + drive)) + ":");
    mapping.current_folder = current ? utf8(*current) : mapping.folder;
  }
  return mapping;
}

std::optional<HostEntry> Win32Platform::opened_entry(std::string_view dos_path, OpenMode mode) {
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) {
    not_located("open", dos_path);
    return std::nullopt;
  }
  if (mode == OpenMode::kWrite) return entry;
  std::optional<std::string> pending = batch_.pending_path(utf8(entry->folder), entry->dos_name);
  if (!pending) return entry;
  // The temporary name is plain ASCII: a DOS name of its own.
  entry->dos_name = pending->substr(pending->find_last_of('\\') + 1);
  entry->attributes = host_attributes(entry->path());
  return entry;
}

std::unique_ptr<Stream> Win32Platform::open_file(std::string_view dos_path, OpenMode mode,
                                                 FileMode file_mode) {
  std::optional<HostEntry> entry = opened_entry(dos_path, mode);
  if (!entry) return nullptr;
  std::unique_ptr<Stream> stream = open_host_file(*entry, mode, file_mode);
  if (stream && mode == OpenMode::kWrite)
    drives_.listings().changed(entry->folder, entry->dos_name);
  return stream;
}

bool Win32Platform::file_writable(std::string_view dos_path) {
  std::optional<HostEntry> entry = opened_entry(dos_path, OpenMode::kReadUpdate);
  return entry && host_file_writable(*entry);
}

bool Win32Platform::folder_writable(std::string_view dos_path) {
  std::optional<std::wstring> folder = drives_.locate_folder(dos_path);
  if (!folder) return not_located("write", dos_path);
  return host_folder_writable(*folder);
}

std::unique_ptr<ReplacementFile> Win32Platform::create_replacement(
    std::string_view dos_path, std::string_view permissions_of) {
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  // No file can take the name of a folder, as under MS-DOS: the replacement
  // could never be committed.
  if (!entry) {
    not_located("create", dos_path);
    return nullptr;
  }
  if (entry->is_folder()) {
    fail_because("create", entry->path(), "a folder has that name");
    return nullptr;
  }
  std::optional<HostEntry> model = drives_.locate(permissions_of);
  return create_host_replacement(batch_, commit_system_, entry->folder, entry->dos_name,
                                 model && model->exists() ? model->path() : std::wstring());
}

bool Win32Platform::rename_file(std::string_view from, std::string_view to) {
  std::optional<HostEntry> source = drives_.locate(from);
  std::optional<HostEntry> target = drives_.locate(to);
  if (!source_and_target("rename", from, source, to, target)) return false;
  if (target->exists()) return fail_because("rename", target->path(), "the target exists");
  if (!rename_without_replacing(source->path(), target->path())) return false;
  moved(*source, *target);
  return true;
}

bool Win32Platform::replace_file(std::string_view from, std::string_view to) {
  std::optional<HostEntry> source = drives_.locate(from);
  std::optional<HostEntry> target = drives_.locate(to);
  if (!source_and_target("rename", from, source, to, target)) return false;
  if (target->exists() && !is_plain_file(*target)) {
    return fail_because("rename", target->path(), "the target is not a regular file");
  }
  if (!move_over(source->path(), target->path())) return false;
  moved(*source, *target);
  return true;
}

bool Win32Platform::remove_file(std::string_view dos_path) {
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) return not_located("remove", dos_path);
  if (!plain_file("remove", *entry) || !delete_host_file(entry->path())) return false;
  drives_.listings().removed(entry->folder, entry->dos_name);
  return true;
}

void Win32Platform::moved(const HostEntry& source, const HostEntry& target) {
  drives_.listings().removed(source.folder, source.dos_name);
  drives_.listings().changed(target.folder, target.dos_name);
}

bool Win32Platform::remove_file_after_commit(std::string_view dos_path) {
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) return not_located("remove", dos_path);
  if (!plain_file("remove", *entry)) return false;
  batch_.remove_after(utf8(entry->folder), entry->dos_name);
  return true;
}

bool Win32Platform::sync_directory(std::string_view) { return true; }

std::vector<std::string> Win32Platform::find_files(std::string_view pattern) {
  size_t split = pattern.find_last_of("\\/:");
  split = split == std::string_view::npos ? 0 : split + 1;
  std::string_view name = pattern.substr(split);
  if (name.empty()) return {};
  std::optional<std::wstring> folder = drives_.locate_folder(pattern.substr(0, split));
  if (!folder) {
    not_located("search", pattern);
    return {};
  }
  return find_host_files(*folder, name);
}

std::vector<NameEntry> Win32Platform::entries_named(std::string_view dos_path) {
  // Windows matches names without regard to case: a name has one entry.
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry || !entry->exists()) return {};
  NameEntry::Kind kind = NameEntry::Kind::kFile;
  if ((entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    kind = NameEntry::Kind::kLink;
  } else if (entry->is_folder()) {
    kind = NameEntry::Kind::kFolder;
  } else if (!is_plain_file(*entry)) {
    kind = NameEntry::Kind::kOther;
  }
  return {{entry->dos_name, kind}};
}

void Win32Platform::remove_stale_temporaries() {
  std::optional<std::wstring> folder = drives_.locate_folder("");
  if (folder) remove_host_temporaries(*folder);
}

size_t Win32Platform::count_stale_temporaries() {
  std::optional<std::wstring> folder = drives_.locate_folder("");
  return folder ? host_temporaries(*folder).size() : 0;
}

void Win32Platform::start_group_commit() { batch_.start_grouping(); }

Platform::BatchFill Win32Platform::batch_fill() {
  if (batch_.full()) return BatchFill::kFull;
  return batch_.empty() ? BatchFill::kEmpty : BatchFill::kPending;
}

bool Win32Platform::commit_pending() { return batch_.commit(); }

bool Win32Platform::begin_commit() { return batch_.commit_in_background(); }

bool Win32Platform::lock_current_directory() {
  std::optional<std::wstring> folder = drives_.locate_folder("");
  if (!folder) return true;
  return lock_host_folder(*folder, &directory_locks_);
}

PlatformError Win32Platform::last_error() { return last_failure(); }

long Win32Platform::initial_free_memory() { return kInitialFreeMemory; }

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

bool Win32Platform::key_waiting() { return keyboard_.key_waiting(); }

std::optional<uint8_t> Win32Platform::read_key(bool echo) {
  // While the program waits, the user may change the folders (insert a
  // diskette): what is known of them is taken afresh after a key.
  drives_.listings().forget();
  console_.flush();
  std::optional<uint8_t> key = keyboard_.read_key();
  if (key && echo) {
    char shown = static_cast<char>(*key);
    console_.print(std::string_view(&shown, 1));
    console_.flush();
  }
  return key;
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
  ProgramSearch<std::wstring> search{own_folder_, path_folders(path_), {folder}};
  if (std::optional<std::wstring> current = drives_.locate_folder("")) {
    search.never.push_back(*current);
  }
  std::string not_found;
  std::optional<std::wstring> file = find_program(
      search, [&](const std::wstring& candidate) { return find_in_folder(candidate, program); },
      same_host_folder, [](const std::wstring& candidate) { return utf8(candidate); }, &not_found);
  if (!file) {
    fail_because("start", cp437_to_wide(program), not_found);
    return ChildOutcome{};
  }
  ChildOutcome outcome = run_host_program(*file, arguments, folder, output);
  drives_.listings().forget();  // the child may have added or removed entries
  if (outcome.kind == ChildOutcome::Kind::kNotStarted) fail("start", *file);
  return outcome;
}

void Win32Platform::set_interruption_note(std::string_view lines) {
  prtupg::set_interruption_note(lines);
}

void Win32Platform::exit_process(int status) {
  console_.finish();
  keyboard_.restore();
  write_farewell(error_);
  std::exit(status);
}

}  // namespace prtupg
