// Where the host looks for a child program: the folders of the PATH value
// and the program's file in a folder, which the program search
// (program_search.h) goes through.
#ifndef PRTUPG_PLATFORM_HOST_CHILD_H_
#define PRTUPG_PLATFORM_HOST_CHILD_H_

#include <optional>
#include <string_view>
#include <vector>

#include "platform/host_path.h"

namespace prtupg {

// The absolute directories of a PATH value, in order (on Windows ";"
// between them, each perhaps in quotes); empty and relative entries are
// left out, so that the current directory is never among them.
std::vector<HostPath> path_folders(HostPathView path_value);

// The program's file in the folder: on POSIX the first executable regular
// file named program, program.COM or program.EXE; on Windows program.COM,
// else program.EXE, since a name without an extension is no Windows
// program. Nullopt for none, and for a program name that holds a path.
std::optional<HostPath> find_in_folder(const HostPath& folder, std::string_view program);

// True when the two paths lead to the same existing folder.
bool same_host_folder(const HostPath& a, const HostPath& b);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_CHILD_H_
