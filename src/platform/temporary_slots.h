// The record of the temporary files being written, for a handler that
// removes them when the process is ended (a signal, Ctrl-C): each slot
// holds its own copy of a path, which the handler only reads. Slots are
// taken round the table from the last one taken, so that finding a free
// one is quick while a batch fills; files are registered from more than one
// thread.
#ifndef PRTUPG_PLATFORM_TEMPORARY_SLOTS_H_
#define PRTUPG_PLATFORM_TEMPORARY_SLOTS_H_

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace prtupg {

template <typename Char, int kSlots>
class TemporarySlots {
 public:
  static_assert(std::atomic<Char*>::is_always_lock_free);

  // The slot of a copy of the path; -1 when every slot is taken.
  int add(std::basic_string_view<Char> path) {
    Char* copy = new Char[path.size() + 1];
    std::memcpy(copy, path.data(), path.size() * sizeof(Char));
    copy[path.size()] = Char{};
    int start = next_.load(std::memory_order_relaxed);
    for (int n = 0; n < kSlots; ++n) {
      int i = (start + n) % kSlots;
      Char* empty = nullptr;
      if (slots_[i].compare_exchange_strong(empty, copy, std::memory_order_acq_rel)) {
        next_.store((i + 1) % kSlots, std::memory_order_relaxed);
        return i;
      }
    }
    delete[] copy;
    return -1;
  }
  // Forgets the slot's path; the handler sees the path or nothing.
  void remove(int slot) {
    if (slot >= 0 && slot < kSlots)
      delete[] slots_[slot].exchange(nullptr, std::memory_order_acq_rel);
  }
  // Visits each path recorded, for the handler: on the thread it interrupts
  // (a signal), or beside the others while the process ends, taking each
  // path out so that no remove() frees it under the visit.
  template <typename Visit>
  void visit_all(Visit visit, bool take) {
    for (std::atomic<Char*>& slot : slots_) {
      Char* path = take ? slot.exchange(nullptr, std::memory_order_acq_rel)
                        : slot.load(std::memory_order_acquire);
      if (path != nullptr) visit(path);
    }
  }

 private:
  std::atomic<Char*> slots_[static_cast<size_t>(kSlots)] = {};
  std::atomic<int> next_{0};
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_TEMPORARY_SLOTS_H_
