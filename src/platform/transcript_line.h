// The open line of a console's transcript (its output when that is no
// terminal): the printed characters as UTF-8, blanks held back until text
// follows them, so that trailing blanks are removed, and a line feed only
// at the end of a line that holds text, so that empty lines are left out.
#ifndef PRTUPG_PLATFORM_TRANSCRIPT_LINE_H_
#define PRTUPG_PLATFORM_TRANSCRIPT_LINE_H_

#include <cstdint>
#include <string>

namespace prtupg {

class TranscriptLine {
 public:
  // Adds a printed code page 437 character (not "\n" or "\r") to *out.
  void put(uint8_t character, std::string* out);
  // Ends the line: a move to another row, or a line feed in the text.
  void end(std::string* out);

 private:
  bool has_text_ = false;
  int pending_blanks_ = 0;  // blanks not yet written: nothing but blanks followed them
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_TRANSCRIPT_LINE_H_
