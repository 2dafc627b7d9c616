/*
 * Turns the drawing calls of ScreenConsole into escape sequences and UTF-8 in pending_, and
 * records each character in cells_ so that redraw() can replay the screen. terminal_column_ and
 * terminal_row_ say where the terminal's cursor will stand once pending_ is written, which lets
 * move_terminal_cursor() skip needless addressing; code that makes that place uncertain must set
 * both to -1. place_cursor() handles stops and size changes before it moves the cursor, since a
 * redraw moves it too.
 */
#include "platform/posix/posix_console.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/posix/posix_cleanup.h"
#include "platform/posix/posix_io.h"

namespace prtupg {

namespace {

constexpr char kDefaultAttributes[] = "\x1b[0m";

}  // namespace

PosixConsole::PosixConsole(int fd, Mode mode) : ScreenConsole(mode == Mode::kTranscript), fd_(fd) {
  update_size();
  // Needed after update_size() too, which sizes cells_ only when the window differs from the size
  // the base class starts with.
  if (!transcript_) cells_.assign(static_cast<size_t>(rows_) * kScreenColumns, ' ');
}

void PosixConsole::update_size() {
  if (transcript_) return;
  winsize size = {};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row != rows_ || size.ws_col != columns_) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    terminal_column_ = terminal_row_ = -1;
    // The stride stays 80 whatever the window's width, so the rows that remain keep their text.
    cells_.resize(static_cast<size_t>(rows_) * kScreenColumns, ' ');
  }
}

void PosixConsole::take_events() {
  if (take_window_size_change()) update_size();
  if (take_continued()) redraw();
}

void PosixConsole::redraw() {
  if (transcript_ || !touched_) return;
  update_size();
  pending_ += kDefaultAttributes;
  attributes_reset_ = true;
  int columns = std::min(columns_, kScreenColumns);
  for (int row = 0; row < rows_; ++row) {
    terminal_column_ = terminal_row_ = -1;
    move_terminal_cursor(0, row);
    for (int column = 0; column < columns; ++column) {
      append_cp437_utf8(&pending_, cells_[static_cast<size_t>(row * kScreenColumns + column)]);
    }
  }
  // In a window of 100 columns and 25 rows the cursor ends at column 80 of row 24; with 80 columns
  // or fewer it waits to wrap.
  terminal_column_ = columns < columns_ ? columns : -1;
  terminal_row_ = columns < columns_ ? rows_ - 1 : -1;
}

void PosixConsole::draw_text(std::string_view characters, int column, int row) {
  int width = std::min(columns_, kScreenColumns);
  if (row < 0 || row >= rows_ || column >= width) return;
  if (column < 0) {
    // "Hello" at column -3 becomes "lo" at column 0. The min() keeps remove_prefix() within the
    // text when all of it lies to the left.
    characters.remove_prefix(std::min(characters.size(), static_cast<size_t>(-column)));
    column = 0;
  }
  characters = characters.substr(0, static_cast<size_t>(width - column));
  if (characters.empty()) return;
  if (!attributes_reset_) {
    pending_ += kDefaultAttributes;
    attributes_reset_ = true;
  }
  move_terminal_cursor(column, row);
  auto cell = cells_.begin() + row * kScreenColumns + column;
  for (char c : characters) {
    append_cp437_utf8(&pending_, static_cast<uint8_t>(c));
    *cell++ = static_cast<uint8_t>(c);
  }
  // After the terminal's last column the cursor waits to wrap; the next
  // character there would scroll at the bottom row, so the position is
  // always given again.
  terminal_column_ = column + static_cast<int>(characters.size());
  if (terminal_column_ >= columns_) terminal_column_ = terminal_row_ = -1;
}

// The bounds are inclusive and not clipped here: they index cells_ directly, so they must lie
// within the window and the 80 columns.
void PosixConsole::blank_cells(int top, int left, int bottom, int right) {
  pending_ += kDefaultAttributes;
  attributes_reset_ = true;
  for (int row = top; row <= bottom; ++row) {
    move_terminal_cursor(left, row);
    pending_.append(static_cast<size_t>(right - left + 1), ' ');
    std::fill_n(cells_.begin() + row * kScreenColumns + left, right - left + 1, ' ');
    terminal_column_ = right + 1;
    if (terminal_column_ >= columns_) terminal_column_ = terminal_row_ = -1;
  }
}

void PosixConsole::move_terminal_cursor(int column, int row) {
  if (column == terminal_column_ && row == terminal_row_) return;
  char sequence[32];
  // Cells count from 0, the sequence from 1: column 6 of row 3 gives "\x1b[4;7H".
  int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  pending_.append(sequence, static_cast<size_t>(length));
  terminal_column_ = column;
  terminal_row_ = row;
}

void PosixConsole::place_cursor() {
  take_events();
  if (!touched_) return;
  // Show the cursor where the program left it, or as near as the window
  // allows.
  move_terminal_cursor(cursor_column(), cursor_row());
  // The signal handler can only write bytes made ready beforehand, so the farewell is worked out
  // anew at each placement.
  set_farewell_cursor(fd_, farewell_sequence());
}

bool PosixConsole::write_out(std::string_view text) {
  // Only EPIPE, a reader that has gone, gives false; other failed writes count as done.
  return write_all(fd_, text.data(), text.size()) || errno != EPIPE;
}

// With 25 rows, text down to row 17 gives "\x1b[19;1H", the start of row 18; a blank screen leaves
// lowest at -1 and gives the top row.
std::string PosixConsole::farewell_sequence() const {
  int lowest = -1;
  for (int row = rows_ - 1; row >= 0 && lowest < 0; --row) {
    auto first = cells_.begin() + row * kScreenColumns;
    if (std::any_of(first, first + kScreenColumns, [](uint8_t cell) { return cell != ' '; })) {
      lowest = row;
    }
  }
  char sequence[32];
  // Text on the last row: a line feed there scrolls up a fresh line.
  int length = lowest + 1 < rows_
                   ? std::snprintf(sequence, sizeof sequence, "\x1b[%d;1H", lowest + 2)
                   : std::snprintf(sequence, sizeof sequence, "\x1b[%d;1H\r\n", rows_);
  return std::string(sequence, static_cast<size_t>(length));
}

}  // namespace prtupg
