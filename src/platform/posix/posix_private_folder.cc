/*
 * Keeps a temporary folder outside the drives, in which a child process can leave files for the
 * program to read back. create picks the place, put_copy adds input files, run_silenced runs the
 * child inside the folder through the given runner, and the destructor deletes what is left.
 */
#include "platform/posix/posix_private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_search.h"

namespace prtupg {

namespace {

bool inside(const std::string& path, const std::string& folder) {
  // The slash keeps neighbours apart: "/home/c2" is not inside "/home/c".
  return !folder.empty() && (path == folder || path.starts_with(folder + "/"));
}

}  // namespace

std::unique_ptr<PosixPrivateFolder> PosixPrivateFolder::create(
    const std::vector<std::string>& candidates, const std::vector<std::string>& drive_roots,
    Runner runner) {
  for (const std::string& candidate : candidates) {
    std::optional<std::string> real = real_host_path(candidate);
    if (!real || !is_host_folder(*real)) continue;
    bool on_a_drive = false;
    for (const std::string& root : drive_roots) on_a_drive = on_a_drive || inside(*real, root);
    if (on_a_drive) continue;
    std::string name = join_host_path(*real, "prtupg-view.XXXXXX");
    // mkdtemp replaces the X letters in place, so name then holds the real path. A failure is
    // recorded and the next candidate tried.
    if (mkdtemp(name.data()) == nullptr) {
      fail("create", name);
      continue;
    }
    return std::unique_ptr<PosixPrivateFolder>(new PosixPrivateFolder(name, std::move(runner)));
  }
  fail_because("create", "", "no temporary folder outside the drives");
  return nullptr;
}

PosixPrivateFolder::~PosixPrivateFolder() {
  for (const std::string& name : list_host_folder(path_)) {
    unlink(join_host_path(path_, name).c_str());
  }
  rmdir(path_.c_str());
}

ChildOutcome PosixPrivateFolder::run_silenced(std::string_view program,
                                              const std::vector<ChildArgument>& argv) {
  // A descriptor of the present folder leads back to it even if it is renamed meanwhile. The
  // change of folder applies to the whole process, so relative paths used during the run resolve
  // in the private folder.
  int own = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0 || chdir(path_.c_str()) != 0) {
    fail("enter", path_);
    if (own >= 0) ::close(own);
    return ChildOutcome{};
  }
  ChildOutcome outcome = runner_(program, argv);
  if (fchdir(own) != 0) fail("enter", ".");
  ::close(own);
  return outcome;
}

std::vector<std::string> PosixPrivateFolder::find_files() { return find_host_files(path_, "*.*"); }

std::unique_ptr<Stream> PosixPrivateFolder::open_file(std::string_view name) {
  std::string dos_name = dos_upper(name);
  // The name is matched in capitals, but the file is opened under its spelling on the host.
  std::optional<std::string> spelling = find_host_name(path_, dos_name);
  if (!spelling) return nullptr;
  HostEntry entry{path_, dos_name, *spelling, true};
  return open_host_file(entry, OpenMode::kRead, FileMode::kBinary);
}

std::optional<std::string> PosixPrivateFolder::put_copy(std::string_view bytes) {
  std::string name = ".prtupg-copy-" + std::to_string(++copies_);
  std::string path = join_host_path(path_, name);
  // O_EXCL refuses a name that already exists, so no file is overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    fail("create", path);
    return std::nullopt;
  }
  bool written = write_all(fd, bytes.data(), bytes.size());
  // close stands first so that it runs even after a failed write; the other order would skip it
  // and leak the descriptor.
  if (::close(fd) != 0 || !written) {
    fail("write", path);
    unlink(path.c_str());
    return std::nullopt;
  }
  // The relative path holds only inside this folder, where run_silenced puts the child.
  return "./" + name;
}

}  // namespace prtupg
