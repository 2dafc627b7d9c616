#include "platform/posix/posix_platform.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/cp437.h"
#include "platform/posix/posix_child.h"
#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_images.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_lock.h"
#include "platform/posix/posix_private_folder.h"
#include "platform/posix/posix_search.h"
#include "platform/posix/posix_standard_streams.h"

namespace prtupg {

namespace {

constexpr long kInitialFreeMemory = 480000;
// The screen the program draws.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

std::optional<std::string> lookup(const std::vector<std::string>& environment,
                                  std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name)) {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::array<std::optional<std::string>, kDriveCount> drive_settings(
    const std::vector<std::string>& environment) {
  std::array<std::optional<std::string>, kDriveCount> settings;
  std::string name = "DOSDRIVE_A";
  for (int drive = 0; drive < kDriveCount; ++drive) {
    name.back() = static_cast<char>('A' + drive);
    settings[static_cast<size_t>(drive)] = lookup(environment, name);
  }
  return settings;
}

std::string working_directory() {
  std::string path(PATH_MAX, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return "";
  path.resize(path.find('\0'));
  return path;
}

// Records that a DOS path leads to no host folder: a malformed path, a drive
// that is not ready, or a folder on the way that is missing.
bool not_located(std::string_view operation, std::string_view dos_path) {
  return fail_because(operation, "",
                      std::string(dos_path) + ": no such drive or folder, or not a valid name");
}

// Checks that the entry is an existing regular file, recording why not.
bool regular_file(std::string_view operation, const HostEntry& entry) {
  if (!entry.exists()) {
    errno = ENOENT;
    return fail(operation, entry.path());
  }
  if (entry.kind != HostKind::kRegular) {
    return fail_because(operation, entry.path(), "not a regular file");
  }
  return true;
}

// Checks the two ends of a rename, recording why it cannot be done.
bool source_and_target(std::string_view operation, std::string_view from,
                       const std::optional<HostEntry>& source, std::string_view to,
                       const std::optional<HostEntry>& target) {
  if (!source) return not_located(operation, from);
  if (!target) return not_located(operation, to);
  return regular_file(operation, *source);
}

}  // namespace

std::unique_ptr<PosixPlatform> PosixPlatform::create(
    const char* argv0, char** environment,
    std::optional<std::array<std::optional<std::string>, kDriveCount>> settings) {
  open_closed_standard_streams();
  PosixSetup setup;
  setup.drive_settings = std::move(settings);
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    setup.environment.emplace_back(*entry);
  }
  if (argv0 != nullptr) setup.argv0 = argv0;
  tzset();
  install_exit_handlers();
  return std::make_unique<PosixPlatform>(std::move(setup));
}

PosixPlatform::PosixPlatform(PosixSetup setup)
    : environment_(std::move(setup.environment)),
      drives_(setup.drive_settings.value_or(drive_settings(environment_)), working_directory()),
      console_(setup.output_fd, isatty(setup.output_fd) ? PosixConsole::Mode::kTerminal
                                                        : PosixConsole::Mode::kTranscript),
      keyboard_(setup.input_fd) {
  std::optional<std::string> executable = real_host_path(setup.executable);
  if (!executable && setup.argv0.find('/') != std::string::npos) {
    executable = real_host_path(setup.argv0);
  }
  if (executable) program_path_ = drives_.dos_path_of(*executable);
  // The screen shares the terminal with standard error: reports wait for
  // the end of the run, below the screen, instead of landing inside it.
  defer_reports_ = console_.mode() == PosixConsole::Mode::kTerminal &&
                   same_terminal(setup.output_fd, STDERR_FILENO);
  if (console_.mode() == PosixConsole::Mode::kTerminal &&
      (console_.rows() < kScreenRows || console_.columns() < kScreenColumns)) {
    warn_small_terminal();
  }
}

void PosixPlatform::warn_small_terminal() {
  std::string warning = "prtupg: terminal " + std::to_string(console_.columns()) + "x" +
                        std::to_string(console_.rows()) + " is smaller than the " +
                        std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
                        " screen; the rest is not shown\n";
  // Said before the screen is drawn. On the screen's own terminal the line
  // feeds after it scroll it above the rows the screen takes, where it
  // stays in the terminal's history instead of being drawn over.
  if (defer_reports_) warning.append(static_cast<size_t>(console_.rows()), '\n');
  write_all(STDERR_FILENO, warning.data(), warning.size());
}

bool PosixPlatform::reports_wait() { return defer_reports_; }

PosixPlatform::~PosixPlatform() {
  console_.finish();
  for (int fd : directory_locks_) close(fd);
}

int PosixPlatform::current_drive() { return drives_.current(); }

bool PosixPlatform::select_drive(int drive) { return drives_.select(drive); }

std::string PosixPlatform::current_directory(int drive) { return drives_.current_directory(drive); }

bool PosixPlatform::change_directory(std::string_view dos_path) {
  if (drives_.change_directory(dos_path)) return true;
  // Why not; a folder that could not be entered is recorded as it fails.
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) return not_located("enter", dos_path);
  if (!entry->exists()) {
    errno = ENOENT;
    return fail("enter", entry->path());
  }
  if (entry->kind == HostKind::kLink) {
    return fail_because("enter", entry->path(), "a symbolic link, which is not followed");
  }
  if (entry->kind != HostKind::kFolder) return fail_because("enter", entry->path(), "not a folder");
  return false;
}

int PosixPlatform::dos_major_version() { return program_path_ ? 5 : 2; }

std::optional<std::string> PosixPlatform::program_path() { return program_path_; }

DriveMapping PosixPlatform::drive_mapping(int drive) {
  DriveMapping mapping;
  mapping.drive = drive;
  mapping.ready = drives_.ready(drive);
  mapping.origin = drives_.origin(drive);
  if (mapping.ready) {
    mapping.folder = drives_.root(drive);
    mapping.current_folder =
        drives_.locate_folder(std::string(1, static_cast<char>('A' + drive)) + ":")
            .value_or(mapping.folder);
  }
  return mapping;
}

std::optional<HostEntry> PosixPlatform::settled(std::optional<HostEntry> entry,
                                                std::string_view dos_path) {
  if (!entry || !batch_.in_flight(entry->folder, entry->dos_name)) return entry;
  batch_.settle();
  return drives_.locate(dos_path);
}

std::optional<HostEntry> PosixPlatform::located(std::string_view operation,
                                                std::string_view dos_path) {
  std::optional<HostEntry> entry = settled(drives_.locate(dos_path), dos_path);
  if (!entry) not_located(operation, dos_path);
  return entry;
}

std::optional<HostEntry> PosixPlatform::opened_entry(std::string_view dos_path, OpenMode mode) {
  std::optional<HostEntry> entry = located("open", dos_path);
  if (!entry) return std::nullopt;
  // A file that waits in the batch for its name is read as it was written.
  if (mode != OpenMode::kWrite) {
    if (std::optional<std::string> pending = batch_.pending_path(entry->folder, entry->dos_name)) {
      entry->name = pending->substr(pending->rfind('/') + 1);
      entry->kind = HostKind::kRegular;
    }
  }
  return entry;
}

std::unique_ptr<Stream> PosixPlatform::open_file(std::string_view dos_path, OpenMode mode,
                                                 FileMode file_mode) {
  std::optional<HostEntry> entry = opened_entry(dos_path, mode);
  if (!entry) return nullptr;
  return open_host_file(*entry, mode, file_mode, drives_.listings());
}

bool PosixPlatform::file_writable(std::string_view dos_path) {
  std::optional<HostEntry> entry = opened_entry(dos_path, OpenMode::kReadUpdate);
  return entry && host_file_writable(*entry);
}

bool PosixPlatform::folder_writable(std::string_view dos_path) {
  std::optional<std::string> folder = drives_.locate_folder(dos_path);
  if (!folder) return not_located("write", dos_path);
  return host_folder_writable(*folder);
}

std::unique_ptr<ReplacementFile> PosixPlatform::create_replacement(
    std::string_view dos_path, std::string_view permissions_of) {
  // No file can take the name of a folder, as under MS-DOS: the replacement
  // could never be committed.
  std::optional<HostEntry> entry = located("create", dos_path);
  if (!entry) return nullptr;
  if (entry->kind == HostKind::kFolder) {
    fail_because("create", entry->path(), "a folder has that name");
    return nullptr;
  }
  std::optional<HostEntry> model = settled(drives_.locate(permissions_of), permissions_of);
  // Once batches follow each other, their files are made ahead.
  TemporaryPool* pool = batch_.grouping() && make_ahead_ ? &temporaries_ : nullptr;
  return create_host_replacement(batch_, pool, drives_.listings(), entry->folder, entry->dos_name,
                                 model && model->exists() ? model->path() : std::string());
}

bool PosixPlatform::rename_file(std::string_view from, std::string_view to) {
  batch_.settle();
  std::optional<HostEntry> source = drives_.locate(from);
  std::optional<HostEntry> target = drives_.locate(to);
  if (!source_and_target("rename", from, source, to, target)) return false;
  if (target->exists()) return fail_because("rename", target->path(), "the target exists");
  if (!rename_without_replacing(source->path(), join_host_path(target->folder, target->dos_name))) {
    return false;
  }
  moved(*source, *target);
  return true;
}

bool PosixPlatform::replace_file(std::string_view from, std::string_view to) {
  batch_.settle();
  std::optional<HostEntry> source = drives_.locate(from);
  std::optional<HostEntry> target = drives_.locate(to);
  if (!source_and_target("rename", from, source, to, target)) return false;
  if (target->exists() && target->kind != HostKind::kRegular) {
    return fail_because("rename", target->path(), "the target is not a regular file");
  }
  // The name in capitals, as a rename gives it; an earlier file of another
  // spelling goes only once the new one stands, so that one file carries it.
  if (rename(source->path().c_str(), join_host_path(target->folder, target->dos_name).c_str()) !=
      0) {
    return fail("rename", source->path());
  }
  moved(*source, *target);
  HostListings& listings = drives_.listings();
  for (const std::string& other : listings.spellings(target->folder, target->dos_name)) {
    if (other != target->dos_name && listings.kind(target->folder, other) == HostKind::kRegular &&
        unlink(join_host_path(target->folder, other).c_str()) == 0) {
      listings.removed(target->folder, other);
    }
  }
  return true;
}

bool PosixPlatform::remove_file(std::string_view dos_path) {
  batch_.settle();
  std::optional<HostEntry> entry = removable(dos_path);
  if (!entry) return false;
  if (unlink(entry->path().c_str()) != 0) return fail("remove", entry->path());
  drives_.listings().removed(entry->folder, entry->name);
  batch_.changed(entry->folder);
  return true;
}

bool PosixPlatform::remove_file_after_commit(std::string_view dos_path) {
  std::optional<HostEntry> entry = removable(dos_path);
  if (entry) batch_.remove_after(entry->folder, entry->name);
  return entry.has_value();
}

std::optional<HostEntry> PosixPlatform::removable(std::string_view dos_path) {
  std::optional<HostEntry> entry = located("remove", dos_path);
  if (!entry) return std::nullopt;
  if (!regular_file("remove", *entry)) return std::nullopt;
  return entry;
}

void PosixPlatform::moved(const HostEntry& source, const HostEntry& target) {
  HostListings& listings = drives_.listings();
  listings.removed(source.folder, source.name);
  listings.added(target.folder, target.dos_name, HostKind::kRegular);
  batch_.changed(source.folder);
  batch_.changed(target.folder);
}

bool PosixPlatform::sync_directory(std::string_view dos_path) {
  batch_.settle();
  std::optional<std::string> folder = drives_.locate_folder(dos_path);
  if (!folder) return not_located("sync", dos_path);
  return sync_host_folder(*folder);
}

std::vector<std::string> PosixPlatform::find_files(std::string_view pattern) {
  batch_.settle();
  size_t split = pattern.find_last_of("\\/:");
  split = split == std::string_view::npos ? 0 : split + 1;
  std::string_view name = pattern.substr(split);
  if (name.empty()) return {};
  std::optional<std::string> folder = drives_.locate_folder(pattern.substr(0, split));
  if (!folder) {
    not_located("search", pattern);
    return std::vector<std::string>();
  }
  return find_host_files(drives_.listings(), *folder, name);
}

std::vector<NameEntry> PosixPlatform::entries_named(std::string_view dos_path) {
  batch_.settle();
  std::vector<NameEntry> entries;
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) return entries;
  HostListings& listings = drives_.listings();
  for (std::string& spelling : listings.spellings(entry->folder, entry->dos_name)) {
    NameEntry::Kind kind = NameEntry::Kind::kOther;
    switch (listings.kind(entry->folder, spelling)) {
      case HostKind::kRegular:
        kind = NameEntry::Kind::kFile;
        break;
      case HostKind::kFolder:
        kind = NameEntry::Kind::kFolder;
        break;
      case HostKind::kLink:
        kind = NameEntry::Kind::kLink;
        break;
      case HostKind::kNone:
      case HostKind::kOther:
        break;
    }
    entries.push_back({std::move(spelling), kind});
  }
  return entries;
}

void PosixPlatform::keep_access_times() { prtupg::keep_access_times(); }

void PosixPlatform::remove_stale_temporaries() {
  batch_.settle();
  temporaries_.clear();
  std::optional<std::string> folder = drives_.locate_folder("");
  if (folder) remove_host_temporaries(drives_.listings(), *folder);
}

size_t PosixPlatform::count_stale_temporaries() {
  batch_.settle();
  std::optional<std::string> folder = drives_.locate_folder("");
  return folder ? host_temporaries(drives_.listings(), *folder).size() : 0;
}

void PosixPlatform::start_group_commit() { batch_.start_grouping(); }

Platform::BatchFill PosixPlatform::batch_fill() {
  if (batch_.full()) return BatchFill::kFull;
  return batch_.empty() ? BatchFill::kEmpty : BatchFill::kPending;
}

bool PosixPlatform::commit_pending() { return batch_.commit(); }

bool PosixPlatform::begin_commit() {
  make_ahead_ = true;
  return batch_.commit_in_background();
}

bool PosixPlatform::lock_current_directory() {
  batch_.settle();
  std::optional<std::string> folder = drives_.locate_folder("");
  if (!folder) return true;
  return lock_host_folder(*folder, &directory_locks_);
}

PlatformError PosixPlatform::last_error() { return last_failure(); }

long PosixPlatform::initial_free_memory() { return kInitialFreeMemory; }

void PosixPlatform::report(std::string_view line) {
  std::string text;
  append_report_text(&text, line);
  if (defer_reports_) {
    add_farewell_report(text);
    return;
  }
  text += '\n';
  write_all(STDERR_FILENO, text.data(), text.size());
}

void PosixPlatform::print_text(std::string_view text) {
  console_.flush();
  std::string shown;
  append_cp437_text(&shown, text);
  write_all(STDOUT_FILENO, shown.data(), shown.size());
}

bool PosixPlatform::key_waiting() { return keyboard_.key_waiting(); }

std::optional<uint8_t> PosixPlatform::read_key(bool echo) {
  // While the program waits, the user may change the folders (insert a
  // diskette): what is known of them is taken afresh after a key.
  batch_.settle();
  drives_.forget_entries();
  console_.flush();
  std::optional<uint8_t> key = keyboard_.read_key([this] {
    console_.redraw();
    console_.flush();
  });
  if (key && echo) {
    char shown = static_cast<char>(*key);
    console_.print(std::string_view(&shown, 1));
    console_.flush();
  }
  return key;
}

ChildOutcome PosixPlatform::run_silenced(std::string_view program,
                                         const std::vector<ChildArgument>& argv) {
  batch_.settle();  // the child may replace files the barrier names
  ChildOutcome outcome;
  int null_device = open_null_device();
  if (null_device < 0) {
    fail("open", "/dev/null");
    outcome.kind = ChildOutcome::Kind::kNullDeviceFailed;
    return outcome;
  }
  console_.flush();
  std::vector<std::string> arguments;
  bool resolved = true;
  for (const ChildArgument& argument : argv) {
    if (!argument.is_dos_path) {
      arguments.push_back(argument.text);
      continue;
    }
    std::optional<HostEntry> entry = drives_.locate(argument.text);
    if (!entry) {
      resolved = false;
      break;
    }
    arguments.push_back(entry->path());
  }
  std::optional<std::string> file =
      resolved ? find_on_path(lookup(environment_, "PATH").value_or(""), program) : std::nullopt;
  if (file) {
    outcome = run_host_program(*file, arguments, environment_, null_device);
    if (outcome.kind == ChildOutcome::Kind::kNotStarted) fail("start", *file);
    drives_.forget_entries();  // the child may have added or removed entries
  } else if (resolved) {
    fail_because("start", std::string(program), "not found in PATH");
  } else {
    not_located("start", program);
  }
  close(null_device);
  return outcome;
}

std::unique_ptr<PrivateFolder> PosixPlatform::create_private_folder() { return private_folder(); }

std::unique_ptr<PosixPrivateFolder> PosixPlatform::private_folder() {
  std::vector<std::string> candidates;
  std::optional<std::string> temporary = lookup(environment_, "TMPDIR");
  if (temporary && !temporary->empty()) candidates.push_back(*temporary);
  candidates.emplace_back("/tmp");
  std::vector<std::string> roots;
  // The working directory presented as a drive of its own is no drive.
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!drives_.ready(drive) || drive == drives_.presented()) continue;
    std::optional<std::string> root = real_host_path(drives_.root(drive));
    roots.push_back(root.value_or(drives_.root(drive)));
  }
  return PosixPrivateFolder::create(
      candidates, roots, [this](std::string_view program, const std::vector<ChildArgument>& argv) {
        return run_silenced(program, argv);
      });
}

std::shared_ptr<ImageSource> PosixPlatform::open_image(const std::string& host_path,
                                                       std::string* error) {
  return open_host_image(host_path, error);
}

namespace {

// A copy in a private folder, removed with the folder.
class PrivateCopy final : public HostCopy {
 public:
  PrivateCopy(std::unique_ptr<PosixPrivateFolder> folder, std::string path)
      : folder_(std::move(folder)), path_(std::move(path)) {}
  ChildArgument argument() const override { return {path_, false}; }

 private:
  std::unique_ptr<PosixPrivateFolder> folder_;
  std::string path_;
};

}  // namespace

std::unique_ptr<HostCopy> PosixPlatform::copy_out(std::string_view name, Stream& source,
                                                  std::string* error) {
  std::unique_ptr<PosixPrivateFolder> folder = private_folder();
  std::optional<std::string> path = folder ? folder->put_file(name, source) : std::nullopt;
  if (!path) {
    *error = last_failure().describe();
    return nullptr;
  }
  return std::make_unique<PrivateCopy>(std::move(folder), std::move(*path));
}

void PosixPlatform::set_interruption_note(std::string_view lines) {
  prtupg::set_interruption_note(lines);
}

void PosixPlatform::exit_process(int status) {
  batch_.settle();
  temporaries_.clear();
  console_.finish();
  keyboard_.restore();
  write_farewell();
  std::exit(status);
}

}  // namespace prtupg
