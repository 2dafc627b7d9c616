/*
 * Runs the program's side of a POSIX host: start-up, reports, replacement files, child programs
 * and private folders. create collects argv0, the environment and the drive settings into a
 * PosixSetup, from which the make_host functions build drives, console and keyboard and the
 * constructor works out the program's own place. The later methods share drives_, console_, batch_
 * and temporaries_, so run_silenced settles the batch and flushes the console before a child
 * starts and drops the known entries afterwards. copy_out builds on private_folder, whose folders
 * run their programs through run_silenced.
 */
#include "platform/posix/posix_platform.h"

#include <unistd.h>

#include <algorithm>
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

std::optional<std::string> lookup(const std::vector<std::string>& environment,
                                  std::string_view name) {
  for (const std::string& entry : environment) {
    // The size test keeps the index in range, and the = right after the name keeps PATH from
    // matching PATHEXT=x. An entry PATH= gives an empty string, not nullopt.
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

}  // namespace

std::unique_ptr<PosixPlatform> PosixPlatform::create(
    const char* argv0, char** environment,
    std::optional<std::array<std::optional<std::string>, kDriveCount>> settings) {
  // Comes before anything that may open a file: an open takes the lowest free number, so with
  // descriptor 2 closed, a file opened later could become 2 and receive the reports written to
  // STDERR_FILENO.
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

HostDrives make_host_drives(const HostSetup& setup) {
  // Settings given to create replace the environment's as a whole: a drive left unset there is not
  // looked up in the environment after all.
  return PosixDrives(setup.drive_settings.value_or(drive_settings(setup.environment)),
                     working_directory());
}

HostConsole make_host_console(const HostSetup& setup) {
  return PosixConsole(setup.output_fd, isatty(setup.output_fd) ? PosixConsole::Mode::kTerminal
                                                               : PosixConsole::Mode::kTranscript);
}

HostKeyboard make_host_keyboard(const HostSetup& setup) { return PosixKeyboard(setup.input_fd); }

PosixPlatform::PosixPlatform(PosixSetup setup)
    : HostPlatform(setup), environment_(std::move(setup.environment)) {
  std::optional<std::string> executable = real_host_path(setup.executable);
  // An argv0 without a slash is only a name, which says nothing of the folder the program was
  // found in.
  if (!executable && setup.argv0.find('/') != std::string::npos) {
    executable = real_host_path(setup.argv0);
  }
  if (executable) {
    program_path_ = drives_.dos_path_of(*executable);
    // Cuts at the last slash but keeps at least one character: /opt/app/prog gives /opt/app, and
    // /prog gives / rather than an empty string.
    own_folder_ = executable->substr(0, std::max<size_t>(executable->rfind('/'), 1));
  }
  // The screen shares the terminal with standard error: reports wait for
  // the end of the run, below the screen, instead of landing inside it.
  defer_reports_ = !console_.transcript() && same_terminal(setup.output_fd, STDERR_FILENO);
  std::string warning = small_screen_warning();
  if (!warning.empty()) {
    // Said before the screen is drawn. On the screen's own terminal the
    // line feeds after it scroll it above the rows the screen takes, where
    // it stays in the terminal's history instead of being drawn over.
    warning += '\n';
    if (defer_reports_) warning.append(static_cast<size_t>(console_.rows()), '\n');
    write_all(STDERR_FILENO, warning.data(), warning.size());
  }
}

PosixPlatform::~PosixPlatform() {
  for (int fd : directory_locks_) close(fd);
}

std::unique_ptr<ReplacementFile> PosixPlatform::replacement(const HostEntry& entry,
                                                            const std::string& permissions_of) {
  constexpr size_t kMadeAheadAfter = 8;
  // The flag is set once files() reaches 8 and is not cleared here, so it still holds when the
  // count is lower again. Outside grouping the pool stays unused whatever the flag says.
  if (batch_.files() >= kMadeAheadAfter) make_ahead_ = true;
  TemporaryPool* pool = batch_.grouping() && make_ahead_ ? &temporaries_ : nullptr;
  return create_host_replacement(batch_, pool, drives_.listings(), entry.folder, entry.dos_name,
                                 permissions_of);
}

void PosixPlatform::keep_access_times() { prtupg::keep_access_times(); }

void PosixPlatform::remove_stale_temporaries() {
  temporaries_.clear();
  HostPlatform::remove_stale_temporaries();
}

bool PosixPlatform::lock_folder(const std::string& folder) {
  return lock_host_folder(folder, &directory_locks_);
}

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
  // This text goes straight to standard output, so what the console still holds must go out first
  // to keep the order.
  console_.flush();
  std::string shown;
  append_cp437_text(&shown, text);
  write_all(STDOUT_FILENO, shown.data(), shown.size());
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
    // A DOS path reaches the child as the host path of its entry. One that cannot be located ends
    // the loop, and with resolved false no program is looked for.
    std::optional<HostEntry> entry = drives_.locate(argument.text);
    if (!entry) {
      resolved = false;
      break;
    }
    arguments.push_back(entry->path());
  }
  std::optional<std::string> file;
  std::string not_found;
  if (resolved) {
    // The child starts in the working directory, which is the driver
    // directory in a run and a private folder for the preview.
    file = find_child(program, lookup(environment_, "PATH").value_or(""), working_directory(),
                      &not_found);
  }
  // Without a file, outcome keeps its default value, and the recorded failure tells an unlocated
  // argument from a program not found.
  if (file) {
    outcome = run_host_program(*file, arguments, environment_, null_device);
    if (outcome.kind == ChildOutcome::Kind::kNotStarted) fail("start", *file);
    drives_.forget_entries();  // the child may have added or removed entries
  } else if (resolved) {
    fail_because("start", std::string(program), not_found);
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
  // An empty TMPDIR counts as unset; /tmp always comes last, so TMPDIR=/var/tmp gives /var/tmp,
  // then /tmp.
  if (temporary && !temporary->empty()) candidates.push_back(*temporary);
  candidates.emplace_back("/tmp");
  std::vector<std::string> roots;
  // The working directory presented as a drive of its own is no drive.
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!drives_.ready(drive) || drive == drives_.presented()) continue;
    std::optional<std::string> root = real_host_path(drives_.root(drive));
    roots.push_back(root.value_or(drives_.root(drive)));
  }
  // The callback keeps a plain pointer to this platform, so a folder must not run a program after
  // the platform is destroyed.
  return PosixPrivateFolder::create(
      candidates, roots,
      [this](std::string_view program, const std::vector<ChildArgument>& argv,
             const std::string& /*folder: the working directory already*/) {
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
  // The false marks the path as a host path, which run_silenced passes on without locating it on a
  // drive.
  ChildArgument argument() const override { return {path_, false}; }

 private:
  // Keeps the folder, and so the file at path_, in place for as long as the copy lives.
  std::unique_ptr<PosixPrivateFolder> folder_;
  std::string path_;
};

}  // namespace

std::unique_ptr<HostCopy> PosixPlatform::copy_out(std::string_view name, Stream& source,
                                                  std::string* error) {
  std::unique_ptr<PosixPrivateFolder> folder = private_folder();
  // A missing folder gives no path either, so both failures end in the one branch below.
  std::optional<std::string> path = folder ? folder->put_file(name, source) : std::nullopt;
  if (!path) {
    *error = last_failure().describe();
    return nullptr;
  }
  return std::make_unique<PrivateCopy>(std::move(folder), std::move(*path));
}

void PosixPlatform::farewell() {
  temporaries_.clear();
  write_farewell();
}

}  // namespace prtupg
