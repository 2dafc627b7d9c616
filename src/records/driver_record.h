// The in-memory forms of a printer driver: the DriverRecord with its font
// groups and symbol sets, and the FontEntry shared with the font files.
// Records are joined by singly linked lists; each owns its texts.
#ifndef PRTUPG_RECORDS_DRIVER_RECORD_H_
#define PRTUPG_RECORDS_DRIVER_RECORD_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/memory_guard.h"
#include "records/keyword_tables.h"

namespace prtupg {

// The blocks the records are charged, as they measure on the target
// machine (16-bit words, near references).
inline constexpr size_t kDriverRecordBlock = 50;
inline constexpr size_t kFontEntryBlock = 50;
inline constexpr size_t kFontGroupBlock = 6;
inline constexpr size_t kSymbolSetEntryBlock = 10;

// One font section, of a driver or of a font file.
struct FontEntry {
  Block block;
  std::unique_ptr<FontEntry> next;   // next font of the group or of the font file
  int16_t ordinal = 0;               // position of the section in its file, from 1
  std::array<TextSlot, 9> strings;   // font_string_keywords
  std::array<int16_t, 13> values{};  // font_value_keywords
  bool matched = false;              // refreshed driver font, or the candidate used

  FontEntry() = default;
  FontEntry(const FontEntry&) = delete;
  FontEntry& operator=(const FontEntry&) = delete;
  ~FontEntry();  // releases the rest of the list without recursion

  // A run makes and drops some forty fonts a driver: the storage of a
  // dropped one serves the next, without a trip through the allocator.
  static void* operator new(size_t size);
  static void operator delete(void* storage, size_t size) noexcept;
};

// The fonts of one driver that share a TF text.
struct FontGroup {
  Block block;
  std::unique_ptr<FontGroup> next;
  TextSlot name;                     // the group's own copy of the TF text
  std::unique_ptr<FontEntry> fonts;  // first font of the group

  FontGroup() = default;
  FontGroup(const FontGroup&) = delete;
  FontGroup& operator=(const FontGroup&) = delete;
  ~FontGroup();
};

// One symbol-set section of a driver.
struct SymbolSetEntry {
  Block block;
  std::unique_ptr<SymbolSetEntry> next;
  std::array<TextSlot, 1> strings;  // TSN
  std::array<int16_t, 3> values{};  // TSI, TSA, TSC

  SymbolSetEntry() = default;
  SymbolSetEntry(const SymbolSetEntry&) = delete;
  SymbolSetEntry& operator=(const SymbolSetEntry&) = delete;
  ~SymbolSetEntry();
};

// One printer driver as read from its file and as written back.
struct DriverRecord {
  Block block;
  std::string file_name;            // the driver's 8.3 name, e.g. EPSON.DRV
  std::array<TextSlot, 7> strings;  // driver_string_keywords
  std::array<int16_t, 8> values{};  // driver_value_keywords
  std::unique_ptr<FontGroup> font_groups;
  std::unique_ptr<SymbolSetEntry> symbol_sets;
  bool holds_driver = false;  // a completely read driver is held
};

// New zero-filled records, each in a block from checked_alloc; null when no
// block came back.
std::unique_ptr<SymbolSetEntry> new_symbol_set_entry(MemoryBudget& memory);
std::unique_ptr<FontEntry> new_font_entry(MemoryBudget& memory);
std::unique_ptr<FontGroup> new_font_group(MemoryBudget& memory);

// Release whole lists with their texts; an empty list is left alone.
void release_font_list(MemoryBudget& memory, std::unique_ptr<FontEntry>& first);
void release_font_groups(MemoryBudget& memory, std::unique_ptr<FontGroup>& first);
void release_symbol_sets(MemoryBudget& memory, std::unique_ptr<SymbolSetEntry>& first);
// Releases everything the record holds and leaves it zero-filled (its own
// block stays with whoever allocated it).
void release_driver_record(MemoryBudget& memory, DriverRecord& record);

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_DRIVER_RECORD_H_
