// The PC's text screen (platform/screen_console.h) on a file descriptor.
//
// On a terminal the screen is drawn with ECMA-48 cursor addressing in UTF-8;
// cells outside the terminal's window are not drawn (the terminal never
// scrolls), and every byte of a text but "\n" and "\r" is shown as its
// glyph, so no text reaches the terminal as a control sequence. Anywhere
// else the console writes the transcript.
//
// On a terminal the console keeps the characters of the cells it drew, so
// that it can draw the screen anew after others used the terminal (the
// shell, while the program was stopped by Ctrl-Z). At the end the cursor is
// left where the program put it; the farewell (posix_cleanup) puts it on a
// fresh line below the screen.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_console.h"

namespace prtupg {

class PosixConsole final : public ScreenConsole {
 public:
  enum class Mode { kTerminal, kTranscript };

  // The console writing to fd, which it does not own.
  PosixConsole(int fd, Mode mode);

  void redraw() override;

 private:
  // Redraws the screen once the process has been continued after a stop.
  void take_events() override;
  void update_size() override;
  void draw_text(std::string_view characters, int column, int row) override;
  void blank_cells(int top, int left, int bottom, int right) override;
  void place_cursor() override;
  bool write_out(std::string_view text) override;

  void move_terminal_cursor(int column, int row);
  // The terminal's cursor to the start of the row below the lowest text on
  // the screen: where the shell goes on after the program.
  std::string farewell_sequence() const;

  int fd_;
  // Where the terminal's cursor is; -1 when unknown (at the start, and after
  // a character in the terminal's last column, where it waits to wrap).
  int terminal_column_ = -1;
  int terminal_row_ = -1;
  bool attributes_reset_ = false;
  // The characters drawn, 80 to a row, one row per terminal row.
  std::vector<uint8_t> cells_;
};

using HostConsole = PosixConsole;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_CONSOLE_H_
