// The PC's text screen (platform/screen_console.h) on a Windows output
// handle.
//
// On a console the characters are written into the console's cells with
// the console functions, from the top left of the window as it stood at
// the start, in the console's colours as they were then; cells outside the
// window are not drawn, and every byte of a text but "\n" and "\r" is shown
// as its glyph. The console's cursor is put at the program's by flush().
// Anywhere else the console writes the transcript.
//
// On a console the end of the run, Ctrl-C too, puts the cursor below the
// lowest text of the screen (win32_cleanup.h), so that what follows the
// program starts on a fresh line under the final screen.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_CONSOLE_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_CONSOLE_H_

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_console.h"

namespace prtupg {

class Win32Console final : public ScreenConsole {
 public:
  enum class Mode { kConsole, kTranscript };

  // The console writing to the handle, which it does not own.
  Win32Console(HANDLE output, Mode mode);

 private:
  void update_size() override;
  // The first time, on a console, gives the screen to the farewell
  // (win32_cleanup.h).
  void touch() override;
  void draw_text(std::string_view characters, int column, int row) override;
  void blank_cells(int top, int left, int bottom, int right) override;
  void place_cursor() override;
  bool write_out(std::string_view text) override;

  // Writes the characters into the cells from the column on, clipped to
  // the window.
  void draw(std::wstring_view characters, int column, int row);
  void fill_cells(wchar_t character, int count, int column, int row);

  HANDLE output_;
  COORD origin_ = {0, 0};  // the window's top left in the screen buffer
  WORD attributes_ = 0x07;
};

using HostConsole = Win32Console;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_CONSOLE_H_
