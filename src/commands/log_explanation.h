// The error log DRVERR.LST in words, line by line: which driver failed and
// why, the font sources not found, how the run ended, and the memory
// figures (in the budget's units of 16 bytes).
#ifndef PRTUPG_COMMANDS_LOG_EXPLANATION_H_
#define PRTUPG_COMMANDS_LOG_EXPLANATION_H_

#include <string>
#include <string_view>

namespace prtupg {

// The explanation of the log's text (CR LF or LF line ends), one block per
// line: the line as it stands, then what it says. Lines the program never
// writes are named as such.
std::string explain_log(std::string_view log_text);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_LOG_EXPLANATION_H_
