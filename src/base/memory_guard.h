// Memory accounting: every record, text and list of the program is a block
// charged to a modelled budget of free memory, obtained through
// checked_alloc, which ends the run with -118 rather than let free memory
// fall below the request plus a 4096-byte safety margin.
#ifndef PRTUPG_BASE_MEMORY_GUARD_H_
#define PRTUPG_BASE_MEMORY_GUARD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/charge_trace.h"
#include "base/end_of_run.h"
#include "base/status_codes.h"

namespace prtupg {

inline constexpr long kSafetyMargin = 4096;

// The modelled free memory: a total less what the blocks in use are charged,
// with the free memory at the start of the run and the lowest seen since.
// Running short of it ends the run.
class MemoryBudget {
 public:
  explicit MemoryBudget(const EndOfRun& end_of_run) : end_of_run_(end_of_run) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // How the run ends when memory runs short.
  const EndOfRun& end_of_run() const { return end_of_run_; }

  // The start of the run: the total, and the free memory it leaves as both
  // the starting figure and the low-water mark.
  void start(long total) {
    total_ = total;
    start_free_memory_ = free_memory();
    min_free_memory_ = start_free_memory_;
  }
  void set_total(long total) { total_ = total; }
  long free_memory() const { return total_ - charged_; }
  long charged() const { return charged_; }
  long start_free_memory() const { return start_free_memory_; }
  long min_free_memory() const { return min_free_memory_; }
  // Records the free memory seen when it is the lowest yet.
  void note_free_memory(long free_memory) {
    if (free_memory < min_free_memory_) min_free_memory_ = free_memory;
  }
  void charge(size_t size) {
    charged_ += static_cast<long>(size);
    if (trace_ != nullptr) trace_->allocated(size);
  }
  void release(size_t size) {
    charged_ -= static_cast<long>(size);
    if (trace_ != nullptr) trace_->released(size);
  }

  // Records every charge and release from now on into the trace (none when
  // null): a budget of a cache's own, whose reading is charged again later.
  void record_into(ChargeTrace* trace) { trace_ = trace; }

  // True when every allocation of the run would be granted from here: the
  // free memory never below a request plus the margin, and the allocator
  // refusing none of them.
  bool grants(const ChargeSummary& run) const {
    if (run.allocations == 0) return true;
    if (refuse_after_ >= 0 && refuse_after_ < run.allocations) return false;
    return free_memory() - run.peak >= kSafetyMargin;
  }
  // Counts the run's allocations as checked_alloc counts its own: the
  // low-water mark and the allocator's count move as they would.
  void account(const ChargeSummary& run) {
    if (run.allocations == 0) return;
    note_free_memory(free_memory() - run.deepest);
    allocations_ += run.allocations;
    if (refuse_after_ >= 0) refuse_after_ -= run.allocations;
  }

  // For tests: after `count` more allocations succeed, the allocator gives
  // no block (as a real allocator may, whatever the budget says). A negative
  // count never refuses.
  void refuse_allocations_after(long count) { refuse_after_ = count; }
  // Counts one allocation; true when the allocator refuses it.
  bool allocator_refuses() {
    ++allocations_;
    if (refuse_after_ < 0) return false;
    if (refuse_after_ == 0) return true;
    --refuse_after_;
    return false;
  }
  // The allocations asked of the allocator so far.
  long allocations() const { return allocations_; }

 private:
  const EndOfRun& end_of_run_;
  long total_ = 0;
  long charged_ = 0;
  long start_free_memory_ = 0;
  long min_free_memory_ = 0;
  long refuse_after_ = -1;
  long allocations_ = 0;
  ChargeTrace* trace_ = nullptr;
};

// A block of memory charged to the budget; the charge is given back when the
// block is released or destroyed. An empty Block is "no block".
class Block {
 public:
  Block() = default;
  Block(MemoryBudget* budget, size_t size) : budget_(budget), size_(size) {
    budget_->charge(size_);
  }
  Block(Block&& other) noexcept : budget_(other.budget_), size_(other.size_) {
    other.budget_ = nullptr;
    other.size_ = 0;
  }
  Block& operator=(Block&& other) noexcept {
    if (this != &other) {
      release();
      budget_ = other.budget_;
      size_ = other.size_;
      other.budget_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { release(); }

  explicit operator bool() const { return budget_ != nullptr; }
  size_t size() const { return size_; }
  // Takes over the charge of another block of the same budget.
  void absorb(Block&& other) {
    if (budget_ == nullptr) budget_ = other.budget_;
    size_ += other.size_;
    other.budget_ = nullptr;
    other.size_ = 0;
  }
  // A block of `size` bytes of this block's charge, which keeps the rest.
  Block split(size_t size) {
    Block part;
    part.budget_ = budget_;
    part.size_ = size;
    size_ -= size;
    return part;
  }
  void release() {
    if (budget_ != nullptr) budget_->release(size_);
    budget_ = nullptr;
    size_ = 0;
  }

 private:
  MemoryBudget* budget_ = nullptr;
  size_t size_ = 0;
};

// A text in a block of its own, charged its length plus the terminator. The
// charge is a figure of the budget; what the text takes of the host's memory
// is its own matter: a text of up to kLocalBytes bytes is held in the object
// itself, so that reading a file's texts allocates nothing per text, and
// only a longer one has storage of its own.
class Text {
 public:
  static constexpr size_t kLocalBytes = 40;

  Text(Block block, std::string_view value) : block_(std::move(block)) { assign(value); }
  Text(Text&& other) noexcept : block_(std::move(other.block_)) { take(other); }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      free_storage();
      block_ = std::move(other.block_);
      take(other);
    }
    return *this;
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { free_storage(); }

  std::string_view view() const { return {data(), size_}; }
  bool empty() const { return size_ == 0; }
  bool operator==(std::string_view other) const { return view() == other; }
  // Takes another value in another block, keeping the storage of the old
  // when the new value fits it.
  void replace(Block block, std::string_view value) {
    block_ = std::move(block);
    assign(value);
  }

 private:
  const char* data() const { return capacity_ == 0 ? local_ : heap_; }
  void assign(std::string_view value) {
    size_t room = capacity_ == 0 ? kLocalBytes : capacity_;
    if (value.size() > room) {
      free_storage();
      heap_ = new char[value.size()];
      capacity_ = static_cast<uint32_t>(value.size());
    }
    char* to = capacity_ == 0 ? local_ : heap_;
    if (!value.empty()) std::memmove(to, value.data(), value.size());
    size_ = static_cast<uint32_t>(value.size());
  }
  // Takes the other's value, leaving it empty; this text holds no storage.
  void take(Text& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (capacity_ == 0) {
      std::memcpy(local_, other.local_, size_);
    } else {
      heap_ = other.heap_;
    }
    other.size_ = 0;
    other.capacity_ = 0;
  }
  void free_storage() {
    if (capacity_ != 0) delete[] heap_;
    capacity_ = 0;
    size_ = 0;
  }

  Block block_;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;  // of heap_; 0 while the value is held in local_
  union {
    char local_[kLocalBytes];
    char* heap_;
  };
};

// A string slot: a text, or nothing. An empty text is not nothing.
using TextSlot = std::optional<Text>;

// Obtains a block of `size` bytes. Ends the run with -118 when the free
// memory is below size + 4096; records the free memory seen as the new
// low-water mark when it is the lowest yet. Returns an empty Block when the
// allocator gives none.
inline Block checked_alloc(MemoryBudget& memory, size_t size) {
  long free_memory = memory.free_memory();
  if (free_memory < static_cast<long>(size) + kSafetyMargin) {
    memory.end_of_run().raise(kMemoryShort);
  }
  memory.note_free_memory(free_memory);
  if (memory.allocator_refuses()) return Block();
  return Block(&memory, size);
}

// Releases a block. An empty block ends the run with -999.
void checked_free(MemoryBudget& memory, Block& block);

// A text of its own for the value: a block of length + 1 bytes, or nothing
// when no block came back.
TextSlot make_text(MemoryBudget& memory, std::string_view value);

// Charges the budget as the traced run did up to the mark (the trace keeps
// its events), and gives the block of what the run holds there, to be split
// among its holders. When
// the budget grants the whole run, it is charged at once; otherwise each
// allocation is made in turn, so that the run ends with -118 at the one
// where memory runs short, holding what the traced run held then. A traced
// allocation that the allocator refuses ends the run with -118 too, as the
// keyword reader does for its texts: only readings are traced.
Block charge_again(MemoryBudget& memory, const ChargeTrace& trace, const ChargeTrace::Mark& mark);

// Releases the text a slot holds, if any, and leaves the slot empty.
inline void release_text(TextSlot& slot) { slot.reset(); }

// As release_text followed by make_text, the slot's storage kept for the
// new value. False, with the slot empty, when no block came back.
bool replace_text(MemoryBudget& memory, TextSlot& slot, std::string_view value);

}  // namespace prtupg

#endif  // PRTUPG_BASE_MEMORY_GUARD_H_
