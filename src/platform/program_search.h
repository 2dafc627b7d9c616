// The search for a child program (the extractor), the same on every
// system: the folder that holds the program itself first, so that a
// package works as it is unpacked, then the directories of PATH, in order.
// A folder that is the current directory or the driver directory is never
// searched, wherever it comes from: the driver directory receives what the
// archives hold, and a program an archive put there must never run. The
// systems give the folders, look in one, and tell whether two are the same.
#ifndef PRTUPG_PLATFORM_PROGRAM_SEARCH_H_
#define PRTUPG_PLATFORM_PROGRAM_SEARCH_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

template <typename Path>
struct ProgramSearch {
  std::optional<Path> own_folder;  // the folder of the program's own file, when known
  std::vector<Path> path_folders;  // the absolute directories of PATH, in order
  std::vector<Path> never;         // the current directory and the driver directory
};

// Why the program was found nowhere: "not found beside the program (in
// /opt/prtupg) or in PATH", or, when its own folder was not searched, why.
std::string program_not_found(const std::optional<std::string>& own_folder, bool own_searched);

// The program's file in the first folder that holds one (find_in(folder)
// gives it), nullopt when none does, *reason then telling where it was
// looked for. same(a, b) tells whether two folders are one; shown(folder)
// is a folder as the reports name it.
template <typename Path, typename FindIn, typename Same, typename Shown>
std::optional<Path> find_program(const ProgramSearch<Path>& search, FindIn find_in, Same same,
                                 Shown shown, std::string* reason) {
  auto allowed = [&](const Path& folder) {
    for (const Path& excluded : search.never) {
      if (same(folder, excluded)) return false;
    }
    return true;
  };
  bool own_searched = search.own_folder && allowed(*search.own_folder);
  if (own_searched) {
    if (std::optional<Path> file = find_in(*search.own_folder)) return file;
  }
  for (const Path& folder : search.path_folders) {
    if (!allowed(folder)) continue;
    if (std::optional<Path> file = find_in(folder)) return file;
  }
  *reason = program_not_found(
      search.own_folder ? std::optional<std::string>(shown(*search.own_folder)) : std::nullopt,
      own_searched);
  return std::nullopt;
}

// True when the failure a platform recorded for a child is that the
// program was found nowhere (see program_not_found).
bool is_program_not_found(std::string_view reason);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_PROGRAM_SEARCH_H_
