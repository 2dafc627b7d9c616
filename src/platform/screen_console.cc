/*
 * Turns cursor moves, printing and blanking into either drawing calls on the derived console or
 * lines of a transcript, chosen by transcript_. Both ways share the cursor in column_ and row_ and
 * collect output in pending_, which flush() hands to write_out(). The calls that can add output
 * end in flush_if_stale(), so long work shows without a flush of its own. finish() has to come
 * last, as it alone closes a transcript line whose row is never left.
 */
#include "platform/screen_console.h"

#include <algorithm>
#include <array>

#include "platform/clock_ticks.h"

namespace prtupg {

namespace {

constexpr int kTranscriptLastRow = 24;
constexpr auto kMaxPendingAge = std::chrono::milliseconds(50);

}  // namespace

void ScreenConsole::set_cursor(int column, int row) {
  // Compared before row_ changes: a move within the row leaves the line open, so that later text
  // can join it.
  if (transcript_ && row != row_) transcript_line_.end_for_row(row, &pending_);
  touch();
  column_ = column;
  row_ = row;
  flush_if_stale();
}

void ScreenConsole::print(std::string_view text) {
  if (!transcript_) take_events();
  touch();
  // The text goes out a run at a time: the characters up to the next "\n"
  // or "\r" or the row's end.
  size_t i = 0;
  while (i < text.size()) {
    char byte = text[i];
    if (byte == '\n' || byte == '\r') {
      ++i;
      column_ = 0;
      if (byte == '\n') {
        ++row_;
        if (transcript_) transcript_line_.end_for_row(row_, &pending_);
      }
      continue;
    }
    // At least one character is taken even with the cursor set past column 79, or the loop would
    // never advance. From column 78, five characters go out as two here and three from column 0 of
    // the next row.
    size_t end =
        std::min(text.size(), i + static_cast<size_t>(std::max(kScreenColumns - column_, 1)));
    size_t run_end = i + 1;
    while (run_end < end && text[run_end] != '\n' && text[run_end] != '\r') ++run_end;
    std::string_view run = text.substr(i, run_end - i);
    if (transcript_) {
      transcript_line_.put_run(run, transcript_line_.position(column_, row_), &pending_);
    } else {
      draw_text(run, column_, row_);
    }
    i += run.size();
    column_ += static_cast<int>(run.size());
    if (column_ >= kScreenColumns) {
      column_ = 0;
      ++row_;
    }
  }
  flush_if_stale();
}

void ScreenConsole::put_char_repeat(uint8_t character, int count) {
  if (transcript_) return;
  take_events();
  touch();
  std::array<char, kScreenColumns> row_of_characters;
  row_of_characters.fill(static_cast<char>(character));
  // From column 70, a count of 100 draws 10 characters, then 80 on the next row and 10 on the one
  // after.
  for (int done = 0; done < count;) {
    int position = column_ + done;
    int column = position % kScreenColumns;
    int take = std::min(count - done, kScreenColumns - column);
    draw_text(std::string_view(row_of_characters.data(), static_cast<size_t>(take)), column,
              row_ + position / kScreenColumns);
    done += take;
  }
  flush_if_stale();
}

void ScreenConsole::blank(int top, int left, int bottom, int right) {
  if (transcript_) return;
  take_events();
  update_size();
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, std::min(columns_, kScreenColumns) - 1);
  // Nothing is left inside the window, so the screen is not marked as drawn on.
  if (top > bottom || left > right) return;
  touch();
  blank_cells(top, left, bottom, right);
  flush_if_stale();
}

void ScreenConsole::note(std::string_view text) {
  if (!transcript_) return;
  transcript_line_.note(text, transcript_line_.position(column_, row_), &pending_);
  flush_if_stale();
}

int ScreenConsole::last_row() {
  if (transcript_) return kTranscriptLastRow;
  update_size();
  return rows_ - 1;
}

int ScreenConsole::cursor_column() const {
  return std::clamp(column_, 0, std::min(columns_, kScreenColumns) - 1);
}

int ScreenConsole::cursor_row() const { return std::clamp(row_, 0, rows_ - 1); }

void ScreenConsole::flush() {
  // Placed before the check for pending output, so that anything this adds goes out in the same
  // write.
  if (!transcript_) place_cursor();
  if (pending_.empty()) return;
  // After one failed write no other is tried; the text is still cleared below, so pending_ cannot
  // grow without end.
  if (!output_gone_ && !write_out(pending_)) output_gone_ = true;
  pending_.clear();
  last_flush_ = std::chrono::steady_clock::now();
}

void ScreenConsole::finish() {
  if (transcript_) transcript_line_.end_for_row(row_, &pending_);
  flush();
}

void ScreenConsole::flush_if_stale() {
  if (pending_.empty()) return;
  // The clock is read once a tick at most: the age it gave last time has
  // grown by less than a tick while the count stands.
  uint32_t ticks = clock_ticks();
  if (ticks == checked_ticks_) return;
  checked_ticks_ = ticks;
  if (std::chrono::steady_clock::now() - last_flush_ >= kMaxPendingAge) flush();
}

}  // namespace prtupg
