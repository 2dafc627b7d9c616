#include "platform/posix/posix_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace prtupg {

namespace {

bool is_executable_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A null-terminated array of pointers into the strings.
std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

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
  // The program ignores SIGPIPE; the child starts with every signal it
  // might meet at its default action, as it would from a shell.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  pid_t child = -1;
  int spawned = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (spawned == 0) spawned = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  if (spawned == 0) spawned = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (spawned == 0) {
    std::vector<char*> arguments = pointers_to(argv);
    std::vector<char*> variables = pointers_to(environment);
    spawned = posix_spawn(&child, file.c_str(), &actions, &attributes, arguments.data(),
                          variables.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return outcome;
  outcome.kind = ChildOutcome::Kind::kExited;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  return outcome;
}

}  // namespace prtupg
