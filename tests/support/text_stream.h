// A stream over a text in memory, for the tests of what reads and writes
// keyword records: no platform, no file system, no run.
#ifndef PRTUPG_TESTS_SUPPORT_TEXT_STREAM_H_
#define PRTUPG_TESTS_SUPPORT_TEXT_STREAM_H_

#include <string>
#include <string_view>
#include <utility>

#include "platform/memory_lines.h"
#include "platform/platform.h"

namespace prtupg {

// Reads the text line by line; writes go in at the position, in binary
// mode, and fail once refuse_writes is set.
class TextStream : public Stream {
 public:
  explicit TextStream(std::string text = "") : text_(std::move(text)) {}

  bool refuse_writes = false;
  const std::string& text() const { return text_; }

  bool read_line(std::string* line, size_t max_bytes) override {
    return read_memory_line(text_, &position_, line, max_bytes);
  }
  bool write(std::string_view bytes) override {
    if (refuse_writes) return false;
    text_.replace(position_, bytes.size(), bytes);
    position_ += bytes.size();
    return true;
  }
  bool rewind() override {
    position_ = 0;
    return true;
  }
  bool flush() override { return true; }
  bool read_failed() const override { return false; }
  DosDateTime date_time() override { return {}; }
  bool close() override { return true; }

 private:
  std::string text_;
  size_t position_ = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_TEXT_STREAM_H_
