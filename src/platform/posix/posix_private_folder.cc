/*
 * Makes, uses and removes a temporary folder that lies outside the drives. Creation walks the
 * candidate directories, clears out what ended processes left in the one it settles on, and makes
 * a folder whose name carries the process id, which is how a later run recognises a leftover.
 * Copies and files are then put into it, a program runs with it as working directory, and the
 * results are opened by their DOS names. Failures are recorded through fail or fail_because and
 * returned as null, nullopt or a default outcome.
 */
#include "platform/posix/posix_private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_names.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_search.h"

namespace prtupg {

namespace {

// The added slash keeps a neighbour out: "/srv/c2" begins with "/srv/c" but does not lie in it. An
// empty folder name contains nothing.
bool inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && (path == folder || path.starts_with(folder + "/"));
}

// Both create and owner_of build on this prefix, so a change to the form of the name has to be
// made in both.
constexpr std::string_view kPrefix = "prtupg-view-";

// The process id in a folder name "prtupg-view-PID.XXXXXX"; 0 for a name
// of another form.
pid_t owner_of(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  // The digits as std::to_string gives them, and mkdtemp's six characters.
  size_t dot = name.find('.');
  // After the prefix, "4711.a1B2c3" has its dot at 4 and a length of 11 = 4 + 7. At most nine
  // digits are taken, so the number stays below 2^31. A leading zero is refused because to_string
  // does not write one.
  if (dot == 0 || dot == std::string_view::npos || dot > 9 || name.size() != dot + 7 ||
      name.front() == '0') {
    return 0;
  }
  pid_t pid = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Removes the folders of this kind in the directory that are this user's
// own (real folders, no symbolic links) and whose process no longer
// exists, with the files in them. Each is opened without following a link
// and emptied through its descriptor, so that nothing outside it is
// touched even when its name is changed meanwhile.
void remove_stale_folders(const std::string& directory) {
  int parent = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  for (const std::string& name : list_host_folder(directory)) {
    pid_t owner = owner_of(name);
    // Signal 0 sends nothing and just asks whether the process exists. An error such as EPERM
    // still means that it does, so ESRCH alone lets the folder be removed.
    if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    // O_NOFOLLOW refuses a symbolic link and O_DIRECTORY a plain file, so both are passed over.
    int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    // The owner is read from the open descriptor, not by name, so it belongs to the very folder
    // that is emptied below.
    if (fstat(fd, &info) != 0 || info.st_uid != geteuid()) {
      ::close(fd);
      continue;
    }
    // On success the directory stream owns the descriptor and closedir closes it; on failure it is
    // still ours to close.
    DIR* entries = fdopendir(fd);
    if (entries == nullptr) {
      ::close(fd);
      continue;
    }
    while (const dirent* entry = readdir(entries)) {
      std::string_view entry_name = entry->d_name;
      if (entry_name != "." && entry_name != "..") unlinkat(fd, entry->d_name, 0);
    }
    closedir(entries);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  }
  ::close(parent);
}

}  // namespace

// The object comes first, with an empty path, so that its hold on the terminating signals is in
// force before mkdtemp makes anything. If no candidate serves, its destructor finds the path empty
// and removes nothing.
std::unique_ptr<PosixPrivateFolder> PosixPrivateFolder::create(
    const std::vector<std::string>& candidates, const std::vector<std::string>& drive_roots,
    Runner runner) {
  std::unique_ptr<PosixPrivateFolder> folder(new PosixPrivateFolder(std::move(runner)));
  std::string prefix = std::string(kPrefix) + std::to_string(getpid()) + ".";
  for (const std::string& candidate : candidates) {
    // The drive folders are real paths, so the candidate is resolved as well; otherwise a link
    // into a drive would pass as lying outside.
    std::optional<std::string> real = real_host_path(candidate);
    if (!real || !is_host_folder(*real)) continue;
    bool on_a_drive = false;
    for (const std::string& root : drive_roots) on_a_drive = on_a_drive || inside(*real, root);
    if (on_a_drive) continue;
    remove_stale_folders(*real);
    std::string name = join_host_path(*real, prefix + "XXXXXX");
    // mkdtemp writes the six characters over the X's in place, so name then holds the path of the
    // new folder.
    if (mkdtemp(name.data()) == nullptr) {
      fail("create", name);
      continue;
    }
    folder->path_ = std::move(name);
    return folder;
  }
  fail_because("create", "", "no temporary folder outside the drives");
  return nullptr;
}

PosixPrivateFolder::~PosixPrivateFolder() {
  if (path_.empty()) return;
  for (const std::string& name : list_host_folder(path_)) {
    unlink(join_host_path(path_, name).c_str());
  }
  rmdir(path_.c_str());
}

// The starting directory is kept as an open descriptor, which leads back even if its path changes
// while the program runs. If the folder cannot be entered, the program is not started.
ChildOutcome PosixPrivateFolder::run_silenced(std::string_view program,
                                              const std::vector<ChildArgument>& argv) {
  int own = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0 || chdir(path_.c_str()) != 0) {
    fail("enter", path_);
    if (own >= 0) ::close(own);
    return ChildOutcome{};
  }
  ChildOutcome outcome = HostPrivateFolder::run_silenced(program, argv);
  if (fchdir(own) != 0) fail("enter", ".");
  ::close(own);
  return outcome;
}

// The listings are made afresh for each call, so files a program has just written are found. The
// DOS name leads to the host's spelling: "HPSOFT.LST" can open "hpsoft.lst".
std::unique_ptr<Stream> PosixPrivateFolder::open_file(std::string_view name) {
  HostListings listings;
  std::string dos_name = dos_upper(name);
  std::optional<std::string> spelling = listings.find(path_, dos_name);
  if (!spelling) return nullptr;
  HostEntry entry{path_, dos_name, *spelling, listings.kind(path_, *spelling)};
  return open_host_file(entry, OpenMode::kRead, FileMode::kBinary, listings);
}

std::optional<std::string> PosixPrivateFolder::put_copy(std::string_view bytes) {
  std::string name = ".prtupg-copy-" + std::to_string(++copies_);
  std::string path = join_host_path(path_, name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    fail("create", path);
    return std::nullopt;
  }
  bool written = write_all(fd, bytes.data(), bytes.size());
  // The close comes first in the test so that the descriptor is closed even after a failed write,
  // and an error it reports counts as a failed write.
  if (::close(fd) != 0 || !written) {
    fail("write", path);
    unlink(path.c_str());
    return std::nullopt;
  }
  // The result is relative, so it names the copy just while this folder is the working directory,
  // as it is during run_silenced.
  return "./" + name;
}

std::optional<std::string> PosixPrivateFolder::put_file(std::string_view name, Stream& source) {
  if (!is_valid_dos_name(name)) {
    fail_because("create", path_, std::string(name) + ": not a valid 8.3 name");
    return std::nullopt;
  }
  std::string path = join_host_path(path_, name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    fail("create", path);
    return std::nullopt;
  }
  std::string chunk;
  std::string pending;
  bool written = true;
  // Short lines are gathered to save writes: 60 KiB pending and a 10 KiB line go out together as
  // 70 KiB.
  while (written && source.read_line(&chunk, 64 * 1024)) {
    pending += chunk;
    if (pending.size() >= 64 * 1024) {
      written = write_all(fd, pending.data(), pending.size());
      pending.clear();
    }
  }
  // The loop also ends when reading fails, so read_failed has to be asked before the rest is
  // written; a cut-off file must not pass for a whole one.
  written = written && !source.read_failed() && write_all(fd, pending.data(), pending.size());
  if (::close(fd) != 0 || !written) {
    // A failed read is not recorded as a write error on this path.
    if (!source.read_failed()) fail("write", path);
    unlink(path.c_str());
    return std::nullopt;
  }
  return path;
}

}  // namespace prtupg
