// One line of the transcript: the text of one screen row as it is drawn,
// written out as it grows.
//
// Text put to the right of what the line holds follows it, the columns in
// between filled with blanks. Text put again over the same text changes
// nothing, so a redraw in place appears once. Other text put over the line
// ends it and starts a new one that holds the row as the screen now shows
// it up to that column. Blanks are written only once text follows them, so
// no line ends in blanks, and a line of blanks alone is never written.
#ifndef PRTUPG_PLATFORM_TRANSCRIPT_LINE_H_
#define PRTUPG_PLATFORM_TRANSCRIPT_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace prtupg {

class TranscriptLine {
 public:
  // Puts a code page 437 character at the position (the column, counted on
  // past 79 for text that ran on to the next row) and appends to *out, in
  // UTF-8, what that adds to the transcript.
  void put(uint8_t character, int position, std::string* out);
  // Puts each character of the run at the position after the one before,
  // as put() one at a time would.
  void put_run(std::string_view characters, int position, std::string* out);
  // Appends text that the transcript alone shows, at the position or after
  // what the line has written when that stands further right; it takes no
  // column of the row.
  void note(std::string_view text, int position, std::string* out);
  // Ends the line, with a line feed when it has written text.
  void end(std::string* out);

  // The console's side: the cursor moved to another screen row, so the line
  // ends and the next one starts on that row.
  void end_for_row(int row, std::string* out) {
    end(out);
    row_ = row;
  }
  // The position of a screen cell on the line started on the current row:
  // text that ran on to later rows counts on past column 79.
  int position(int column, int row) const {
    return column + kScreenColumns * (row > row_ ? row - row_ : 0);
  }

 private:
  uint8_t cell(int position) const;
  void begin(int position);
  // Writes the blanks up to the position, when text follows them.
  void write_blanks_to(int position, std::string* out);
  void write_character(uint8_t character, int position, std::string* out);
  // Writes the run from the position on, which no text stands at or after.
  void write_run(std::string_view characters, int position, std::string* out);

  static constexpr int kScreenColumns = 80;

  int row_ = 0;        // the screen row the line belongs to
  std::string cells_;  // the row's characters from column 0, ' ' where none
  int start_ = -1;     // the first position put on this line; -1 when none
  int written_ = 0;    // the positions before this one are written out
  bool has_text_ = false;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_TRANSCRIPT_LINE_H_
