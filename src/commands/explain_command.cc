// prtupg --explain CODE|D: puts a status code, or a drive's error log, into
// words.
#include <string>

#include "commands/commands.h"
#include "commands/log_explanation.h"
#include "commands/status_explanations.h"

namespace prtupg {

namespace {

// Looks the number up in both tables and prints every match, with a blank line between two. A
// number in neither goes to the error report and gives 1.
int explain_code(Platform& platform, int code) {
  // 0 is both a status code and an exit status; the others are one or the
  // other.
  const StatusExplanation* status = find_status_explanation(code);
  const StatusExplanation* exit_status = find_exit_status_explanation(code);
  std::string text;
  if (status) text += format_explanation(*status, "Status code");
  if (exit_status)
    text += (text.empty() ? "" : "\n") + format_explanation(*exit_status, "Exit status");
  if (text.empty()) {
    std::string hint;
    // Helps someone who left out the minus sign: 122, if it is no exit status, is answered with a
    // pointer to -122. Only positive numbers are negated, so the smallest int never overflows
    // here.
    if (code > 0 && find_status_explanation(-code)) {
      hint = "; status codes are negative: prtupg --explain -" + std::to_string(code);
    }
    platform.report("prtupg: " + std::to_string(code) +
                    " is not a status code or exit status of prtupg" + hint);
    return 1;
  }
  platform.print_text(text);
  return 0;
}

// The log is fed on in pieces of bounded size, so a long line may arrive in several;
// LogExplanation joins them again.
int explain_log_of(Platform& platform, char drive) {
  std::string path = std::string(1, drive) + ":\\QUILLDIR\\DRVERR.LST";
  std::unique_ptr<Stream> log = platform.open_file(path, OpenMode::kRead, FileMode::kBinary);
  if (!log) {
    platform.report("prtupg: " + path + " cannot be read (" + platform.last_error().describe() +
                    ")");
    return 1;
  }
  LogExplanation explanation;
  std::string piece;
  while (log->read_line(&piece, 64 * 1024)) explanation.add(piece);
  platform.print_text(explanation.finish(path));
  // Checked after printing, so a log that breaks off is still explained as far as it was read, and
  // the message can refer to the text above it. The exit status is 1 all the same.
  if (log->read_failed()) {
    platform.report("prtupg: " + path + " could not be read to its end (" +
                    platform.last_error().describe() + "); what was read is explained above");
    return 1;
  }
  return 0;
}

}  // namespace

// Tests whether a code is present, not its value, so --explain 0 is looked up as a code.
int run_explain(Platform& platform, const Command& command) {
  return command.code ? explain_code(platform, *command.code)
                      : explain_log_of(platform, command.drive);
}

}  // namespace prtupg
