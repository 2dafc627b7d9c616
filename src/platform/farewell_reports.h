// The reports that wait for the end of the run (while the screen is drawn
// on the terminal that standard error reaches): kept in a fixed buffer, so
// that a handler ending the process on a signal or Ctrl-C can write them
// without allocating. One writer adds lines; the handler reads them.
#ifndef PRTUPG_PLATFORM_FAREWELL_REPORTS_H_
#define PRTUPG_PLATFORM_FAREWELL_REPORTS_H_

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace prtupg {

class FarewellReports {
 public:
  static constexpr size_t kSize = 64 * 1024;
  // Told after the reports when some did not fit.
  static constexpr std::string_view kDropped = "prtupg: (further reports dropped)\n";

  // Adds the line with its line feed; one that does not fit is dropped.
  void add(std::string_view line) {
    size_t length = length_.load(std::memory_order_relaxed);
    if (line.size() + 1 > kSize - length) {
      dropped_.store(true, std::memory_order_release);
      return;
    }
    std::memcpy(text_ + length, line.data(), line.size());
    text_[length + line.size()] = '\n';
    length_.store(length + line.size() + 1, std::memory_order_release);
  }
  // The lines added so far, and whether some were dropped.
  std::string_view text() const {
    return std::string_view(text_, length_.load(std::memory_order_acquire));
  }
  bool dropped() const { return dropped_.load(std::memory_order_acquire); }

 private:
  char text_[kSize] = {};
  std::atomic<size_t> length_{0};
  std::atomic<bool> dropped_{false};
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_FAREWELL_REPORTS_H_
