/*
 * Turns text, fills, blanks and cursor moves into bytes gathered in pending_, which flush() writes
 * to the descriptor. In terminal mode printed and repeated characters go through draw(), which
 * clips them, stores them in cells_ and addresses the terminal's cursor only when its tracked
 * position differs. In transcript mode print() and note() hand their text to transcript_line_ and
 * cells_ stays empty. cells_ must follow what was drawn, because redraw() repaints from it and
 * farewell_sequence() searches it for the lowest text. Window changes and continuation after a
 * stop are polled when drawing or flushing.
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

constexpr int kScreenColumns = 80;
constexpr int kTranscriptLastRow = 24;
constexpr auto kMaxPendingAge = std::chrono::milliseconds(50);
constexpr char kDefaultAttributes[] = "\x1b[0m";

}  // namespace

PosixConsole::PosixConsole(int fd, Mode mode) : fd_(fd), mode_(mode) {
  update_size();
  // A window of exactly 25 x 80 is no change to update_size(), which then leaves cells_ empty, so
  // the 25 * 80 = 2000 blanks have to be set here.
  if (mode_ == Mode::kTerminal) cells_.assign(static_cast<size_t>(rows_) * kScreenColumns, ' ');
}

void PosixConsole::update_size() {
  if (mode_ != Mode::kTerminal) return;
  winsize size = {};
  // A failed query or a zero size keeps the last known size. rows_ and columns_ thus stay at least
  // 1, which the clamping in flush() needs.
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row != rows_ || size.ws_col != columns_) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    terminal_column_ = terminal_row_ = -1;
    // The stride is 80 whatever the window's width, so kept rows hold their places; new rows come
    // in blank at the bottom and lost rows drop their characters.
    cells_.resize(static_cast<size_t>(rows_) * kScreenColumns, ' ');
  }
}

void PosixConsole::take_terminal_events() {
  if (take_window_size_change()) update_size();
  if (take_continued()) redraw();
}

void PosixConsole::redraw() {
  if (mode_ != Mode::kTerminal || !touched_) return;
  update_size();
  // Sent even if attributes_reset_ is set, since others may have left colours behind.
  pending_ += kDefaultAttributes;
  attributes_reset_ = true;
  int columns = std::min(columns_, kScreenColumns);
  for (int row = 0; row < rows_; ++row) {
    // The inner loop does not track the cursor, so each row must start from an explicit address.
    terminal_column_ = terminal_row_ = -1;
    move_terminal_cursor(0, row);
    for (int column = 0; column < columns; ++column) {
      append_cp437_utf8(&pending_, cells_[static_cast<size_t>(row * kScreenColumns + column)]);
    }
  }
  // In a window of 100 columns the cursor now stands at column 80; in one of 80 or fewer it waits
  // to wrap and counts as unknown.
  terminal_column_ = columns < columns_ ? columns : -1;
  terminal_row_ = columns < columns_ ? rows_ - 1 : -1;
}

void PosixConsole::set_cursor(int column, int row) {
  if (mode_ == Mode::kTranscript && row != row_) transcript_line_.end_for_row(row, &pending_);
  touched_ = true;
  column_ = column;
  row_ = row;
  flush_if_stale();
}

void PosixConsole::print(std::string_view text) {
  take_terminal_events();
  touched_ = true;
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\n') {
      column_ = 0;
      ++row_;
      if (mode_ == Mode::kTranscript) transcript_line_.end_for_row(row_, &pending_);
      continue;
    }
    if (byte == '\r') {
      column_ = 0;
      continue;
    }
    if (mode_ == Mode::kTerminal) {
      draw(byte, column_, row_);
    } else {
      transcript_line_.put(byte, transcript_line_.position(column_, row_), &pending_);
    }
    // The cursor moves on even where draw() clips: in a window of 40 columns, characters for
    // columns 40 to 79 are dropped and the next one lands on the row below.
    if (++column_ >= kScreenColumns) {
      column_ = 0;
      ++row_;
    }
  }
  flush_if_stale();
}

void PosixConsole::put_char_repeat(uint8_t character, int count) {
  if (mode_ != Mode::kTerminal) return;
  take_terminal_events();
  touched_ = true;
  for (int i = 0; i < count; ++i) {
    int position = column_ + i;
    // From column 70, i = 15 gives position 85, which is column 5 one row down.
    draw(character, position % kScreenColumns, row_ + position / kScreenColumns);
  }
  flush_if_stale();
}

void PosixConsole::blank(int top, int left, int bottom, int right) {
  if (mode_ != Mode::kTerminal) return;
  take_terminal_events();
  update_size();
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  // On 25 x 80, blank(0, 0, 50, 80) becomes rows 0 to 24 and columns 0 to 79.
  right = std::min(right, std::min(columns_, kScreenColumns) - 1);
  if (top > bottom || left > right) return;
  touched_ = true;
  pending_ += kDefaultAttributes;
  attributes_reset_ = true;
  for (int row = top; row <= bottom; ++row) {
    move_terminal_cursor(left, row);
    pending_.append(static_cast<size_t>(right - left + 1), ' ');
    std::fill_n(cells_.begin() + row * kScreenColumns + left, right - left + 1, ' ');
    terminal_column_ = right + 1;
    if (terminal_column_ >= columns_) terminal_column_ = terminal_row_ = -1;
  }
  flush_if_stale();
}

int PosixConsole::last_row() {
  if (mode_ != Mode::kTerminal) return kTranscriptLastRow;
  update_size();
  return rows_ - 1;
}

void PosixConsole::draw(uint8_t character, int column, int row) {
  if (column < 0 || row < 0 || row >= rows_ || column >= std::min(columns_, kScreenColumns)) {
    return;
  }
  if (!attributes_reset_) {
    pending_ += kDefaultAttributes;
    attributes_reset_ = true;
  }
  move_terminal_cursor(column, row);
  append_cp437_utf8(&pending_, character);
  cells_[static_cast<size_t>(row * kScreenColumns + column)] = character;
  // After the terminal's last column the cursor waits to wrap; the next
  // character there would scroll at the bottom row, so the position is
  // always given again.
  if (++terminal_column_ >= columns_) terminal_column_ = terminal_row_ = -1;
}

void PosixConsole::move_terminal_cursor(int column, int row) {
  if (column == terminal_column_ && row == terminal_row_) return;
  char sequence[32];
  // The sequence counts from 1 and names the row first: column 4, row 2 becomes "\x1b[3;5H". Two
  // ints of up to 11 characters and the fixed parts fit in 32 bytes.
  int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  pending_.append(sequence, static_cast<size_t>(length));
  terminal_column_ = column;
  terminal_row_ = row;
}

void PosixConsole::note(std::string_view text) {
  if (mode_ != Mode::kTranscript) return;
  transcript_line_.note(text, transcript_line_.position(column_, row_), &pending_);
  flush_if_stale();
}

void PosixConsole::flush() {
  if (mode_ == Mode::kTerminal) take_terminal_events();
  if (mode_ == Mode::kTerminal && touched_) {
    // Show the cursor where the program left it, or as near as the window
    // allows.
    move_terminal_cursor(std::clamp(column_, 0, std::min(columns_, kScreenColumns) - 1),
                         std::clamp(row_, 0, rows_ - 1));
  }
  // Done before the check for empty output, so the farewell is renewed on every flush of a used
  // terminal.
  if (mode_ == Mode::kTerminal && touched_) set_farewell_cursor(fd_, farewell_sequence());
  if (pending_.empty()) return;
  if (!output_gone_ && !write_all(fd_, pending_.data(), pending_.size()) && errno == EPIPE) {
    output_gone_ = true;
  }
  pending_.clear();
  last_flush_ = std::chrono::steady_clock::now();
}

std::string PosixConsole::farewell_sequence() const {
  int lowest = -1;
  // Searches upwards and stops at the first row with text. With the lowest text on row 17 of 25
  // the result is "\x1b[19;1H", row 18 counted from 0; an all-blank screen gives the top row.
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

void PosixConsole::finish() {
  if (mode_ == Mode::kTranscript) transcript_line_.end_for_row(row_, &pending_);
  flush();
}

void PosixConsole::flush_if_stale() {
  // The age is looked at only when a call arrives; no timer writes output in between.
  if (!pending_.empty() && std::chrono::steady_clock::now() - last_flush_ >= kMaxPendingAge) {
    flush();
  }
}

}  // namespace prtupg
