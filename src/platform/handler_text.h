// A text that one thread sets and a signal or console control handler
// reads, in fixed storage: two buffers, so that the one being written is
// never the one the handler reads, and the handler needs no allocation.
#ifndef PRTUPG_PLATFORM_HANDLER_TEXT_H_
#define PRTUPG_PLATFORM_HANDLER_TEXT_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace prtupg {

template <size_t kSize>
class HandlerText {
 public:
  // Replaces the text (from one thread); what does not fit is cut, and an
  // empty text leaves none.
  void set(std::string_view text) {
    int next = shown_.load(std::memory_order_acquire) == 0 ? 1 : 0;
    size_t length = std::min(text.size(), kSize);
    std::memcpy(buffers_[next], text.data(), length);
    lengths_[next] = length;
    shown_.store(length == 0 ? -1 : next, std::memory_order_release);
  }
  // The text in force; empty when there is none. Safe in a handler.
  std::string_view get() const {
    int shown = shown_.load(std::memory_order_acquire);
    return shown < 0 ? std::string_view() : std::string_view(buffers_[shown], lengths_[shown]);
  }

 private:
  char buffers_[2][kSize] = {};
  size_t lengths_[2] = {};
  std::atomic<int> shown_{-1};  // the buffer in force; -1: none
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HANDLER_TEXT_H_
