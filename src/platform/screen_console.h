// The PC's text screen on the process's output, once for every system: 80
// columns, rows from 0 at the top left, code page 437 characters. It is
// either drawn on the system's terminal (or console), which the system's
// console class does, or written as a transcript, which is the same on
// every system.
//
// A transcript is a log of what the screen showed: the printed texts in
// UTF-8, a line of their own for each row the output moves to (see
// TranscriptLine: text further right on the same row stands there after
// blanks, text drawn again in place appears once, other text over a line
// starts a new one), trailing blanks removed, empty lines left out.
// Repeated characters and blanking are drawing only and do not appear;
// notes appear in a transcript alone.
//
// Output is collected and written out by flush(), and by any call 50 ms or
// more after the last write (within a clock tick, see clock_ticks.h), so
// that progress shows during long work.
#ifndef PRTUPG_PLATFORM_SCREEN_CONSOLE_H_
#define PRTUPG_PLATFORM_SCREEN_CONSOLE_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/transcript_line.h"

namespace prtupg {

class ScreenConsole {
 public:
  ScreenConsole(const ScreenConsole&) = delete;
  ScreenConsole& operator=(const ScreenConsole&) = delete;

  void set_cursor(int column, int row);
  // Prints at the cursor; "\n" goes to column 0 of the next row, "\r" to
  // column 0, and a character after column 79 goes to the next row.
  void print(std::string_view text);
  // Writes the character count times from the cursor on, cursor unmoved.
  void put_char_repeat(uint8_t character, int count);
  // Blanks the rectangle (bounds included) in the default colours.
  void blank(int top, int left, int bottom, int right);
  // Text for the transcript alone, at the cursor; a terminal shows nothing.
  void note(std::string_view text);
  // The terminal's rows minus one; 24 for a transcript.
  int last_row();
  // Writes out what is pending, the terminal's cursor put at the cursor.
  void flush();
  // Ends the transcript's open line, then flushes: for the process's end.
  void finish();
  // Draws every cell of the screen again, on a terminal that others have
  // used meanwhile; nothing where the terminal keeps the cells itself.
  virtual void redraw() {}

  bool transcript() const { return transcript_; }
  // The terminal's window from the screen's top left; 80 x 25 for a
  // transcript.
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 protected:
  explicit ScreenConsole(bool transcript) : transcript_(transcript) {}
  ~ScreenConsole() = default;

  // The terminal's side, called only when the console is no transcript.
  // Takes what happened to the terminal since the last call (a new size, a
  // stop and continue) before it is drawn on.
  virtual void take_events() {}
  // Takes the terminal's window size into rows_ and columns_.
  virtual void update_size() = 0;
  // Marks the screen as drawn on.
  virtual void touch() { touched_ = true; }
  // Draws the characters of one row from the column on, clipped to the
  // window.
  virtual void draw_text(std::string_view characters, int column, int row) = 0;
  // Blanks the rectangle, clipped to the window and not empty.
  virtual void blank_cells(int top, int left, int bottom, int right) = 0;
  // Puts the terminal's cursor at the program's (see cursor_column) once
  // the screen has been drawn on.
  virtual void place_cursor() = 0;
  // The system's side of every console: writes the text to the output.
  // False when the reader has gone away, so that output is dropped.
  virtual bool write_out(std::string_view text) = 0;

  // Where the terminal's cursor shows the program's: as near as the window
  // allows.
  int cursor_column() const;
  int cursor_row() const;

  static constexpr int kScreenColumns = 80;

  bool transcript_;
  int rows_ = 25;
  int columns_ = 80;
  int column_ = 0;
  int row_ = 0;
  // Whether the program has used the screen, so that the terminal's cursor
  // is to be shown at the console's.
  bool touched_ = false;
  std::string pending_;

 private:
  void flush_if_stale();

  bool output_gone_ = false;  // the reader of a pipe went away: output is dropped
  // The transcript's open line, which knows the row it stands for.
  TranscriptLine transcript_line_;
  std::chrono::steady_clock::time_point last_flush_;
  uint32_t checked_ticks_ = 0;  // clock_ticks() when the clock was last read
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_SCREEN_CONSOLE_H_
