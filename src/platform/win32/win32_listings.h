// What the Windows platform knows of the entries of host folders. A folder
// is listed once a name in it is looked up, and from then on the listing
// answers whether a DOS name has an entry, and its attributes, without a
// system call: on a host that matches names without regard to case by
// reading the folder (Wine on a POSIX file system), each look-up of a
// missing name otherwise reads the whole folder. The program's own changes
// (creations, moves, removals, attributes) are recorded in the listings;
// after a child process ran, which may have changed any folder, every
// listing is dropped and taken afresh, and so after every wait for a key,
// while which the user may change them (insert a diskette). A run holds its
// driver directory locked, so no second run changes it meanwhile. A folder
// that cannot be listed is asked name by name.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_LISTINGS_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_LISTINGS_H_

#include <windows.h>

#include <string>
#include <unordered_map>

namespace prtupg {

class Win32Listings {
 public:
  // The attributes of the entry that the DOS name (in capitals) stands for
  // in the folder; INVALID_FILE_ATTRIBUTES when it has none.
  DWORD attributes(const std::wstring& folder, const std::string& dos_name);
  // Records an entry the program created, moved into place or changed; its
  // attributes are taken from the system.
  void changed(const std::wstring& folder, const std::string& dos_name);
  // Records an entry the program removed or moved away.
  void removed(const std::wstring& folder, const std::string& dos_name);
  // Drops every listing, after something outside the program may have
  // changed the folders.
  void forget() { folders_.clear(); }

 private:
  // The attributes of the entries by DOS name, in capitals; entries whose
  // names are no code page 437 text are left out.
  struct Listing {
    bool readable = false;
    std::unordered_map<std::string, DWORD> entries;
  };
  Listing& listing(const std::wstring& folder);
  // The folder's listing when it has been taken and could be read.
  Listing* readable_listing(const std::wstring& folder);
  std::unordered_map<std::wstring, Listing> folders_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_LISTINGS_H_
