/*
 * Finds the font file that serves a driver font, and turns a font file into a linked list of
 * FontEntry. find_font_file picks one name list by whether SRCF is present, rewinds it if it is a
 * stream, and looks for an exactly equal section name, through the index when there is one and
 * section by section otherwise. load_font_file opens the named file, drops the old list and lets
 * read_font_file append one entry per section. Entries are charged to the run's memory budget, so
 * they go back through release_font_list.
 */
#include "convert/font_lists.h"

#include <array>

#include "base/error_log.h"
#include "base/run_context.h"
#include "convert/canonical_names.h"
#include "convert/conversion.h"
#include "convert/named_support_file.h"
#include "convert/support_indexes.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

// Cartridge names are canonicalised only when they read "Pl... after the
// opening quote.
bool looks_like_cartridge(std::string_view name) {
  return name.size() >= 3 && name[1] == 'P' && name[2] == 'l';
}

}  // namespace

Status find_font_file(Conversion& conversion, NameLists& lists, FontEntry& font,
                      std::string* font_file) {
  RunContext& context = conversion.context;
  TextSlot& source_name = font.strings[kSRCN];
  if (!source_name) {
    *font_file = conversion.default_font_name;
    return kFontNeedsNoList;
  }
  bool uses_slst = font.strings[kSRCF].has_value();
  Stream* list = uses_slst ? lists.slst.get() : lists.clst.get();
  const IndexedNameList* index = uses_slst ? lists.slst_index : lists.clst_index;
  // Checked before the name is canonicalised, so on this failure the font keeps its own text.
  if (list == nullptr && index == nullptr) return kNameListNotOpen;
  // A list that cannot be read from its start, or to its end, cannot be had.
  const StatusCode unreadable = uses_slst ? kSlstListUnavailable : kClstListUnavailable;
  if (list != nullptr && !list->rewind()) return Status::end_of_run(context.memory, unreadable);

  if (looks_like_cartridge(source_name->view())) {
    StatusCode canonical = canonicalise_slot(context.memory, source_name, kCartridgeTable);
    if (canonical != kOk) return canonical;
  }
  // Taken only now, since canonicalising may replace the text in the slot.
  std::string_view sought = source_name->view();
  auto found = static_cast<StatusCode>(uses_slst ? kFoundInSlst : kFoundInClst);

  if (index != nullptr) {
    // Charged as the search reads the list up to the section it stops at;
    // the texts of every section read go with it.
    std::span<const uint32_t> named = index->by_name.find(sought);
    // Of several sections under the same name, the first one listed counts.
    const IndexedNameList::Section* section =
        named.empty() ? nullptr : &index->sections[named.front()];
    charge_again(context.memory, index->reading, section ? section->found : index->not_found)
        .release();
    if (section) {
      const std::optional<std::string>& list_font_file = section->font_file;
      *font_file = list_font_file ? std::string(extract_quoted(*list_font_file)) : "";
      return found;
    }
  } else {
    int end_kind = kSectionEndedAtDash;
    // Only a dash leads on to another section: the section that a # closes is still compared, then
    // the search stops.
    while (end_kind == kSectionEndedAtDash) {
      std::array<TextSlot, 2> section;
      end_kind = read_keyword_section(context.memory, *list, font_list_string_keywords,
                                      font_list_value_keywords, section, {});
      // Comes before the comparison, so a section cut short by a read error cannot count as a
      // match.
      if (list->read_failed()) return Status::end_of_run(context.memory, unreadable);
      if (section[kNAM] && section[kNAM]->view() == sought) {
        *font_file = section[kListFF] ? std::string(extract_quoted(section[kListFF]->view())) : "";
        return found;
      }
    }
  }

  log_error(context, 0, "Font name failure on ");
  log_error(context, 0, sought);
  return kFontNameNotInList;
}

StatusCode read_font_file(MemoryBudget& memory, Stream& file, std::unique_ptr<FontEntry>& list) {
  LinePieces pieces(file, LinePieces::Reading::kAhead);
  // Points at the pointer that will own the next entry: first the caller's list, then the last
  // entry's next.
  std::unique_ptr<FontEntry>* tail = &list;
  int ordinal = 1;
  while (true) {
    std::unique_ptr<FontEntry> entry = new_font_entry(memory);
    if (!entry) return kNoMemoryForFont;
    int end_kind = read_keyword_section(memory, pieces, font_string_keywords, font_value_keywords,
                                        entry->strings, entry->values);
    entry->ordinal = static_cast<int16_t>(ordinal);
    if (file.read_failed()) {  // a font file read only in part is not had
      // Released on its own because it is not linked into the list yet.
      release_font_list(memory, entry);
      release_font_list(memory, list);
      return kFontFileUnavailable;
    }
    // Negative section ends are failure codes; the unlinked entry goes, the linked ones stay.
    if (end_kind < 0) {
      release_font_list(memory, entry);
      return static_cast<StatusCode>(end_kind);
    }
    entry->matched = false;
    *tail = std::move(entry);
    tail = &(*tail)->next;
    ++ordinal;
    // A dash and a # both lead to the next section here, unlike in a name list.
    if (end_kind == kSectionEndedAtEnd) return kOk;
  }
}

Status load_font_file(Diskettes& diskettes, std::unique_ptr<FontEntry>& list,
                      std::string_view base_name) {
  MemoryBudget& memory = diskettes.context.memory;
  SupportFile opened = open_named_support_file(diskettes, base_name, ".FFF");
  if (opened.status.ends_run()) return opened.status;
  std::unique_ptr<Stream>& file = opened.file;
  if (!file) return kFontFileUnavailable;
  // Released only after the open succeeded, so a file that cannot be had leaves the caller's list
  // whole.
  release_font_list(memory, list);
  StatusCode read = read_font_file(memory, *file, list);
  if (read == kOk) file->close_after_reading();
  return read;
}

}  // namespace prtupg
