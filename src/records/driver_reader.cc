// Reading a driver file into a DriverRecord.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/run_context.h"
#include "platform/memory_stream.h"
#include "records/driver_file.h"
#include "records/keyword_records.h"

namespace prtupg {

namespace {

// Gathers the fonts of a driver into groups by TF text, in the order in
// which each text first occurs. A font without a TF text, or with an empty
// one, joins the group of the empty name.
class FontGrouper {
 public:
  explicit FontGrouper(std::unique_ptr<FontGroup>& groups) : tail_(&groups) {}

  // Appends the font at the end of its group, making the group when the
  // text is new. False when no block came back for a new group.
  bool add(MemoryBudget& memory, std::unique_ptr<FontEntry> font) {
    const TextSlot& tf = font->strings[kTF];
    std::string_view name = tf ? tf->view() : std::string_view();
    FontEntry* added = font.get();
    auto found = groups_.find(name);
    if (found != groups_.end()) {
      found->second.last->next = std::move(font);
      found->second.last = added;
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
    groups_.emplace(name, Open{appended, added});
    return true;
  }

 private:
  struct Open {
    FontGroup* group;
    FontEntry* last;  // where the group's next font is appended
  };
  std::unordered_map<std::string_view, Open> groups_;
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

StatusCode read_main_section(MemoryBudget& memory, Stream& file, DriverRecord& record) {
  int result = read_keyword_section(memory, file, driver_string_keywords, driver_value_keywords,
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
StatusCode read_symbol_sets(MemoryBudget& memory, Stream& file, DriverRecord& record) {
  std::unique_ptr<SymbolSetEntry>* tail = &record.symbol_sets;
  while (*tail) tail = &(*tail)->next;
  int result = kSectionEndedAtDash;
  while (result == kSectionEndedAtDash) {
    std::unique_ptr<SymbolSetEntry> entry = new_symbol_set_entry(memory);
    if (!entry) return kNoMemoryForSymbolSet;
    SymbolSetEntry& set = *entry;
    *tail = std::move(entry);
    tail = &set.next;
    result = read_keyword_section(memory, file, symbol_set_string_keywords,
                                  symbol_set_value_keywords, set.strings, set.values);
    if (result == kSectionNoKeyword) return kSymbolSetNoKeyword;
  }
  return kOk;
}

// Font sections follow each other until one ends at END or the file's end.
StatusCode read_fonts(MemoryBudget& memory, Stream& file, DriverRecord& record,
                      size_t* font_count) {
  FontGrouper grouper(record.font_groups);
  int result = kSectionEndedAtDash;
  while (result != kSectionEndedAtEnd) {
    std::unique_ptr<FontEntry> font = new_font_entry(memory);
    if (!font) return kNoMemoryForFont;
    result = read_keyword_section(memory, file, font_string_keywords, font_value_keywords,
                                  font->strings, font->values);
    if (result == kSectionNoKeyword) return kSectionNoKeyword;
    ++*font_count;
    font->ordinal = static_cast<int16_t>(*font_count);
    if (!grouper.add(memory, std::move(font))) return kNoMemoryForFontGroup;
  }
  return kOk;
}

StatusCode read_sections(MemoryBudget& memory, Stream& file, DriverRecord& record) {
  StatusCode status = read_main_section(memory, file, record);
  if (status != kOk) return status;
  status = read_symbol_sets(memory, file, record);
  if (status != kOk) return status;
  size_t font_count = 0;
  status = read_fonts(memory, file, record, &font_count);
  if (status != kOk) return status;
  renumber_symbol_sets(record, font_count);
  return kOk;
}

// Reads the driver from the open file (null when it could not be opened)
// and closes it.
StatusCode read_driver_stream(RunContext& context, DriverRecord& record, Stream* file) {
  if (!file) return kDriverCannotOpen;
  StatusCode status = read_sections(context.memory, *file, record);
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
  MemoryStream file(copy.text);
  return read_driver_stream(context, record, &file);
}

}  // namespace prtupg
