/*
 * Draws the program's text screen into the cells of a console, or sends plain bytes to the handle.
 * Text and blanks pass through draw() and fill_cells(), which clip to the size update_size() last
 * measured and add origin_, which stays as the constructor found it. place_cursor() does nothing
 * until touch() has been called.
 */
#include "platform/win32/win32_console.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/win32/win32_cleanup.h"

namespace prtupg {

Win32Console::Win32Console(HANDLE output, Mode mode)
    : ScreenConsole(mode == Mode::kTranscript), output_(output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!transcript_ && GetConsoleScreenBufferInfo(output_, &info)) {
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    attributes_ = info.wAttributes;
  }
  // Only after origin_ is set, because the size is measured from it.
  update_size();
}

void Win32Console::update_size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (transcript_ || !GetConsoleScreenBufferInfo(output_, &info)) return;
  // The window as it is now, from the origin on, within the buffer.
  rows_ = std::min(info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.Y - origin_.Y);
  // With the origin at column 100 of a buffer 150 wide, a window of 80 columns leaves 50.
  columns_ = std::min(info.srWindow.Right - info.srWindow.Left + 1, info.dwSize.X - origin_.X);
  // A buffer that has shrunk to end before the origin would give zero or less.
  rows_ = std::max(rows_, 1);
  columns_ = std::max(columns_, 1);
}

void Win32Console::draw_text(std::string_view characters, int column, int row) {
  std::wstring shown;
  for (char c : characters)
    shown.push_back(static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(c))));
  draw(shown, column, row);
}

void Win32Console::blank_cells(int top, int left, int bottom, int right) {
  for (int row = top; row <= bottom; ++row) fill_cells(L' ', right - left + 1, left, row);
}

void Win32Console::draw(std::wstring_view characters, int column, int row) {
  int width = std::min(columns_, kScreenColumns);
  if (row < 0 || row >= rows_ || column >= width) return;
  // Text that starts left of the window loses its hidden part: "abcdef" at column -2 is drawn as
  // "cdef" at column 0.
  if (column < 0) {
    characters.remove_prefix(std::min(characters.size(), static_cast<size_t>(-column)));
    column = 0;
  }
  auto count = static_cast<DWORD>(std::min(characters.size(), static_cast<size_t>(width - column)));
  if (count == 0) return;
  COORD at = {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)};
  DWORD done = 0;
  WriteConsoleOutputCharacterW(output_, characters.data(), count, at, &done);
  // Writing characters leaves the colours of the cells as they were, so these are set separately.
  FillConsoleOutputAttribute(output_, attributes_, count, at, &done);
}

void Win32Console::fill_cells(wchar_t character, int count, int column, int row) {
  int width = std::min(columns_, kScreenColumns);
  if (row < 0 || row >= rows_ || column < 0 || column >= width) return;
  auto cells = static_cast<DWORD>(std::min(count, width - column));
  if (cells == 0) return;
  COORD at = {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)};
  DWORD done = 0;
  FillConsoleOutputCharacterW(output_, character, cells, at, &done);
  FillConsoleOutputAttribute(output_, attributes_, cells, at, &done);
}

void Win32Console::touch() {
  if (!transcript_ && !touched_) set_farewell_screen(output_, origin_);
  touched_ = true;
}

void Win32Console::place_cursor() {
  if (!touched_) return;
  update_size();
  SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + cursor_column()),
                                     static_cast<SHORT>(origin_.Y + cursor_row())});
}

// WriteFile may take only part of the text, so the loop goes on from what was written. False means
// that the reader has closed the pipe; after another error the rest of the text is dropped and the
// result is still true.
bool Win32Console::write_out(std::string_view text) {
  for (size_t done = 0; done < text.size();) {
    DWORD written = 0;
    if (!WriteFile(output_, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                   nullptr) ||
        written == 0) {
      DWORD error = GetLastError();
      return error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE;
    }
    done += written;
  }
  return true;
}

}  // namespace prtupg
