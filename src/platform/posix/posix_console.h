// The PC's text screen on a file descriptor: 80 columns, rows from 0 at the
// top left, code page 437 characters.
//
// On a terminal the screen is drawn with ECMA-48 cursor addressing in UTF-8;
// cells outside the terminal's window are not drawn (the terminal never
// scrolls), and every byte of a text but "\n" and "\r" is shown as its
// glyph, so no text reaches the terminal as a control sequence.
//
// Anywhere else the console writes a transcript: the printed texts in UTF-8,
// a line of their own for each row the output moves to, trailing blanks
// removed, empty lines left out. Repeated characters and blanking are
// drawing only and do not appear.
//
// Output is collected and written out by flush(), and by any call 50 ms or
// more after the last write, so that progress shows during long work.
//
// On a terminal the console keeps the characters of the cells it drew, so
// that it can draw the screen anew after others used the terminal (the
// shell, while the program was stopped by Ctrl-Z).
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

class PosixConsole {
 public:
  enum class Mode { kTerminal, kTranscript };

  // The console writing to fd, which it does not own.
  PosixConsole(int fd, Mode mode);
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void set_cursor(int column, int row);
  // Prints at the cursor; "\n" goes to column 0 of the next row, "\r" to
  // column 0, and a character after column 79 goes to the next row.
  void print(std::string_view text);
  // Writes the character count times from the cursor on, cursor unmoved.
  void put_char_repeat(uint8_t character, int count);
  // Blanks the rectangle (bounds included) in the default colours.
  void blank(int top, int left, int bottom, int right);
  // The terminal's rows minus one; 24 for a transcript.
  int last_row();
  // Writes out what is pending, the terminal's cursor put at the cursor.
  void flush();
  // Ends the transcript's open line, then flushes: for the process's end.
  void finish();
  // Draws every cell of the screen again (a terminal the program has used).
  void redraw();

 private:
  void update_size();
  // Redraws the screen once the process has been continued after a stop.
  void take_terminal_events();
  void draw(uint8_t character, int column, int row);
  void move_terminal_cursor(int column, int row);
  void end_transcript_line();
  void flush_if_stale();

  int fd_;
  bool output_gone_ = false;  // the reader of a pipe went away: output is dropped
  Mode mode_;
  int rows_ = 25;
  int columns_ = 80;
  int column_ = 0;
  int row_ = 0;
  // Where the terminal's cursor is; -1 when unknown (at the start, and after
  // a character in the terminal's last column, where it waits to wrap).
  int terminal_column_ = -1;
  int terminal_row_ = -1;
  bool attributes_reset_ = false;
  // The transcript's open line: whether it holds text, and the blanks not
  // yet written because nothing but blanks has followed them.
  bool line_has_text_ = false;
  int pending_blanks_ = 0;
  // Whether the program has used the screen, so that the terminal's cursor
  // is to be shown at the console's.
  bool touched_ = false;
  // The characters drawn, 80 to a row, one row per terminal row.
  std::vector<uint8_t> cells_;
  std::string pending_;
  std::chrono::steady_clock::time_point last_flush_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_
