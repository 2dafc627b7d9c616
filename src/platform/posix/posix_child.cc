#include "platform/posix/posix_child.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/child_supervision.h"
#include "platform/posix/posix_cleanup.h"

namespace prtupg {

namespace {

bool is_executable_file(const std::string& path) {
  struct stat info;
  // The regular file test matters because access() with X_OK also succeeds on folders that can be
  // searched.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A null-terminated array of pointers into the strings.
std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
  // The pointers borrow from the strings, which must outlive the array unchanged.
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// A running child and the signals its wait takes: SIGCHLD and the
// terminating signals, blocked on this thread meanwhile. The child is reaped
// by the wait that finds it ended, so a signal is never passed on to a
// process id that may since be another's.
class SupervisedChild {
 public:
  SupervisedChild(pid_t pid, const sigset_t& waited) : pid_(pid), waited_(waited) {}

  ChildEvent wait(std::optional<std::chrono::milliseconds> timeout) {
    if (ended()) return ChildEvent::kEnded;
    siginfo_t info;
    int signal_number;
    if (timeout) {
      timespec interval = {static_cast<time_t>(timeout->count() / 1000),
                           static_cast<long>(timeout->count() % 1000) * 1000000L};
      signal_number = sigtimedwait(&waited_, &info, &interval);
    } else {
      signal_number = sigwaitinfo(&waited_, &info);
    }
    if (signal_number < 0 || signal_number == SIGCHLD) {
      return ended() ? ChildEvent::kEnded : ChildEvent::kWoke;
    }
    if (first_request_ == 0) first_request_ = signal_number;
    latest_request_ = signal_number;
    return ChildEvent::kRequest;
  }
  void pass_on() { ::kill(pid_, latest_request_); }
  void kill() { ::kill(pid_, SIGKILL); }

  int first_request() const { return first_request_; }
  bool reaped() const { return reaped_; }
  int status() const { return status_; }

 private:
  // True once the child is reaped, or cannot be waited for at all.
  bool ended() {
    if (gone_) return true;
    pid_t waited = waitpid(pid_, &status_, WNOHANG);
    if (waited == 0 || (waited < 0 && errno == EINTR)) return false;
    gone_ = true;
    reaped_ = waited == pid_;
    return true;
  }

  pid_t pid_;
  sigset_t waited_;
  int first_request_ = 0;
  int latest_request_ = 0;
  bool gone_ = false;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace

std::vector<std::string> path_folders(std::string_view path_value) {
  std::vector<std::string> folders;
  while (true) {
    size_t end = path_value.find(':');
    std::string_view directory = path_value.substr(0, end);
    if (!directory.empty() && directory.front() == '/') folders.emplace_back(directory);
    if (end == std::string_view::npos) return folders;
    path_value.remove_prefix(end + 1);
  }
}

std::optional<std::string> find_in_folder(const std::string& folder, std::string_view program) {
  if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  base += program;
  for (std::string_view suffix : {"", ".COM", ".EXE"}) {
    std::string candidate = base + std::string(suffix);
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

bool same_host_folder(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int open_null_device() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

ChildOutcome run_host_program(const std::string& file, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment, int output) {
  ChildOutcome outcome;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return outcome;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return outcome;
  }
  // The terminating signals and the child's end are taken by the wait
  // from the moment the child exists (see SupervisedChild).
  sigset_t waited = terminating_signals();
  sigaddset(&waited, SIGCHLD);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &waited, &before);
  // The program ignores SIGPIPE; the child starts with every signal it
  // might meet at its default action, as it would from a shell, and with
  // none of those the wait takes blocked.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t child_mask = before;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) {
    if (sigismember(&waited, signal_number) == 1) sigdelset(&child_mask, signal_number);
  }
  pid_t child = -1;
  int spawned = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (spawned == 0) spawned = posix_spawnattr_setsigmask(&attributes, &child_mask);
  if (spawned == 0) {
    spawned = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  if (spawned == 0) spawned = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (spawned == 0) {
    std::vector<char*> arguments = pointers_to(argv);
    std::vector<char*> variables = pointers_to(environment);
    spawned = posix_spawn(&child, file.c_str(), &actions, &attributes, arguments.data(),
                          variables.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    SupervisedChild supervised(child, waited);
    if (supervise_child(supervised)) {
      // Pending until the mask is restored: then the run ends by the
      // signal as it would have at once (or when a hold on the signals
      // ends, see TerminatingSignalsHeld).
      raise(supervised.first_request());
    }
    if (supervised.reaped()) {
      outcome.kind = ChildOutcome::Kind::kExited;
      int status = supervised.status();
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return outcome;
}

}  // namespace prtupg
