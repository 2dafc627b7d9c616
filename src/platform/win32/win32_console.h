// The PC's text screen on a Windows output handle: 80 columns, rows from 0
// at the top left, code page 437 characters.
//
// On a console the characters are written into the console's cells with
// the console functions, from the top left of the window as it stood at
// the start, in the console's colours as they were then; cells outside the
// window are not drawn, and every byte of a text but "\n" and "\r" is shown
// as its glyph. The console's cursor is put at the program's cursor by
// flush().
//
// Anywhere else the console writes a transcript, by the same rules as on
// POSIX (transcript_line.h): the printed texts in UTF-8, a line for each
// row the output moves to, repeated characters and blanking left out, and
// the notes that only a transcript shows. It is collected and written out
// by flush(), and by any call 50 ms or more after the last write.
//
// On a console the end of the run, Ctrl-C too, puts the cursor below the
// lowest text of the screen (win32_cleanup.h), so that what follows the
// program starts on a fresh line under the final screen.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_CONSOLE_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_CONSOLE_H_

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/transcript_line.h"

namespace prtupg {

class Win32Console {
 public:
  enum class Mode { kConsole, kTranscript };

  // The console writing to the handle, which it does not own.
  Win32Console(HANDLE output, Mode mode);
  Win32Console(const Win32Console&) = delete;
  Win32Console& operator=(const Win32Console&) = delete;

  void set_cursor(int column, int row);
  // Prints at the cursor; "\n" goes to column 0 of the next row, "\r" to
  // column 0, and a character after column 79 goes to the next row.
  void print(std::string_view text);
  // Writes the character count times from the cursor on, cursor unmoved.
  void put_char_repeat(uint8_t character, int count);
  // Blanks the rectangle (bounds included) in the default colours.
  void blank(int top, int left, int bottom, int right);
  // Text for the transcript alone, at the cursor; a console shows nothing.
  void note(std::string_view text);
  // The window's rows minus one; 24 for a transcript.
  int last_row();
  // The window's size from the screen's top left (a console), in cells.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  Mode mode() const { return mode_; }
  bool transcript() const { return mode_ == Mode::kTranscript; }
  // A console keeps its cells while others use it: nothing to draw again.
  void redraw() {}
  // Writes out what is pending; on a console, puts its cursor at the
  // program's.
  void flush();
  // Ends the transcript's open line, then flushes: for the process's end.
  void finish();

 private:
  void update_size();
  // Writes the characters into the cells from the column on, clipped to
  // the window.
  void draw(std::wstring_view characters, int column, int row);
  void fill(wchar_t character, int count, int column, int row);
  // Marks the screen as drawn on; the first time, on a console, gives the
  // screen to the farewell (win32_cleanup.h).
  void touch();
  void flush_if_stale();

  HANDLE output_;
  Mode mode_;
  bool output_gone_ = false;  // the reader of a pipe went away: output is dropped
  COORD origin_ = {0, 0};     // the window's top left in the screen buffer
  int rows_ = 25;
  int columns_ = 80;
  WORD attributes_ = 0x07;
  int column_ = 0;
  int row_ = 0;
  bool touched_ = false;
  // The transcript's open line, which knows the row it stands for.
  TranscriptLine transcript_line_;
  std::string pending_;
  std::chrono::steady_clock::time_point last_flush_;
};

using HostConsole = Win32Console;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_CONSOLE_H_
