#include "platform/win32/win32_console.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/win32/win32_cleanup.h"

namespace prtupg {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kTranscriptLastRow = 24;
constexpr auto kMaxPendingAge = std::chrono::milliseconds(50);

}  // namespace

Win32Console::Win32Console(HANDLE output, Mode mode) : output_(output), mode_(mode) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (mode_ == Mode::kConsole && GetConsoleScreenBufferInfo(output_, &info)) {
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    attributes_ = info.wAttributes;
  }
  update_size();
}

void Win32Console::update_size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (mode_ != Mode::kConsole || !GetConsoleScreenBufferInfo(output_, &info)) return;
  // The window as it is now, from the origin on, within the buffer.
  rows_ = std::min(info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.Y - origin_.Y);
  columns_ = std::min(info.srWindow.Right - info.srWindow.Left + 1, info.dwSize.X - origin_.X);
  rows_ = std::max(rows_, 1);
  columns_ = std::max(columns_, 1);
}

void Win32Console::set_cursor(int column, int row) {
  if (mode_ == Mode::kTranscript && row != row_) transcript_line_.end_for_row(row, &pending_);
  touch();
  column_ = column;
  row_ = row;
  flush_if_stale();
}

void Win32Console::print(std::string_view text) {
  touch();
  std::wstring run;  // console: the characters for the row, from run_column on
  int run_column = column_;
  auto draw_run = [&] {
    if (!run.empty()) draw(run, run_column, row_);
    run.clear();
  };
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\n' || byte == '\r') {
      draw_run();
      column_ = run_column = 0;
      if (byte == '\n') {
        ++row_;
        if (mode_ == Mode::kTranscript) transcript_line_.end_for_row(row_, &pending_);
      }
      continue;
    }
    if (mode_ == Mode::kConsole) {
      run.push_back(static_cast<wchar_t>(cp437_to_unicode(byte)));
    } else {
      transcript_line_.put(byte, transcript_line_.position(column_, row_), &pending_);
    }
    if (++column_ >= kScreenColumns) {
      draw_run();
      column_ = run_column = 0;
      ++row_;
    }
  }
  draw_run();
  flush_if_stale();
}

void Win32Console::put_char_repeat(uint8_t character, int count) {
  if (mode_ != Mode::kConsole) return;
  touch();
  auto shown = static_cast<wchar_t>(cp437_to_unicode(character));
  for (int done = 0; done < count;) {
    int position = column_ + done;
    int column = position % kScreenColumns;
    int take = std::min(count - done, kScreenColumns - column);
    fill(shown, take, column, row_ + position / kScreenColumns);
    done += take;
  }
}

void Win32Console::blank(int top, int left, int bottom, int right) {
  if (mode_ != Mode::kConsole) return;
  update_size();
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, std::min(columns_, kScreenColumns) - 1);
  if (top > bottom || left > right) return;
  touch();
  for (int row = top; row <= bottom; ++row) fill(L' ', right - left + 1, left, row);
}

int Win32Console::last_row() {
  if (mode_ != Mode::kConsole) return kTranscriptLastRow;
  update_size();
  return rows_ - 1;
}

void Win32Console::draw(std::wstring_view characters, int column, int row) {
  int width = std::min(columns_, kScreenColumns);
  if (row < 0 || row >= rows_ || column >= width) return;
  if (column < 0) {
    characters.remove_prefix(std::min(characters.size(), static_cast<size_t>(-column)));
    column = 0;
  }
  auto count = static_cast<DWORD>(std::min(characters.size(), static_cast<size_t>(width - column)));
  if (count == 0) return;
  COORD at = {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)};
  DWORD done = 0;
  WriteConsoleOutputCharacterW(output_, characters.data(), count, at, &done);
  FillConsoleOutputAttribute(output_, attributes_, count, at, &done);
}

void Win32Console::fill(wchar_t character, int count, int column, int row) {
  int width = std::min(columns_, kScreenColumns);
  if (row < 0 || row >= rows_ || column < 0 || column >= width) return;
  auto cells = static_cast<DWORD>(std::min(count, width - column));
  if (cells == 0) return;
  COORD at = {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)};
  DWORD done = 0;
  FillConsoleOutputCharacterW(output_, character, cells, at, &done);
  FillConsoleOutputAttribute(output_, attributes_, cells, at, &done);
}

void Win32Console::note(std::string_view text) {
  if (mode_ != Mode::kTranscript) return;
  transcript_line_.note(text, transcript_line_.position(column_, row_), &pending_);
  flush_if_stale();
}

void Win32Console::touch() {
  if (mode_ == Mode::kConsole && !touched_) set_farewell_screen(output_, origin_);
  touched_ = true;
}

void Win32Console::flush() {
  if (mode_ == Mode::kConsole) {
    if (!touched_) return;
    update_size();
    // The cursor where the program left it, or as near as the window allows.
    int column = std::clamp(column_, 0, std::min(columns_, kScreenColumns) - 1);
    int row = std::clamp(row_, 0, rows_ - 1);
    SetConsoleCursorPosition(
        output_, {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)});
    return;
  }
  if (pending_.empty()) return;
  size_t done = 0;
  while (!output_gone_ && done < pending_.size()) {
    DWORD written = 0;
    if (!WriteFile(output_, pending_.data() + done, static_cast<DWORD>(pending_.size() - done),
                   &written, nullptr) ||
        written == 0) {
      DWORD error = GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) output_gone_ = true;
      break;
    }
    done += written;
  }
  pending_.clear();
  last_flush_ = std::chrono::steady_clock::now();
}

void Win32Console::finish() {
  if (mode_ == Mode::kTranscript) transcript_line_.end_for_row(row_, &pending_);
  flush();
}

void Win32Console::flush_if_stale() {
  if (!pending_.empty() && std::chrono::steady_clock::now() - last_flush_ >= kMaxPendingAge) {
    flush();
  }
}

}  // namespace prtupg
