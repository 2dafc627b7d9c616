// The small text routines of the keyword-record format.
#include "records/keyword_records.h"

namespace prtupg {

size_t skip_blanks(std::string_view text) {
  size_t position = text.find_first_not_of(" \t");
  return position == std::string_view::npos ? text.size() : position;
}

TextSlot copy_trimmed(MemoryBudget& memory, std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t end = text.find_last_not_of(" \r\n");
  // Nothing but blanks and line ends: an empty text, not nothing.
  text = end == std::string_view::npos ? text.substr(0, 0) : text.substr(0, end + 1);
  return make_text(memory, text);
}

std::string_view extract_quoted(std::string_view text) {
  size_t open = text.find('"');
  if (open == std::string_view::npos) return text;
  text.remove_prefix(open + 1);
  return text.substr(0, text.find('"'));
}

}  // namespace prtupg
