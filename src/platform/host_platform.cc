/*
 * Carries out the program's file, folder, screen and keyboard requests on the host: DOS paths go
 * through the drive map to host entries, on which the system's own calls then work. The group
 * commit batch may still hold files that wait for their names, so many operations settle it first,
 * or ask it about the one name they need. After a rename or removal the drive map and the batch
 * are both told, so that neither goes on with an outdated view of the folder. Causes of failures
 * are recorded per thread, and last_error() hands out the latest.
 */
#include "platform/host_platform.h"

#include <cstdlib>
#include <utility>

#include "platform/host_child.h"
#include "platform/host_errors.h"
#include "platform/program_search.h"

namespace prtupg {

namespace {

constexpr long kInitialFreeMemory = 480000;
// The screen the program draws.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// Checks that the entry is an existing regular file, recording why not.
bool regular_file(std::string_view operation, const HostEntry& entry) {
  if (!entry.exists()) return fail_missing(operation, entry.path(), false);
  // A link is refused here too, even one to a regular file, since its kind is kLink whatever it
  // points to.
  if (entry.host_kind() != HostKind::kRegular) {
    return fail_because(operation, entry.path(), "not a regular file");
  }
  return true;
}

}  // namespace

HostPlatform::HostPlatform(const HostSetup& setup)
    : drives_(make_host_drives(setup)),
      console_(make_host_console(setup)),
      keyboard_(make_host_keyboard(setup)) {}

HostPlatform::~HostPlatform() { console_.finish(); }

// There is no host path to report when the lookup fails, so the DOS path goes into the reason
// instead. The result is false, for callers to return directly.
bool HostPlatform::not_located(std::string_view operation, std::string_view dos_path) {
  return fail_because(operation, HostPath(),
                      std::string(dos_path) + ": no such drive or folder, or not a valid name");
}

// One short side is enough for the warning: 80x24 gives it, 132x25 does not. A transcript gives
// none, whatever its size.
std::string HostPlatform::small_screen_warning() const {
  if (console_.transcript() ||
      (console_.rows() >= kScreenRows && console_.columns() >= kScreenColumns)) {
    return "";
  }
  return "prtupg: terminal " + std::to_string(console_.columns()) + "x" +
         std::to_string(console_.rows()) + " is smaller than the " +
         std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
         " screen; the rest is not shown";
}

std::optional<HostPath> HostPlatform::find_child(std::string_view program, HostPathView path_value,
                                                 const HostPath& start_folder,
                                                 std::string* not_found) {
  // The start folder and the current folder both go on the list of folders never to be used. The
  // current one is looked up at each call, because the program can change it. Folders are compared
  // with same_host_folder(), so another spelling of the same folder still matches.
  ProgramSearch<HostPath> search{own_folder_, path_folders(path_value), {start_folder}};
  if (std::optional<HostPath> current = drives_.locate_folder("")) {
    search.never.push_back(*current);
  }
  return find_program(
      search, [&](const HostPath& folder) { return find_in_folder(folder, program); },
      same_host_folder, [](const HostPath& folder) { return host_utf8(folder); }, not_found);
}

// std::exit() does not destroy automatic objects, so the console and keyboard clean-up that the
// destructors would do is done by hand first.
void HostPlatform::exit_process(int status) {
  batch_.settle();
  console_.finish();
  keyboard_.restore();
  farewell();
  std::exit(status);
}

int HostPlatform::current_drive() { return drives_.current(); }

bool HostPlatform::select_drive(int drive) { return drives_.select(drive); }

std::string HostPlatform::current_directory(int drive) { return drives_.current_directory(drive); }

bool HostPlatform::change_directory(std::string_view dos_path) {
  if (drives_.change_directory(dos_path)) return true;
  // Why not; a folder that could not be entered is recorded as it fails.
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  if (!entry) return not_located("enter", dos_path);
  if (!entry->exists()) return fail_missing("enter", entry->path(), true);
  // Asked before is_folder(), so that a link gets its own reason and not the general one below.
  if (entry->host_kind() == HostKind::kLink) {
    return fail_because("enter", entry->path(), kUnfollowedLink);
  }
  if (!entry->is_folder()) return fail_because("enter", entry->path(), "not a folder");
  return false;
}

// The version goes with program_path(): MS-DOS tells a program its own path from version 3 on, so
// 2 is reported when there is none to tell.
int HostPlatform::dos_major_version() { return program_path_ ? 5 : 2; }

std::optional<std::string> HostPlatform::program_path() { return program_path_; }

DriveMapping HostPlatform::drive_mapping(int drive) {
  DriveMapping mapping;
  mapping.drive = drive;
  mapping.ready = drives_.ready(drive);
  mapping.origin = drives_.origin(drive);
  if (mapping.ready) {
    mapping.folder = host_utf8(drives_.root(drive));
    // Drive 2 gives "C:", a letter without a path, which means the current folder of that drive.
    // When that folder can't be located, the root is reported in its place.
    std::optional<HostPath> current =
        drives_.locate_folder(std::string(1, static_cast<char>('A' + drive)) + ":");
    mapping.current_folder = current ? host_utf8(*current) : mapping.folder;
  }
  return mapping;
}

// Settles the batch only when this very name is in flight, so that other lookups don't wait. The
// entry found earlier may be outdated after that, so the path is located again.
std::optional<HostEntry> HostPlatform::settled(std::optional<HostEntry> entry,
                                               std::string_view dos_path) {
  if (!entry || !batch_.in_flight(host_utf8(entry->folder), entry->dos_name)) return entry;
  batch_.settle();
  return drives_.locate(dos_path);
}

std::optional<HostEntry> HostPlatform::located(std::string_view operation,
                                               std::string_view dos_path) {
  std::optional<HostEntry> entry = settled(drives_.locate(dos_path), dos_path);
  if (!entry) not_located(operation, dos_path);
  return entry;
}

std::optional<HostEntry> HostPlatform::opened_entry(std::string_view dos_path, OpenMode mode) {
  std::optional<HostEntry> entry = located("open", dos_path);
  if (!entry) return std::nullopt;
  // A file that waits in the batch for its name is read as it was written.
  if (mode != OpenMode::kWrite) {
    // Reading and updating need the waiting bytes, so the entry is pointed at the file that holds
    // them. With kWrite the entry keeps its own path.
    if (std::optional<std::string> pending =
            batch_.pending_path(host_utf8(entry->folder), entry->dos_name)) {
      entry->stand_in(*pending);
    }
  }
  return entry;
}

std::unique_ptr<Stream> HostPlatform::open_file(std::string_view dos_path, OpenMode mode,
                                                FileMode file_mode) {
  std::optional<HostEntry> entry = opened_entry(dos_path, mode);
  if (!entry) return nullptr;
  return open_host_file(*entry, mode, file_mode, drives_.listings());
}

bool HostPlatform::file_writable(std::string_view dos_path) {
  // Looked up as for an update, so a file still waiting in the batch is the one tested.
  std::optional<HostEntry> entry = opened_entry(dos_path, OpenMode::kReadUpdate);
  return entry && host_file_writable(*entry);
}

bool HostPlatform::folder_writable(std::string_view dos_path) {
  std::optional<HostPath> folder = drives_.locate_folder(dos_path);
  if (!folder) return not_located("write", dos_path);
  return host_folder_writable(*folder);
}

std::unique_ptr<ReplacementFile> HostPlatform::create_replacement(std::string_view dos_path,
                                                                  std::string_view permissions_of) {
  // No file can take the name of a folder, as under MS-DOS: the replacement
  // could never be committed.
  std::optional<HostEntry> entry = located("create", dos_path);
  if (!entry) return nullptr;
  if (entry->is_folder()) {
    fail_because("create", entry->path(), "a folder has that name");
    return nullptr;
  }
  // The model for the permissions may itself be in flight, so it is settled as well. With no such
  // file an empty path is passed on, and that is not a failure.
  std::optional<HostEntry> model = settled(drives_.locate(permissions_of), permissions_of);
  return replacement(*entry, model && model->exists() ? model->path() : HostPath());
}

std::optional<std::pair<HostEntry, HostEntry>> HostPlatform::rename_ends(std::string_view from,
                                                                         std::string_view to) {
  // Settled before both lookups, since an entry located earlier could be outdated by the commit.
  // The target may or may not exist here; each caller decides what that means.
  batch_.settle();
  std::optional<HostEntry> source = drives_.locate(from);
  std::optional<HostEntry> target = drives_.locate(to);
  if (!source) {
    not_located("rename", from);
  } else if (!target) {
    not_located("rename", to);
  } else if (regular_file("rename", *source)) {
    return std::pair{std::move(*source), std::move(*target)};
  }
  return std::nullopt;
}

bool HostPlatform::rename_file(std::string_view from, std::string_view to) {
  auto ends = rename_ends(from, to);
  if (!ends) return false;
  auto& [source, target] = *ends;
  // Checked ahead of the rename so that the recorded cause is a clear one.
  if (target.exists()) return fail_because("rename", target.path(), "the target exists");
  if (!rename_without_replacing(source.path(), target.capitals_path())) return false;
  moved(source, target);
  return true;
}

bool HostPlatform::replace_file(std::string_view from, std::string_view to) {
  auto ends = rename_ends(from, to);
  if (!ends) return false;
  auto& [source, target] = *ends;
  if (target.exists() && target.host_kind() != HostKind::kRegular) {
    return fail_because("rename", target.path(), "the target is not a regular file");
  }
  // The name in capitals, as a rename gives it; an earlier file of another
  // spelling goes only once the new one stands, so that one file carries it.
  if (!move_over(source.path(), target.capitals_path())) return false;
  moved(source, target);
  drives_.remove_other_spellings(target);
  return true;
}

bool HostPlatform::remove_file(std::string_view dos_path) {
  batch_.settle();
  std::optional<HostEntry> entry = removable(dos_path);
  // The drive map and the batch are told only once the file is really gone; after a failed
  // deletion what they know still holds.
  if (!entry || !delete_host_file(entry->path())) return false;
  drives_.removed(*entry);
  batch_.changed(host_utf8(entry->folder));
  return true;
}

// True means that the removal is noted in the batch, not that the file is gone. The checks are
// made now, so a missing file or one that is not regular is reported at once.
bool HostPlatform::remove_file_after_commit(std::string_view dos_path) {
  std::optional<HostEntry> entry = removable(dos_path);
  if (entry) batch_.remove_after(host_utf8(entry->folder), entry->spelling());
  return entry.has_value();
}

std::optional<HostEntry> HostPlatform::removable(std::string_view dos_path) {
  std::optional<HostEntry> entry = located("remove", dos_path);
  if (!entry) return std::nullopt;
  if (!regular_file("remove", *entry)) return std::nullopt;
  return entry;
}

// A rename changes two folders, so both are reported; within one folder the same one is simply
// reported twice.
void HostPlatform::moved(const HostEntry& source, const HostEntry& target) {
  drives_.moved(source, target);
  batch_.changed(host_utf8(source.folder));
  batch_.changed(host_utf8(target.folder));
}

bool HostPlatform::sync_directory(std::string_view dos_path) {
  batch_.settle();
  std::optional<HostPath> folder = drives_.locate_folder(dos_path);
  if (!folder) return not_located("sync", dos_path);
  return sync_host_folder(*folder);
}

std::vector<std::string> HostPlatform::find_files(std::string_view pattern) {
  batch_.settle();
  // Splits after the last separator: "C:\DATA\*.DAT" has it at index 7, so the folder is
  // "C:\DATA\" and the name "*.DAT"; "A:*.TXT" splits into "A:" and "*.TXT". Without a separator
  // the folder part is empty, which stands for the current folder.
  size_t split = pattern.find_last_of("\\/:");
  split = split == std::string_view::npos ? 0 : split + 1;
  std::string_view name = pattern.substr(split);
  // A pattern that ends in a separator finds nothing, and no failure is recorded for it.
  if (name.empty()) return {};
  std::optional<HostPath> folder = drives_.locate_folder(pattern.substr(0, split));
  if (!folder) {
    not_located("search", pattern);
    return {};
  }
  return find_host_files(drives_.listings(), *folder, name);
}

std::vector<NameEntry> HostPlatform::entries_named(std::string_view dos_path) {
  batch_.settle();
  std::optional<HostEntry> entry = drives_.locate(dos_path);
  // A path that can't be located gives an empty list and records no cause here, unlike
  // find_files().
  if (!entry) return {};
  return drives_.entries_named(*entry);
}

void HostPlatform::remove_stale_temporaries() {
  // Settled first, so that no file of the batch is still waiting for its name when leftovers are
  // looked for.
  batch_.settle();
  std::optional<HostPath> folder = drives_.locate_folder("");
  if (folder) remove_host_temporaries(drives_.listings(), *folder);
}

size_t HostPlatform::count_stale_temporaries() {
  batch_.settle();
  std::optional<HostPath> folder = drives_.locate_folder("");
  // Zero also stands for a current folder that can't be located.
  return folder ? host_temporaries(drives_.listings(), *folder).size() : 0;
}

void HostPlatform::start_group_commit() { batch_.start_grouping(); }

Platform::BatchFill HostPlatform::batch_fill() {
  // Fullness is asked first; kPending is what remains when the batch is neither full nor empty.
  if (batch_.full()) return BatchFill::kFull;
  return batch_.empty() ? BatchFill::kEmpty : BatchFill::kPending;
}

bool HostPlatform::commit_pending() { return batch_.commit(); }

bool HostPlatform::begin_commit() { return batch_.commit_in_background(); }

bool HostPlatform::lock_current_directory() {
  batch_.settle();
  std::optional<HostPath> folder = drives_.locate_folder("");
  // With no current folder there is nothing to lock, and the answer is still true: only a failed
  // lock gives false.
  if (!folder) return true;
  return lock_folder(*folder);
}

// Returned as a copy, so a later failure on the thread does not change what the caller holds.
PlatformError HostPlatform::last_error() { return last_failure(); }

long HostPlatform::initial_free_memory() { return kInitialFreeMemory; }

bool HostPlatform::reports_wait() { return defer_reports_; }

bool HostPlatform::key_waiting() { return keyboard_.key_waiting(); }

std::optional<uint8_t> HostPlatform::read_key(bool echo) {
  // While the program waits, the user may change the folders (insert a
  // diskette): what is known of them is taken afresh after a key.
  batch_.settle();
  drives_.forget_entries();
  // Output still held back must be on the screen before the wait, or the user would not see what
  // the key is asked for.
  console_.flush();
  // Runs when the process is continued after a stop: the screen may have been overwritten
  // meanwhile, so it is drawn again before the wait goes on.
  std::optional<uint8_t> key = keyboard_.read_key([this] {
    console_.redraw();
    console_.flush();
  });
  // The end of the input gives no key, and so nothing to echo.
  if (key && echo) {
    char shown = static_cast<char>(*key);
    console_.print(std::string_view(&shown, 1));
    console_.flush();
  }
  return key;
}

void HostPlatform::set_interruption_note(std::string_view lines) {
  // The qualified name is needed: unqualified, the call would find this method again and recurse
  // without end.
  prtupg::set_interruption_note(lines);
}

}  // namespace prtupg
