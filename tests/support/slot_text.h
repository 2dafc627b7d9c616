// The text a string slot holds, as a value that tests can compare.
#ifndef PRTUPG_TESTS_SUPPORT_SLOT_TEXT_H_
#define PRTUPG_TESTS_SUPPORT_SLOT_TEXT_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/memory_guard.h"

namespace prtupg {

inline std::optional<std::string> text_of(const TextSlot& slot) {
  if (!slot) return std::nullopt;
  return std::string(slot->view());
}

inline std::vector<std::optional<std::string>> texts_of(std::span<const TextSlot> slots) {
  std::vector<std::optional<std::string>> texts;
  for (const TextSlot& slot : slots) texts.push_back(text_of(slot));
  return texts;
}

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_SLOT_TEXT_H_
