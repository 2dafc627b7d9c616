// The console operations of a platform that draws its screen through a
// console object of its own (PosixConsole, Win32Console), which has them
// under the same names. A platform derives from ConsolePlatform<Itself>
// and gives that object by console().
#ifndef PRTUPG_PLATFORM_CONSOLE_PLATFORM_H_
#define PRTUPG_PLATFORM_CONSOLE_PLATFORM_H_

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

template <typename Derived>
class ConsolePlatform : public Platform {
 public:
  void console_set_cursor(int column, int row) override { screen().set_cursor(column, row); }
  void console_print(std::string_view text) override { screen().print(text); }
  void console_put_char_repeat(uint8_t character, int count) override {
    screen().put_char_repeat(character, count);
  }
  void console_blank(int top, int left, int bottom, int right) override {
    screen().blank(top, left, bottom, right);
  }
  int console_last_row() override { return screen().last_row(); }
  void console_flush() override { screen().flush(); }
  void console_note(std::string_view text) override { screen().note(text); }

 private:
  auto& screen() { return static_cast<Derived&>(*this).console(); }
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_CONSOLE_PLATFORM_H_
