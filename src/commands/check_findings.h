// What a check of the files finds, by file and line, each with its weight,
// and a stream that counts the lines its reader takes so that each finding
// can name its line.
#ifndef PRTUPG_COMMANDS_CHECK_FINDINGS_H_
#define PRTUPG_COMMANDS_CHECK_FINDINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "records/keyword_records.h"

namespace prtupg {

// How much a finding weighs: an error is a file the run cannot read or
// will fail on (the run ends, or ends with status 2); a warning a thing the
// run passes over or a driver it will not convert while it goes on; a
// note what the run handles as meant (a fetch it will make, a comment).
enum class Severity { kError, kWarning, kNote };

struct Finding {
  std::string file;  // its DOS path
  int line = 0;      // 0: the file as a whole
  Severity severity = Severity::kError;
  std::string text;
};

// What the run does when a file cannot be had, and how much that weighs.
struct Consequence {
  Severity severity = Severity::kError;
  std::string text;  // "the run would end with -121"
};

class Findings {
 public:
  void add(std::string file, int line, Severity severity, std::string text) {
    findings_.push_back({std::move(file), line, severity, std::move(text)});
  }
  const std::vector<Finding>& all() const { return findings_; }
  size_t count(Severity severity) const;

  // One line per finding: "FILE:LINE: error: text", or "FILE: note: text".
  std::string text() const;
  // "2 errors, 1 warning, no notes." or "No problems found."
  std::string tally() const;

 private:
  std::vector<Finding> findings_;
};

// A line as a finding quotes it: without its line end, at most 60
// characters.
std::string quoted_line(std::string_view line);

// Reads through another stream and counts its lines: line_number() is the
// number (from 1) of the line the last piece read belongs to.
class LineCountingStream final : public Stream {
 public:
  explicit LineCountingStream(Stream& file) : file_(file) {}

  int line_number() const { return line_; }

  bool read_line(std::string* line, size_t max_bytes) override;
  bool read_failed() const override { return file_.read_failed(); }
  bool write(std::string_view) override { return false; }
  bool rewind() override;
  bool flush() override { return true; }
  DosDateTime date_time() override { return file_.date_time(); }
  bool close() override { return file_.close(); }

 private:
  Stream& file_;
  int line_ = 0;
  bool at_line_start_ = true;
};

// The notes of a reader as findings of the file, each at its line.
class FindingNotes final : public LineNotes {
 public:
  FindingNotes(Findings& findings, std::string file, const LineCountingStream& lines)
      : findings_(findings), file_(std::move(file)), lines_(lines) {}

  // What a comment line gives (it is long, or holds a NUL), its rest read
  // as a line of its own included, is a note; any other line passed over,
  // a warning.
  void ignored(std::string_view line, std::string_view why) override {
    int number = lines_.line_number();
    if (is_comment(line)) comment_line_ = number;
    findings_.add(file_, number, number == comment_line_ ? Severity::kNote : Severity::kWarning,
                  "ignored: " + quoted_line(line) + ": " + std::string(why));
  }
  static bool is_comment(std::string_view line);

 private:
  Findings& findings_;
  std::string file_;
  const LineCountingStream& lines_;
  int comment_line_ = 0;  // the last comment line a note was about
};

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_CHECK_FINDINGS_H_
