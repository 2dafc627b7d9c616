/*
 * Words the findings for the report and counts lines for a reader that may take a long line in
 * several pieces.
 */
#include "commands/check_findings.h"

namespace prtupg {

std::string Findings::text() const {
  std::string out;
  for (const Finding& finding : findings_) {
    out += finding.file;
    if (finding.line > 0) out += ":" + std::to_string(finding.line);
    out += ": " + finding.text + "\n";
  }
  return out;
}

std::string quoted_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  constexpr size_t kShown = 60;
  if (line.size() > kShown) return "\"" + std::string(line.substr(0, kShown)) + "...\"";
  return "\"" + std::string(line) + "\"";
}

bool LineCountingStream::read_line(std::string* line, size_t max_bytes) {
  if (!file_.read_line(line, max_bytes)) return false;
  if (at_line_start_) ++line_;
  at_line_start_ = line->back() == '\n';
  return true;
}

bool LineCountingStream::rewind() {
  line_ = 0;
  at_line_start_ = true;
  return file_.rewind();
}

}  // namespace prtupg
