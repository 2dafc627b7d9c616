// A read-only stream over bytes held in memory, for reading again what the
// program has just written.
#ifndef PRTUPG_PLATFORM_MEMORY_STREAM_H_
#define PRTUPG_PLATFORM_MEMORY_STREAM_H_

#include <string>
#include <string_view>

#include "platform/memory_lines.h"
#include "platform/platform.h"

namespace prtupg {

// Reads the bytes, which must outlive the stream; writes are refused.
class MemoryStream final : public Stream {
 public:
  explicit MemoryStream(std::string_view bytes) : bytes_(bytes) {}

  bool read_line(std::string* line, size_t max_bytes) override {
    return read_memory_line(bytes_, &position_, line, max_bytes);
  }
  bool read_failed() const override { return false; }
  bool write(std::string_view) override { return false; }
  bool rewind() override {
    position_ = 0;
    return true;
  }
  bool flush() override { return true; }
  DosDateTime date_time() override { return {}; }
  bool close() override { return true; }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_MEMORY_STREAM_H_
