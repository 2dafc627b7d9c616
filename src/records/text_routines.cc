// The small text routines of the keyword-record format.
#include "records/keyword_records.h"

namespace prtupg {

TextSlot copy_trimmed(MemoryBudget& memory, std::string_view text) {
  // Nothing but blanks and line ends leaves an empty text, not nothing.
  if (text.empty()) return std::nullopt;
  return make_text(memory, trimmed(text));
}

std::string_view extract_quoted(std::string_view text) {
  size_t open = text.find('"');
  if (open == std::string_view::npos) return text;
  text.remove_prefix(open + 1);
  return text.substr(0, text.find('"'));
}

}  // namespace prtupg
