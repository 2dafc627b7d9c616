/*
 * Turns what a check finds into its report, one line per finding in the order they were added, and
 * a closing tally by severity. LineCountingStream wraps the stream a reader takes its lines from,
 * so that a note can carry the number of the line it is about.
 */
#include "commands/check_findings.h"

namespace prtupg {

namespace {

// Indexed by the value of Severity, so the order here has to follow that enum.
constexpr std::string_view kSeverityNames[] = {"error", "warning", "note"};

std::string counted(size_t count, std::string_view name) {
  return (count == 0 ? std::string("no") : std::to_string(count)) + " " + std::string(name) +
         (count == 1 ? "" : "s");
}

}  // namespace

size_t Findings::count(Severity severity) const {
  size_t count = 0;
  for (const Finding& finding : findings_) count += finding.severity == severity ? 1 : 0;
  return count;
}

std::string Findings::text() const {
  std::string out;
  for (const Finding& finding : findings_) {
    out += finding.file;
    if (finding.line > 0) out += ":" + std::to_string(finding.line);
    out += ": " + std::string(kSeverityNames[static_cast<size_t>(finding.severity)]) + ": " +
           finding.text + "\n";
  }
  return out;
}

std::string Findings::tally() const {
  if (findings_.empty()) return "No problems found.\n";
  std::string out;
  for (Severity severity : {Severity::kError, Severity::kWarning, Severity::kNote}) {
    out += (out.empty() ? "" : ", ") +
           counted(count(severity), kSeverityNames[static_cast<size_t>(severity)]);
  }
  // The tally can open with "no errors", which becomes "No errors, 1 warning, no notes."; a
  // leading digit stays as it is.
  out[0] = static_cast<char>(out[0] == 'n' ? 'N' : out[0]);
  return out + ".\n";
}

// Blanks before the mark are skipped; an empty or blank line is not a comment.
bool FindingNotes::is_comment(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  return line.starts_with("..") || line.starts_with(';');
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
  // A line longer than max_bytes comes in several pieces. Only a piece that ends in a newline lets
  // the next one count as a new line, so all pieces share one number.
  at_line_start_ = line->back() == '\n';
  return true;
}

bool LineCountingStream::rewind() {
  line_ = 0;
  at_line_start_ = true;
  return file_.rewind();
}

}  // namespace prtupg
