// Lines and text mode on file contents held in memory, for the platforms
// whose files are strings (the copy-on-write view, the tests' platform).
#ifndef PRTUPG_PLATFORM_MEMORY_LINES_H_
#define PRTUPG_PLATFORM_MEMORY_LINES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace prtupg {

// As Stream::read_line on the contents from *position on, which it moves
// past the bytes returned.
inline bool read_memory_line(std::string_view data, size_t* position, std::string* line,
                             size_t max_bytes) {
  line->clear();
  while (*position < data.size() && line->size() < max_bytes) {
    char c = data[(*position)++];
    *line += c;
    if (c == '\n') break;
  }
  return !line->empty();
}

// Writes the bytes over the contents at *position (growing them as
// needed) and moves *position past them.
inline void write_memory_bytes(std::string* data, size_t* position, std::string_view bytes) {
  size_t end = *position + bytes.size();
  if (end > data->size()) data->resize(end);
  data->replace(*position, bytes.size(), bytes);
  *position = end;
}

// The bytes as text mode writes them: "\n" as "\r\n".
inline std::string text_mode_bytes(std::string_view bytes) {
  std::string result;
  for (char c : bytes) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_MEMORY_LINES_H_
