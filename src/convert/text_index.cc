/*
 * Builds a flat hash table from texts to their numbers and looks texts up in it. Building first
 * groups the numbers by text, so that each distinct text takes one entry. A lookup starts at the
 * slot the hash gives and steps on as building did, so both must use the same hash and mask.
 */
#include "convert/text_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "records/text_hash.h"

namespace prtupg {

namespace {

uint32_t hash_of(std::string_view text) { return static_cast<uint32_t>(text_hash(text)); }

}  // namespace

void TextIndex::build(const std::vector<std::pair<std::string_view, uint32_t>>& texts) {
  // The texts in the order they first occur, each with its numbers.
  std::vector<std::string_view> order;
  std::unordered_map<std::string_view, std::vector<uint32_t>> grouped;
  for (const auto& [text, number] : texts) {
    auto [group, added] = grouped.try_emplace(text);
    if (added) order.push_back(text);
    group->second.push_back(number);
  }
  // At least twice as many entries as texts, so a free one always remains to end the probing here
  // and in find: 3 texts give 8 entries, none give 2. A power of two lets size - 1 serve as the
  // mask.
  size_t size = 2;
  while (size < 2 * order.size()) size *= 2;
  entries_.assign(size, Entry());
  rests_.clear();
  numbers_.clear();
  for (std::string_view text : order) {
    const std::vector<uint32_t>& group = grouped[text];
    Entry entry;
    entry.hash = hash_of(text);
    entry.length = static_cast<uint32_t>(text.size());
    entry.count = static_cast<uint32_t>(group.size());
    if (group.size() == 1) {
      entry.first = group.front();
    } else {
      entry.first = static_cast<uint32_t>(numbers_.size());
      numbers_.insert(numbers_.end(), group.begin(), group.end());
    }
    size_t head = std::min(text.size(), kHeadBytes);
    if (head != 0) std::memcpy(entry.head, text.data(), head);
    entry.rest = static_cast<uint32_t>(rests_.size());
    rests_ += text.substr(head);
    size_t at = entry.hash & (size - 1);
    while (entries_[at].count != 0) at = (at + 1) & (size - 1);
    entries_[at] = entry;
  }
}

std::span<const uint32_t> TextIndex::find(std::string_view text) const {
  if (entries_.empty()) return {};
  uint32_t hash = hash_of(text);
  size_t mask = entries_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Entry& entry = entries_[at];
    // Entries are never removed singly, so a free one proves the text absent.
    if (entry.count == 0) return {};
    if (entry.hash != hash || entry.length != text.size()) continue;
    size_t head = std::min(text.size(), kHeadBytes);
    if (std::memcmp(entry.head, text.data(), head) != 0) continue;
    if (text.size() > head &&
        std::memcmp(rests_.data() + entry.rest, text.data() + head, text.size() - head) != 0) {
      continue;
    }
    // The span points into the index's own storage, so the next build invalidates it.
    if (entry.count == 1) return {&entry.first, 1};
    return {numbers_.data() + entry.first, entry.count};
  }
}

}  // namespace prtupg
