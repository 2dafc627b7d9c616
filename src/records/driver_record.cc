// Creating and releasing the records of a driver.
#include "records/driver_record.h"

#include "base/run_context.h"

namespace prtupg {

namespace {

// Destroys the rest of a list one node at a time, so that a long list does
// not nest one destructor call per node.
template <class Node>
void unlink_rest(std::unique_ptr<Node>& next) {
  std::unique_ptr<Node> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

template <class Node>
std::unique_ptr<Node> new_record(RunContext& context, size_t size) {
  Block block = checked_alloc(context, size);
  if (!block) return nullptr;
  auto record = std::make_unique<Node>();
  record->block = std::move(block);
  return record;
}

void free_block(RunContext& context, Block& block) {
  if (block) checked_free(context, block);
}

}  // namespace

FontEntry::~FontEntry() { unlink_rest(next); }
FontGroup::~FontGroup() { unlink_rest(next); }
SymbolSetEntry::~SymbolSetEntry() { unlink_rest(next); }

std::unique_ptr<SymbolSetEntry> new_symbol_set_entry(RunContext& context) {
  return new_record<SymbolSetEntry>(context, kSymbolSetEntryBlock);
}

std::unique_ptr<FontEntry> new_font_entry(RunContext& context) {
  return new_record<FontEntry>(context, kFontEntryBlock);
}

std::unique_ptr<FontGroup> new_font_group(RunContext& context) {
  return new_record<FontGroup>(context, kFontGroupBlock);
}

void release_font_list(RunContext& context, std::unique_ptr<FontEntry>& first) {
  std::unique_ptr<FontEntry> entry = std::move(first);
  while (entry) {
    std::unique_ptr<FontEntry> next = std::move(entry->next);
    for (TextSlot& text : entry->strings) release_text(text);
    free_block(context, entry->block);
    entry = std::move(next);
  }
}

void release_font_groups(RunContext& context, std::unique_ptr<FontGroup>& first) {
  std::unique_ptr<FontGroup> group = std::move(first);
  while (group) {
    release_font_list(context, group->fonts);
    std::unique_ptr<FontGroup> next = std::move(group->next);
    release_text(group->name);
    free_block(context, group->block);
    group = std::move(next);
  }
}

void release_symbol_sets(RunContext& context, std::unique_ptr<SymbolSetEntry>& first) {
  std::unique_ptr<SymbolSetEntry> entry = std::move(first);
  while (entry) {
    std::unique_ptr<SymbolSetEntry> next = std::move(entry->next);
    for (TextSlot& text : entry->strings) release_text(text);
    free_block(context, entry->block);
    entry = std::move(next);
  }
}

void release_driver_record(RunContext& context, DriverRecord& record) {
  release_font_groups(context, record.font_groups);
  release_symbol_sets(context, record.symbol_sets);
  for (TextSlot& text : record.strings) release_text(text);
  // Everything but the record's own block, which stays with its owner.
  record.file_name.clear();
  record.values.fill(0);
  record.holds_driver = false;
}

}  // namespace prtupg
