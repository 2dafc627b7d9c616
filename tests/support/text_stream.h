// A stream over a text in memory, for the tests of what reads and writes
// keyword records: no platform, no file system, no run.
#ifndef PRTUPG_TESTS_SUPPORT_TEXT_STREAM_H_
#define PRTUPG_TESTS_SUPPORT_TEXT_STREAM_H_

#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace prtupg {

// Takes the next line of the text from *position as Stream::read_line
// does: the bytes up to and including the next line feed, at most
// max_bytes of them. False, with *line empty, at the end of the text.
inline bool take_line(const std::string& text, size_t* position, std::string* line,
                      size_t max_bytes) {
  line->clear();
  while (*position < text.size() && line->size() < max_bytes) {
    char c = text[(*position)++];
    *line += c;
    if (c == '\n') break;
  }
  return !line->empty();
}

// Reads the text line by line; writes go in at the position, in binary
// mode, and fail once refuse_writes is set.
class TextStream : public Stream {
 public:
  explicit TextStream(std::string text = "") : text_(std::move(text)) {}

  bool refuse_writes = false;
  const std::string& text() const { return text_; }

  bool read_line(std::string* line, size_t max_bytes) override {
    return take_line(text_, &position_, line, max_bytes);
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
