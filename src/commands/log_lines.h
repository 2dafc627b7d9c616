// The lines of the error log DRVERR.LST one by one: what each says, which
// kind of line it is when a long log is told by kind, and what the lines
// tell of the run as a whole.
#ifndef PRTUPG_COMMANDS_LOG_LINES_H_
#define PRTUPG_COMMANDS_LOG_LINES_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace prtupg {

// The bytes of a line that are kept and shown; no line the program writes
// is near as long.
inline constexpr size_t kLogLineBytes = 256;

// One line of the log: "label : number".
struct LogLine {
  std::string text;   // the line without its line end, at most kLogLineBytes of it
  size_t cut = 0;     // the bytes of a longer line left out
  std::string label;  // trimmed of blanks at both ends
  std::optional<int> number;
};

// The line of the text (its line end, if any, and its bytes beyond the
// first kLogLineBytes, `cut` of them, already left out). A cut line is no
// line the program writes.
LogLine parse_log_line(std::string text, size_t cut);

// The line as it is shown: its text, and how much of it was left out.
std::string shown_line(const LogLine& line);

// The kinds of line a long log is told by.
enum class LineGroup {
  kRunLine,      // a line of the run's end (the code, the memory figures): each label its kind
  kDriver,       // a driver that failed with a code the program gives: each code its kind
  kOtherCode,    // a driver logged with a code the program never gives
  kFontFailure,  // a font whose source is not in its font-name list
  kFontSource,   // the source named on the line after that (told with the font)
  kForeign,      // a line the program never writes
};

struct LineWords {
  std::string words;  // what the line says
  LineGroup group = LineGroup::kForeign;
  int code = 0;      // kDriver: the code
  std::string item;  // how the line is named among those of its kind
};

// What the lines tell of the run, for the closing summary.
struct RunFacts {
  std::optional<int> start_memory;
  std::map<int, long> failures;  // a code the program gives -> drivers
  long other_failures = 0;       // drivers logged with other codes
  std::optional<int> run_code;
};

// The line in words. `next` and `driver_after` are the lines after it and
// the one after that (null at the end of the log): those that name the
// source and the driver of a font's failure. `after_font_failure` tells
// that the line before reported one.
LineWords explain_log_line(const LogLine& line, const LogLine* next, const LogLine* driver_after,
                           bool after_font_failure, RunFacts& facts);

// How a kind of line is introduced in a long log: `count` lines of it.
std::string group_heading(LineGroup group, int code, long count);

// The closing summary: the drivers that failed, by code, and how the run
// ended.
std::string run_summary(const RunFacts& facts);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_LOG_LINES_H_
