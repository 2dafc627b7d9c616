// The diskette catalogue PRTUPG.001: which support file is packed in which
// archive on which distribution diskette, with its date-and-time stamp.
#ifndef PRTUPG_DISKETTES_CATALOGUE_H_
#define PRTUPG_DISKETTES_CATALOGUE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/memory_guard.h"
#include "base/status_codes.h"
#include "platform/platform.h"

namespace prtupg {

inline constexpr size_t kArchiveNameMax = 31;
inline constexpr size_t kLabelMax = 3;
inline constexpr size_t kCatalogueFileNameMax = 13;

// The blocks the entries are charged, as they measure on the target machine
// (16-bit words, near references).
inline constexpr size_t kDisketteEntryBlock = 38;
inline constexpr size_t kFileEntryBlock = 20;

// Destroys the rest of a list node by node, so that a long list never
// recurses through its nodes' destructors.
template <class Entry>
void release_list_tail(std::unique_ptr<Entry>& next) {
  std::unique_ptr<Entry> node = std::move(next);
  while (node) node = std::move(node->next);
}

// One diskette group of the catalogue.
struct DisketteEntry {
  ~DisketteEntry() { release_list_tail(next); }

  Block block;
  std::string archive;  // the archive's file name on the diskette
  std::string label;    // the label shown in the insert prompt
  std::unique_ptr<DisketteEntry> next;
};

// One file line of the catalogue.
struct FileEntry {
  ~FileEntry() { release_list_tail(next); }

  Block block;
  std::string name;                         // e.g. PRINTER.MFG, as callers spell it
  uint16_t stamp = 0;                       // stamp of the file's current version
  const DisketteEntry* diskette = nullptr;  // the diskette whose archive holds it
  std::unique_ptr<FileEntry> next;
};

// The catalogue as read: its diskettes and its files, in catalogue order.
struct Catalogue {
  std::unique_ptr<DisketteEntry> diskette_list;
  std::unique_ptr<FileEntry> file_list;
};

// Where the catalogue lies: beside the program file, or, when the system
// cannot tell where that is, in the current directory of the diskette
// drive (the first letter of diskette_root).
std::string catalogue_path(Platform& platform, std::string_view diskette_root);

// Reads the catalogue file from its start into the catalogue, replacing
// what it held. Returns 0 at the end line, -112 when the file ended first.
[[nodiscard]] StatusCode load_catalogue(MemoryBudget& memory, Stream& catalogue_file,
                                        Catalogue& catalogue);

// The first entry of the list whose name is the key, byte for byte (case
// counts), or null when the catalogue does not list the file.
const FileEntry* find_file_entry(const FileEntry* list, std::string_view key);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_CATALOGUE_H_
