#include "run/memory_guard.h"

#include "run/run_state.h"
#include "run/status_codes.h"
#include "run/terminate_run.h"

namespace prtupg {

Block checked_alloc(Run& run, size_t size) {
  long free_memory = run.memory.free_memory();
  if (free_memory < static_cast<long>(size) + kSafetyMargin) terminate_run(run, kMemoryShort);
  if (free_memory < run.min_free_memory) run.min_free_memory = free_memory;
  if (run.memory.allocator_refuses()) return Block();
  return Block(&run.memory, size);
}

void checked_free(Run& run, Block& block) {
  if (!block) terminate_run(run, kFreeOfNullBlock);
  block.release();
}

TextSlot make_text(Run& run, std::string_view value) {
  Block block = checked_alloc(run, value.size() + 1);
  if (!block) return std::nullopt;
  return Text(std::move(block), std::string(value));
}

TextSlot dup_string(Run& run, std::string_view value) {
  if (value.empty()) return std::nullopt;
  return make_text(run, value);
}

}  // namespace prtupg
