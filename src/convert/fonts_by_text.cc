/*
 * Groups the fonts of a linked list by their text in one string slot and answers exact lookups
 * from flat arrays. build() fills the arrays anew, and find() hashes the text the same way, then
 * probes from its place to a match or the first empty entry. The result is a span of bare
 * pointers, so the list must outlive the table, and a further build() makes earlier spans stale.
 */
#include "convert/fonts_by_text.h"

#include <cstring>
#include <functional>
#include <unordered_map>

namespace prtupg {

namespace {

uint32_t hash_of(std::string_view text) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

void FontsByText::build(FontEntry* fonts, size_t slot) {
  // The texts in the order they first occur, each with its fonts.
  std::vector<std::string_view> order;
  std::unordered_map<std::string_view, std::vector<FontEntry*>> grouped;
  for (FontEntry* font = fonts; font != nullptr; font = font->next.get()) {
    if (!font->strings[slot]) continue;
    std::string_view text = font->strings[slot]->view();
    auto [group, added] = grouped.try_emplace(text);
    if (added) order.push_back(text);
    group->second.push_back(font);
  }
  // Room for twice the texts keeps empty entries in the table, which end the probing here and in
  // find(): 3 texts give 8 entries, none gives 2.
  size_t size = 2;
  while (size < 2 * order.size()) size *= 2;
  entries_.assign(size, Entry());
  texts_.clear();
  fonts_.clear();
  for (std::string_view text : order) {
    const std::vector<FontEntry*>& group = grouped[text];
    Entry entry;
    entry.hash = hash_of(text);
    entry.text = static_cast<uint32_t>(texts_.size());
    entry.length = static_cast<uint32_t>(text.size());
    entry.first = static_cast<uint32_t>(fonts_.size());
    entry.count = static_cast<uint32_t>(group.size());
    texts_ += text;
    fonts_.insert(fonts_.end(), group.begin(), group.end());
    size_t at = entry.hash & (size - 1);
    while (entries_[at].count != 0) at = (at + 1) & (size - 1);
    entries_[at] = entry;
  }
}

std::span<FontEntry* const> FontsByText::find(std::string_view text) const {
  if (entries_.empty()) return {};
  uint32_t hash = hash_of(text);
  size_t mask = entries_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Entry& entry = entries_[at];
    if (entry.count == 0) return {};
    // Different texts may share a hash, so the bytes decide; equal lengths keep memcmp within both
    // texts.
    if (entry.hash == hash && entry.length == text.size() &&
        std::memcmp(texts_.data() + entry.text, text.data(), text.size()) == 0) {
      return {fonts_.data() + entry.first, entry.count};
    }
  }
}

}  // namespace prtupg
