// The console: a framed text window on an 80-column screen, cursor
// placement, blanking, message lines and message lists. Rows and columns
// count from 0 at the top left.
#ifndef PRTUPG_CONSOLE_CONSOLE_H_
#define PRTUPG_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

// A constant list of message texts.
using MessageList = std::span<const std::string_view>;

// Code page 437 frame characters (double lines).
inline constexpr uint8_t kFrameTopLeft = 0xC9;
inline constexpr uint8_t kFrameTopRight = 0xBB;
inline constexpr uint8_t kFrameBottomLeft = 0xC8;
inline constexpr uint8_t kFrameBottomRight = 0xBC;
inline constexpr uint8_t kFrameHorizontal = 0xCD;
inline constexpr uint8_t kFrameVertical = 0xBA;

// The main frame and its window.
inline constexpr int kFrameTop = 2;
inline constexpr int kFrameLeft = 4;
inline constexpr int kFrameBottom = 17;
inline constexpr int kFrameRight = 69;
inline constexpr int kMessageColumn = 6;

class Console {
 public:
  explicit Console(Platform& platform) : platform_(platform) {}

  // The row of the last message line printed.
  int message_line = 0;

  // Moves the cursor and makes the row the message line.
  void set_cursor(int column, int row);
  // Writes the character count times from the cursor, cursor unmoved.
  void put_char_repeat(uint8_t character, int count);
  // Blanks the whole screen: rows 0 to the BIOS row count (50 when that is
  // 23 or less), columns 0 to 80.
  void clear_screen();
  // Blanks rows top to top + extra_rows, columns left to right.
  void clear_rows(int top, int left, int extra_rows, int right);
  // Draws a double-line frame with its corners at the positions given.
  void draw_frame(int top, int left, int bottom, int right);
  // Blanks rows top + 1 to bottom - 2, columns left + 2 to right - 2.
  void clear_frame_interior(int top, int left, int bottom, int right);
  // Blanks the main window (rows 3 to 15, columns 6 to 67); message line 3.
  void clear_window();
  // Prints the text at column 6 of the row below the message line.
  void show_line(std::string_view text);
  // Prints each text of the list with show_line from the row below `row`.
  void show_message_list(int row, MessageList list);
  // Prints the text at the cursor.
  void print(std::string_view text);

 private:
  Platform& platform_;
};

}  // namespace prtupg

#endif  // PRTUPG_CONSOLE_CONSOLE_H_
