// The error log DRVERR.LST in words: which driver failed and why, the font
// sources not found, how the run ended, and the memory figures (in the
// budget's units of 16 bytes). A log of a few hundred lines is explained
// line by line; a longer one, which may have any size, by kind of line:
// how many of each, with the first few of each shown, so that the
// explanation stays short whatever the log's size. The log is read as it
// comes and never held whole.
#ifndef PRTUPG_COMMANDS_LOG_EXPLANATION_H_
#define PRTUPG_COMMANDS_LOG_EXPLANATION_H_

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/log_lines.h"

namespace prtupg {

// Logs of up to this many lines are explained line by line.
inline constexpr size_t kLinesOneByOne = 200;
// A longer log shows this many lines of each kind.
inline constexpr size_t kLinesShownOfAKind = 5;

class LogExplanation {
 public:
  // Takes the next bytes of the log (CR LF or LF line ends), in pieces of
  // any size.
  void add(std::string_view bytes);
  // The explanation of the log named `path`, once every byte is added.
  std::string finish(std::string_view path);

 private:
  struct Kind {
    LineGroup group = LineGroup::kForeign;
    int code = 0;
    size_t count = 0;
    std::vector<std::string> shown;  // the first lines of the kind, as shown
  };

  void end_line();
  // Explains the oldest line waiting for the two after it.
  void explain_next();
  // The kind of the line; null for a line told with the one before.
  Kind* kind_of(const LogLine& line, const LineWords& words);
  std::string by_kind() const;

  std::string line_;        // the line being read, its first bytes
  size_t line_cut_ = 0;     // and how many bytes of it are left out
  char last_byte_ = 0;      // the last byte of the line so far, kept or not
  bool line_open_ = false;  // a line has begun
  std::deque<LogLine> waiting_;
  size_t lines_ = 0;  // lines explained
  bool after_font_failure_ = false;
  RunFacts facts_;
  std::string one_by_one_;  // the line-by-line text, while the log is short enough
  std::map<std::string, Kind> kinds_;
  std::vector<std::string> kind_order_;  // the kinds, as first met
};

// The explanation of a whole log's text.
std::string explain_log(std::string_view path, std::string_view log_text);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_LOG_EXPLANATION_H_
