#include "base/memory_guard.h"

#include "base/run_context.h"
#include "base/status_codes.h"

namespace prtupg {

Block checked_alloc(RunContext& context, size_t size) {
  MemoryBudget& memory = context.memory;
  long free_memory = memory.free_memory();
  if (free_memory < static_cast<long>(size) + kSafetyMargin) {
    context.end_of_run.raise(kMemoryShort);
  }
  memory.note_free_memory(free_memory);
  if (memory.allocator_refuses()) return Block();
  return Block(&memory, size);
}

void checked_free(RunContext& context, Block& block) {
  if (!block) context.end_of_run.raise(kFreeOfNullBlock);
  block.release();
}

TextSlot make_text(RunContext& context, std::string_view value) {
  Block block = checked_alloc(context, value.size() + 1);
  if (!block) return std::nullopt;
  return Text(std::move(block), std::string(value));
}

TextSlot dup_string(RunContext& context, std::string_view value) {
  if (value.empty()) return std::nullopt;
  return make_text(context, value);
}

}  // namespace prtupg
