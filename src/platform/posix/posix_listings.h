// What the platform knows of the entries of host folders. A folder is
// listed once it is searched (a directory search, the removal of stale
// temporary files) or a name is missing from it in capitals (its other
// spellings are then looked for), and from then on the listing answers
// every existence, case and kind question without a system call; in a
// folder not listed, a name is looked up on the disk in capitals. The
// program's own changes (creations, renames, removals) are recorded in the
// listings; after a child process ran, which may have changed any folder,
// every listing is dropped and taken afresh, and so after every wait for a
// key, while which the user may change them (insert a diskette). A run
// holds its driver directory locked, so no second run changes it meanwhile.
//
// A folder that cannot be listed (entered, but not readable) has no entries
// to search; a name in it is looked up in capitals only.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_LISTINGS_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_LISTINGS_H_

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host_kind.h"

namespace prtupg {

class HostListings {
 public:
  // The spellings in the folder that equal the DOS name (in capitals)
  // ignoring ASCII case, in ascending byte order.
  std::vector<std::string> spellings(const std::string& folder, std::string_view dos_name);
  // The entry the DOS name stands for: the first of its spellings.
  std::optional<std::string> find(const std::string& folder, std::string_view dos_name);
  // The kind of the entry of exactly that spelling; kNone when there is none.
  HostKind kind(const std::string& folder, std::string_view name);
  // Calls visit(name, kind) for every entry of the folder, ordered by the
  // name in capitals and then by spelling; none when it cannot be read.
  template <class Visit>
  void for_each(const std::string& folder, Visit visit) {
    for (const auto& [name, kind] : listing(folder).entries) visit(name, kind);
  }

  // Records an entry the program created (or whose kind it changed).
  void added(const std::string& folder, const std::string& name, HostKind kind);
  // Records an entry the program removed or renamed away.
  void removed(const std::string& folder, const std::string& name);
  // Drops every listing, after something outside the program may have
  // changed the folders.
  void forget() {
    folders_.clear();
    last_folder_ = nullptr;
    opened_.clear();
  }

  // The permission bits and owner of a regular file as the program found
  // them when it opened the file (by its host path), kept until the
  // program changes that entry or the listings are dropped: a replacement
  // takes them from here rather than asking the system again.
  struct FileStatus {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
  };
  void opened(const std::string& path, const FileStatus& status);
  std::optional<FileStatus> status_of(const std::string& path) const;

 private:
  // Orders names by their capitals, then by their bytes; a bare view
  // compares with the capitals alone, so that equal_range gives the
  // spellings of one DOS name.
  struct ByCapitals {
    using is_transparent = void;
    struct Capitals {
      std::string_view name;
    };
    bool operator()(const std::string& a, const std::string& b) const;
    bool operator()(const std::string& a, Capitals b) const;
    bool operator()(Capitals a, const std::string& b) const;
  };
  using Entries = std::map<std::string, HostKind, ByCapitals>;
  struct Listing {
    bool readable = false;
    Entries entries;
    // The first spelling of each name in capitals, so that a lookup of a
    // name hashes it once rather than comparing it along the map's path.
    std::unordered_map<std::string, Entries::iterator> first_spelling;
    // Makes the index of the name (of any spelling) agree with the entries.
    void index(std::string_view name);
  };

  Listing& listing(const std::string& folder);
  static Listing read_listing(const std::string& folder);
  // The folder's listing when it has been taken and could be read.
  Listing* readable_listing(const std::string& folder);

  // Forgets the status of the entry of exactly that spelling.
  void changed(const std::string& folder, const std::string& name);

  std::unordered_map<std::string, Listing> folders_;
  // The folder looked up last, and its listing: most lookups ask of one.
  const std::string* last_folder_ = nullptr;
  Listing* last_listing_ = nullptr;
  std::unordered_map<std::string, FileStatus> opened_;  // by host path
  std::string changed_path_;  // the path of the latest change, its storage reused
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_LISTINGS_H_
