// What a check of the files finds, by file and line, and a stream that
// counts the lines its reader takes so that each finding can name its line.
#ifndef PRTUPG_COMMANDS_CHECK_FINDINGS_H_
#define PRTUPG_COMMANDS_CHECK_FINDINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "records/keyword_records.h"

namespace prtupg {

struct Finding {
  std::string file;  // its DOS path
  int line = 0;      // 0: the file as a whole
  std::string text;
};

class Findings {
 public:
  void add(std::string file, int line, std::string text) {
    findings_.push_back({std::move(file), line, std::move(text)});
  }
  const std::vector<Finding>& all() const { return findings_; }
  bool empty() const { return findings_.empty(); }

  // One line per finding: "FILE:LINE: text", or "FILE: text".
  std::string text() const;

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

  void ignored(std::string_view line, std::string_view why) override {
    findings_.add(file_, lines_.line_number(),
                  "ignored: " + quoted_line(line) + ": " + std::string(why));
  }

 private:
  Findings& findings_;
  std::string file_;
  const LineCountingStream& lines_;
};

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_CHECK_FINDINGS_H_
