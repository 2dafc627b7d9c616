// The PC's text screen on a file descriptor: 80 columns, rows from 0 at the
// top left, code page 437 characters.
//
// On a terminal the screen is drawn with ECMA-48 cursor addressing in UTF-8;
// cells outside the terminal's window are not drawn (the terminal never
// scrolls), and every byte of a text but "\n" and "\r" is shown as its
// glyph, so no text reaches the terminal as a control sequence.
//
// Anywhere else the console writes a transcript, a log of what the screen
// showed: the printed texts in UTF-8, a line of their own for each row the
// output moves to (see TranscriptLine: text further right on the same row
// stands there after blanks, text drawn again in place appears once, other
// text over a line starts a new one), trailing blanks removed, empty lines
// left out. Repeated characters and blanking are drawing only and do not
// appear.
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

#include "platform/transcript_line.h"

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
  // On a terminal the cursor is left where the program put it; the
  // farewell (posix_cleanup) puts it on a fresh line below the screen.
  void finish();
  Mode mode() const { return mode_; }
  bool transcript() const { return mode_ == Mode::kTranscript; }
  // The terminal's window; 80 x 25 for a transcript.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Text for the transcript alone, at the cursor; a terminal shows nothing.
  void note(std::string_view text);
  // Draws every cell of the screen again (a terminal the program has used).
  void redraw();

 private:
  void update_size();
  // Redraws the screen once the process has been continued after a stop.
  void take_terminal_events();
  void draw(uint8_t character, int column, int row);
  void move_terminal_cursor(int column, int row);
  void flush_if_stale();
  // The terminal's cursor to the start of the row below the lowest text on
  // the screen: where the shell goes on after the program.
  std::string farewell_sequence() const;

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
  // The transcript's open line, which knows the row it stands for.
  TranscriptLine transcript_line_;
  // Whether the program has used the screen, so that the terminal's cursor
  // is to be shown at the console's.
  bool touched_ = false;
  // The characters drawn, 80 to a row, one row per terminal row.
  std::vector<uint8_t> cells_;
  std::string pending_;
  std::chrono::steady_clock::time_point last_flush_;
};

using HostConsole = PosixConsole;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_
