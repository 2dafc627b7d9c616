#include "base/memory_guard.h"

#include "base/status_codes.h"

namespace prtupg {

void checked_free(MemoryBudget& memory, Block& block) {
  if (!block) memory.end_of_run().raise(kFreeOfNullBlock);
  block.release();
}

Block charge_again(MemoryBudget& memory, const ChargeTrace& trace, const ChargeTrace::Mark& mark) {
  if (memory.grants(mark.asks)) {
    memory.account(mark.asks);
    return Block(&memory, static_cast<size_t>(mark.held));
  }
  Block held(&memory, 0);
  for (int32_t event : trace.events().first(mark.events)) {
    if (event < 0) {
      held.split(static_cast<size_t>(-event)).release();
      continue;
    }
    Block block = checked_alloc(memory, static_cast<size_t>(event));
    if (!block) memory.end_of_run().raise(kMemoryShort);
    held.absorb(std::move(block));
  }
  return held;
}

TextSlot make_text(MemoryBudget& memory, std::string_view value) {
  TextSlot slot;
  Block block = checked_alloc(memory, value.size() + 1);
  if (block) slot.emplace(std::move(block), value);
  return slot;
}

bool replace_text(MemoryBudget& memory, TextSlot& slot, std::string_view value) {
  if (!slot) {
    // Made in the slot itself, with no text moved into it.
    Block block = checked_alloc(memory, value.size() + 1);
    if (!block) return false;
    slot.emplace(std::move(block), value);
    return true;
  }
  // The old block goes back before the new one is charged, as when the
  // text is released first.
  slot->replace(Block(), "");
  Block block = checked_alloc(memory, value.size() + 1);
  if (!block) {
    slot.reset();
    return false;
  }
  slot->replace(std::move(block), value);
  return true;
}

}  // namespace prtupg
