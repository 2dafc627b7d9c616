// Reading the catalogue PRTUPG.001.
//
// Where the catalogue holds what it never should, the reader decides so:
// - A word longer than its field (archive 31, label 3, file name 13
//   characters) keeps as many of its first characters as the field holds.
// - A group line without its words still takes its place in the group; the
//   fields it leaves unset stay empty, and a file line without a
//   hexadecimal number after its name gets stamp 0.
// - Lines ahead of the first group marker belong to no group and are
//   ignored, so every file entry has a diskette to be fetched from.
#include "diskettes/catalogue.h"

#include <string>
#include <string_view>

#include "diskettes/catalogue_line.h"

namespace prtupg {

namespace {

// The longest line read at once, line end included; the rest of a longer
// line is read as a further line.
constexpr size_t kCatalogueLineMax = 254;

// An entry charged its block. The allocator giving no block at all is a
// shortage of memory like the one checked_alloc itself reports.
template <class Entry>
std::unique_ptr<Entry> new_entry(MemoryBudget& memory, size_t block_size) {
  Block block = checked_alloc(memory, block_size);
  if (!block) memory.end_of_run().raise(kMemoryShort);
  auto entry = std::make_unique<Entry>();
  entry->block = std::move(block);
  return entry;
}

// The state of one pass over the catalogue.
class CatalogueReader {
 public:
  CatalogueReader(MemoryBudget& memory, Catalogue& catalogue)
      : memory_(memory),
        diskette_tail_(&catalogue.diskette_list),
        file_tail_(&catalogue.file_list) {}

  // Acts on one group line: its place in the group decides its meaning.
  void add_group_line(std::string_view text) {
    if (!in_group_) return;
    ++group_line_;
    std::string_view rest = text;
    std::string_view word = take_word(&rest);
    if (group_line_ == 2) {
      auto diskette = new_entry<DisketteEntry>(memory_, kDisketteEntryBlock);
      diskette->archive = fit_to_field(word, kArchiveNameMax);
      current_diskette_ = diskette.get();
      *diskette_tail_ = std::move(diskette);
      diskette_tail_ = &(*diskette_tail_)->next;
    } else if (group_line_ == 3) {
      current_diskette_->label = fit_to_field(word, kLabelMax);
    } else {
      auto file = new_entry<FileEntry>(memory_, kFileEntryBlock);
      file->name = fit_to_field(word, kCatalogueFileNameMax);
      file->stamp = take_stamp(rest);
      file->diskette = current_diskette_;
      *file_tail_ = std::move(file);
      file_tail_ = &(*file_tail_)->next;
    }
  }

  void open_group() {
    in_group_ = true;
    group_line_ = 1;
  }

 private:
  MemoryBudget& memory_;
  std::unique_ptr<DisketteEntry>* diskette_tail_;
  std::unique_ptr<FileEntry>* file_tail_;
  DisketteEntry* current_diskette_ = nullptr;  // changes only on an archive line
  bool in_group_ = false;                      // a group marker has been read
  int group_line_ = 0;                         // the marker is line 1
};

}  // namespace

StatusCode load_catalogue(MemoryBudget& memory, Stream& catalogue_file, Catalogue& catalogue) {
  catalogue.diskette_list.reset();
  catalogue.file_list.reset();
  CatalogueReader reader(memory, catalogue);
  std::string line;
  while (catalogue_file.read_line(&line, kCatalogueLineMax)) {
    std::string_view text = catalogue_line_text(line);
    switch (classify_catalogue_line(text)) {
      case CatalogueLineKind::kBlank:
        break;
      case CatalogueLineKind::kEnd:
        return kOk;
      case CatalogueLineKind::kGroupMarker:
        reader.open_group();
        break;
      case CatalogueLineKind::kGroupLine:
        reader.add_group_line(text);
        break;
    }
  }
  return kCatalogueNoEndLine;
}

std::string catalogue_path(Platform& platform, std::string_view diskette_root) {
  std::optional<std::string> own_path = platform.program_path();
  if (platform.dos_major_version() > 2 && own_path && own_path->size() >= 2 &&
      (*own_path)[1] == ':') {
    size_t last_separator = own_path->find_last_of('\\');
    if (last_separator != std::string::npos) {
      return own_path->substr(0, last_separator + 1) + "PRTUPG.001";
    }
  }
  return std::string(diskette_root.substr(0, 2)) + "PRTUPG.001";
}

const FileEntry* find_file_entry(const FileEntry* list, std::string_view key) {
  for (const FileEntry* entry = list; entry != nullptr; entry = entry->next.get()) {
    if (entry->name == key) return entry;
  }
  return nullptr;
}

}  // namespace prtupg
