// Reading a driver file into a DriverRecord.
#include <functional>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "records/driver_file.h"
#include "records/keyword_records.h"
#include "records/text_hash.h"

namespace prtupg {

namespace {

// Gathers the fonts of a driver into groups by TF text, in the order in
// which each text first occurs. A font without a TF text, or with an empty
// one, joins the group of the empty name. The groups open so far are found
// by their text through a flat table of their hashes.
class FontGrouper {
 public:
  explicit FontGrouper(std::unique_ptr<FontGroup>& groups) : tail_(&groups) {}

  // Appends the font at the end of its group, making the group when the
  // text is new. False when no block came back for a new group.
  bool add(MemoryBudget& memory, std::unique_ptr<FontEntry> font) {
    const TextSlot& tf = font->strings[kTF];
    std::string_view name = tf ? tf->view() : std::string_view();
    size_t hash = text_hash(name);
    if (2 * (open_count_ + 1) > open_.size()) grow();
    size_t at = position(name, hash);
    Open& open = open_[at];
    FontEntry* added = font.get();
    if (open.group != nullptr) {
      open.last->next = std::move(font);
      open.last = added;
      return true;
    }
    std::unique_ptr<FontGroup> group = new_font_group(memory);
    if (!group) return false;
    group->name = make_text(memory, name);
    group->fonts = std::move(font);
    FontGroup* appended = group.get();
    *tail_ = std::move(group);
    tail_ = &appended->next;
    // The key views the TF text of the group's first font, which lives as
    // long as the group.
    open = Open{hash, name, appended, added};
    ++open_count_;
    return true;
  }

 private:
  struct Open {
    size_t hash = 0;
    std::string_view name;
    FontGroup* group = nullptr;  // null: a free place
    FontEntry* last = nullptr;   // where the group's next font is appended
  };

  // The place of the group of the name, or the free place where it goes.
  size_t position(std::string_view name, size_t hash) const {
    size_t mask = open_.size() - 1;
    size_t at = hash & mask;
    while (open_[at].group != nullptr && (open_[at].hash != hash || open_[at].name != name)) {
      at = (at + 1) & mask;
    }
    return at;
  }

  void grow() {
    std::vector<Open> old = std::move(open_);
    open_.assign(old.empty() ? 16 : 2 * old.size(), Open());
    for (const Open& open : old) {
      if (open.group != nullptr) open_[position(open.name, open.hash)] = open;
    }
  }

  std::vector<Open> open_;  // a power of two of places, at most half in use
  size_t open_count_ = 0;
  std::unique_ptr<FontGroup>* tail_;
};

// Rewrites each TSI that names a font's ordinal to that font's position in
// grouped order (the order in which the writer puts the fonts).
void renumber_symbol_sets(DriverRecord& record, size_t font_count) {
  // Ordinals are 16-bit: index them by their unsigned value; the first
  // font in grouped order wins when ordinals repeat.
  std::vector<int32_t> position(std::min<size_t>(font_count + 1, 65536), -1);
  int32_t counter = 0;
  for (const FontGroup* group = record.font_groups.get(); group; group = group->next.get()) {
    for (const FontEntry* font = group->fonts.get(); font; font = font->next.get()) {
      ++counter;
      auto index = static_cast<uint16_t>(font->ordinal);
      if (index < position.size() && position[index] < 0) position[index] = counter;
    }
  }
  for (SymbolSetEntry* set = record.symbol_sets.get(); set; set = set->next.get()) {
    auto index = static_cast<uint16_t>(set->values[kTSI]);
    if (index < position.size() && position[index] >= 0) {
      set->values[kTSI] = static_cast<int16_t>(position[index]);
    }
  }
}

StatusCode read_main_section(MemoryBudget& memory, LinePieces& pieces, DriverRecord& record) {
  int result = read_keyword_section(memory, pieces, driver_string_keywords, driver_value_keywords,
                                    record.strings, record.values);
  if (record.values[kWHERE] == 2) record.values[kWHERE] = 3;
  if (result == kSectionEndedAtEnd) return kDriverMainSectionOnly;
  if (result == kSectionNoKeyword) return kDriverMainNoKeyword;
  if (record.values[kRESFNT] == 0) record.values[kRESFNT] = 1;
  if (record.values[kFONTID] == 0) {
    record.values[kFONTID] = 27000;
    record.values[kLOAD] = 1;
  }
  if (!record.strings[kTBL]) return kDriverNoTable;
  return kOk;
}

// Symbol-set sections follow each other while they end at a "-" marker.
StatusCode read_symbol_sets(MemoryBudget& memory, LinePieces& pieces, DriverRecord& record) {
  std::unique_ptr<SymbolSetEntry>* tail = &record.symbol_sets;
  while (*tail) tail = &(*tail)->next;
  int result = kSectionEndedAtDash;
  while (result == kSectionEndedAtDash) {
    std::unique_ptr<SymbolSetEntry> entry = new_symbol_set_entry(memory);
    if (!entry) return kNoMemoryForSymbolSet;
    SymbolSetEntry& set = *entry;
    *tail = std::move(entry);
    tail = &set.next;
    result = read_keyword_section(memory, pieces, symbol_set_string_keywords,
                                  symbol_set_value_keywords, set.strings, set.values);
    if (result == kSectionNoKeyword) return kSymbolSetNoKeyword;
  }
  return kOk;
}

// Font sections follow each other until one ends at END or the file's end.
StatusCode read_fonts(MemoryBudget& memory, LinePieces& pieces, DriverRecord& record,
                      size_t* font_count) {
  FontGrouper grouper(record.font_groups);
  int result = kSectionEndedAtDash;
  while (result != kSectionEndedAtEnd) {
    std::unique_ptr<FontEntry> font = new_font_entry(memory);
    if (!font) return kNoMemoryForFont;
    result = read_keyword_section(memory, pieces, font_string_keywords, font_value_keywords,
                                  font->strings, font->values);
    if (result == kSectionNoKeyword) return kSectionNoKeyword;
    ++*font_count;
    font->ordinal = static_cast<int16_t>(*font_count);
    if (!grouper.add(memory, std::move(font))) return kNoMemoryForFontGroup;
  }
  return kOk;
}

StatusCode read_sections(MemoryBudget& memory, LinePieces& pieces, DriverRecord& record) {
  StatusCode status = read_main_section(memory, pieces, record);
  if (status != kOk) return status;
  status = read_symbol_sets(memory, pieces, record);
  if (status != kOk) return status;
  size_t font_count = 0;
  status = read_fonts(memory, pieces, record, &font_count);
  if (status != kOk) return status;
  renumber_symbol_sets(record, font_count);
  return kOk;
}

// Reads the driver from the open file (null when it could not be opened)
// and closes it. The file is read ahead: nothing reads it after the driver.
StatusCode read_driver_stream(RunContext& context, DriverRecord& record, Stream* file) {
  if (!file) return kDriverCannotOpen;
  LinePieces pieces(*file, LinePieces::Reading::kAhead);
  StatusCode status = read_sections(context.memory, pieces, record);
  // A driver read only in part is not taken for what it says.
  if (file->read_failed()) status = kDriverCannotOpen;
  file->close_after_reading();
  if (status == kOk) record.holds_driver = true;
  return status;
}

}  // namespace

StatusCode read_driver(RunContext& context, DriverRecord& record, std::string_view file_name) {
  std::unique_ptr<Stream> file =
      context.platform.open_file(file_name, OpenMode::kRead, FileMode::kBinary);
  return read_driver_stream(context, record, file.get());
}

StatusCode read_driver(RunContext& context, DriverRecord& record, const FirstPassCopy& copy) {
  LinePieces pieces(copy.text);
  StatusCode status = read_sections(context.memory, pieces, record);
  if (status == kOk) record.holds_driver = true;
  return status;
}

}  // namespace prtupg
