// Creating and releasing the records of a driver.
#include "records/driver_record.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PRTUPG_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define PRTUPG_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define PRTUPG_POISON(at, size) ((void)(at), (void)(size))
#define PRTUPG_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace prtupg {

namespace {

// The storage of dropped fonts, kept per thread for the next fonts made.
// The head is a plain pointer, valid as long as the thread runs; the
// keeper gives the storage back when the thread ends, after which a
// dropped font's storage goes straight back to the allocator.
struct FreeFont {
  FreeFont* next;
};
thread_local FreeFont* free_fonts = nullptr;
thread_local bool fonts_kept = true;

struct FreeFontKeeper {
  ~FreeFontKeeper() {
    fonts_kept = false;
    while (free_fonts != nullptr) {
      FreeFont* next = free_fonts->next;
      ::operator delete(free_fonts);
      free_fonts = next;
    }
  }
};

void keep_free_fonts() { thread_local FreeFontKeeper keeper; }

// Destroys the rest of a list one node at a time, so that a long list does
// not nest one destructor call per node.
template <class Node>
void unlink_rest(std::unique_ptr<Node>& next) {
  std::unique_ptr<Node> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

template <class Node>
std::unique_ptr<Node> new_record(MemoryBudget& memory, size_t size) {
  Block block = checked_alloc(memory, size);
  if (!block) return nullptr;
  auto record = std::make_unique<Node>();
  record->block = std::move(block);
  return record;
}

void free_block(MemoryBudget& memory, Block& block) {
  if (block) checked_free(memory, block);
}

}  // namespace

FontEntry::~FontEntry() { unlink_rest(next); }

void* FontEntry::operator new(size_t size) {
  if (size == sizeof(FontEntry) && free_fonts != nullptr) {
    FreeFont* storage = free_fonts;
    free_fonts = storage->next;
    PRTUPG_UNPOISON(storage, sizeof(FontEntry));
    return storage;
  }
  return ::operator new(size);
}

void FontEntry::operator delete(void* storage, size_t size) noexcept {
  if (size != sizeof(FontEntry) || !fonts_kept) {
    ::operator delete(storage);
    return;
  }
  keep_free_fonts();
  auto* font = static_cast<FreeFont*>(storage);
  font->next = free_fonts;
  free_fonts = font;
  // A kept font's storage is out of bounds, but for its link, until it
  // serves again: a use of a dropped font is still caught.
  PRTUPG_POISON(reinterpret_cast<char*>(storage) + sizeof(FreeFont),
                sizeof(FontEntry) - sizeof(FreeFont));
}
FontGroup::~FontGroup() { unlink_rest(next); }
SymbolSetEntry::~SymbolSetEntry() { unlink_rest(next); }

std::unique_ptr<SymbolSetEntry> new_symbol_set_entry(MemoryBudget& memory) {
  return new_record<SymbolSetEntry>(memory, kSymbolSetEntryBlock);
}

std::unique_ptr<FontEntry> new_font_entry(MemoryBudget& memory) {
  return new_record<FontEntry>(memory, kFontEntryBlock);
}

std::unique_ptr<FontGroup> new_font_group(MemoryBudget& memory) {
  return new_record<FontGroup>(memory, kFontGroupBlock);
}

void release_font_list(MemoryBudget& memory, std::unique_ptr<FontEntry>& first) {
  std::unique_ptr<FontEntry> entry = std::move(first);
  while (entry) {
    std::unique_ptr<FontEntry> next = std::move(entry->next);
    for (TextSlot& text : entry->strings) release_text(text);
    free_block(memory, entry->block);
    entry = std::move(next);
  }
}

void release_font_groups(MemoryBudget& memory, std::unique_ptr<FontGroup>& first) {
  std::unique_ptr<FontGroup> group = std::move(first);
  while (group) {
    release_font_list(memory, group->fonts);
    std::unique_ptr<FontGroup> next = std::move(group->next);
    release_text(group->name);
    free_block(memory, group->block);
    group = std::move(next);
  }
}

void release_symbol_sets(MemoryBudget& memory, std::unique_ptr<SymbolSetEntry>& first) {
  std::unique_ptr<SymbolSetEntry> entry = std::move(first);
  while (entry) {
    std::unique_ptr<SymbolSetEntry> next = std::move(entry->next);
    for (TextSlot& text : entry->strings) release_text(text);
    free_block(memory, entry->block);
    entry = std::move(next);
  }
}

void release_driver_record(MemoryBudget& memory, DriverRecord& record) {
  release_font_groups(memory, record.font_groups);
  release_symbol_sets(memory, record.symbol_sets);
  for (TextSlot& text : record.strings) release_text(text);
  // Everything but the record's own block, which stays with its owner.
  record.file_name.clear();
  record.values.fill(0);
  record.holds_driver = false;
}

}  // namespace prtupg
