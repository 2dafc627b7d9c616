// Wrapping plain text for the commands' reports.
#ifndef PRTUPG_COMMANDS_TEXT_WRAP_H_
#define PRTUPG_COMMANDS_TEXT_WRAP_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace prtupg {

// Appends the text's words to out in lines of at most `width` columns,
// each line indented by `indent` blanks and ended by "\n". A word longer
// than a line stands on a line of its own.
void append_wrapped(std::string& out, std::string_view text, size_t indent, size_t width);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_TEXT_WRAP_H_
