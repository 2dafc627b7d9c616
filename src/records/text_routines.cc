// The small text routines of the keyword-record format.
#include "records/keyword_records.h"

namespace prtupg {

// The scans below look at one character at a time: the lines are short,
// and the standard searches for a set of characters call a search per
// character.
size_t skip_blanks(std::string_view text) {
  size_t position = 0;
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  return position;
}

TextSlot copy_trimmed(MemoryBudget& memory, std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Nothing but blanks and line ends leaves an empty text, not nothing.
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n')) {
    --end;
  }
  return make_text(memory, text.substr(0, end));
}

std::string_view extract_quoted(std::string_view text) {
  size_t open = text.find('"');
  if (open == std::string_view::npos) return text;
  text.remove_prefix(open + 1);
  return text.substr(0, text.find('"'));
}

}  // namespace prtupg
