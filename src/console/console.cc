#include "console/console.h"

namespace prtupg {

void Console::set_cursor(int column, int row) {
  platform_.console_set_cursor(column, row);
  message_line = row;
}

void Console::put_char_repeat(uint8_t character, int count) {
  platform_.console_put_char_repeat(character, count);
}

void Console::clear_screen() {
  int last_row = platform_.console_last_row();
  if (last_row <= 23) last_row = 50;
  platform_.console_blank(0, 0, last_row, 80);
}

void Console::clear_rows(int top, int left, int extra_rows, int right) {
  platform_.console_blank(top, left, top + extra_rows, right);
}

void Console::draw_frame(int top, int left, int bottom, int right) {
  set_cursor(left, top);
  put_char_repeat(kFrameTopLeft, 1);
  set_cursor(left + 1, top);
  put_char_repeat(kFrameHorizontal, right - left - 1);
  set_cursor(right, top);
  put_char_repeat(kFrameTopRight, 1);
  for (int row = top + 1; row <= bottom; ++row) {
    set_cursor(left, row);
    put_char_repeat(kFrameVertical, 1);
    set_cursor(right, row);
    put_char_repeat(kFrameVertical, 1);
  }
  set_cursor(left, bottom);
  put_char_repeat(kFrameBottomLeft, 1);
  set_cursor(left + 1, bottom);
  put_char_repeat(kFrameHorizontal, right - left - 1);
  set_cursor(right, bottom);
  put_char_repeat(kFrameBottomRight, 1);
}

void Console::clear_frame_interior(int top, int left, int bottom, int right) {
  for (int row = top + 1; row <= bottom - 2; ++row) {
    set_cursor(left + 2, row);
    put_char_repeat(' ', right - left - 3);
  }
}

void Console::clear_window() {
  clear_frame_interior(kFrameTop, kFrameLeft, kFrameBottom, kFrameRight);
  message_line = 3;
}

void Console::show_line(std::string_view text) {
  set_cursor(kMessageColumn, message_line + 1);
  print(text);
}

void Console::show_message_list(int row, MessageList list) {
  message_line = row;
  for (std::string_view text : list) show_line(text);
}

void Console::print(std::string_view text) { platform_.console_print(text); }

}  // namespace prtupg
