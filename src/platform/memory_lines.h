// Lines and text mode on file contents held in memory, for the platforms
// whose files are strings (the copy-on-write view, the tests' platform).
#ifndef PRTUPG_PLATFORM_MEMORY_LINES_H_
#define PRTUPG_PLATFORM_MEMORY_LINES_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace prtupg {

// As Stream::read_line on the contents from *position on, which it moves
// past the bytes returned.
inline bool read_memory_line(std::string_view data, size_t* position, std::string* line,
                             size_t max_bytes) {
  line->clear();
  if (*position >= data.size()) return false;
  const char* from = data.data() + *position;
  size_t take = std::min(data.size() - *position, max_bytes);
  const void* feed = take == 0 ? nullptr : std::memchr(from, '\n', take);
  if (feed != nullptr) take = static_cast<size_t>(static_cast<const char*>(feed) - from) + 1;
  line->assign(from, take);
  *position += take;
  return take > 0;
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
